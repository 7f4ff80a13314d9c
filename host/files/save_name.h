#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace veridex::files {

// The file name a page's suggestion becomes: every character outside [A-Za-z0-9._-] turns into
// "_", a long stem is shortened (the extension kept). A suggestion that names a directory, a
// hidden file or a device ("../x", ".profile", "con.csv") is refused with "save: invalid name".
std::expected<std::string, std::string> reduceSuggestedName(std::string_view suggested);

}  // namespace veridex::files
