#pragma once

#include <string>
#include <string_view>

namespace veridex::files {

// prefix followed by 32 hexadecimal digits from the secure random source; empty when it fails.
std::string randomId(std::string_view prefix);

}  // namespace veridex::files
