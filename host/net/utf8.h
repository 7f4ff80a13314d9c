#pragma once

#include <string>
#include <string_view>

namespace veridex::net {

// Valid UTF-8 for any bytes: each maximal invalid subpart becomes U+FFFD, as browsers decode.
std::string decodeUtf8Lossy(std::string_view bytes);

}  // namespace veridex::net
