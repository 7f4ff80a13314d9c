#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/text.h"  // isNonceText

namespace veridex::startup {

// A fresh per-launch nonce: 128 random bits in standard base64. Ends the process when the
// system's random source fails, since a guessable nonce would let injected styles run.
std::string newNonce();

// The policy source that allows a script with exactly this text: 'sha256-<base64 digest>'.
std::string sha256Source(std::string_view scriptText);

// The content security policy of the served page. The nonce goes into style-src, the hash
// sources of the scripts the shell injects into script-src, and the byte road's address (a
// scheme://host/path/ prefix of our own origin) into connect-src, which allows nothing else. A
// nonce or source that is not of the expected form is left out, so a bad value can only tighten
// the policy.
std::string contentSecurityPolicy(std::string_view nonce,
                                  std::span<const std::string> scriptHashSources,
                                  std::string_view bytesSource = {});

}  // namespace veridex::startup
