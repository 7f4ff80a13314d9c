#pragma once

#include <expected>
#include <string>

namespace veridex::net {

// Initialises libcurl once per process, whichever thread asks first. Never cleaned up: other
// parts of the process may still hold curl handles at exit.
std::expected<void, std::string> ensureCurlGlobal();

}  // namespace veridex::net
