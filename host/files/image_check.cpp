/*
 * Accepts a response as one of three image types: mediaTypeOf reduces a Content-Type value to its
 * bare lower-case type, and checkedImageType returns that type only when the body begins with that
 * same format's leading bytes.
 */
#include "files/image_check.h"

namespace veridex::files {

std::string mediaTypeOf(std::string_view contentType) {
  // " Image/PNG ; charset=binary" is cut at ';', trimmed of spaces and tabs, then ASCII-lowercased
  // to "image/png".
  contentType = contentType.substr(0, contentType.find(';'));
  while (!contentType.empty() && (contentType.front() == ' ' || contentType.front() == '\t')) {
    contentType.remove_prefix(1);
  }
  while (!contentType.empty() && (contentType.back() == ' ' || contentType.back() == '\t')) {
    contentType.remove_suffix(1);
  }
  std::string out(contentType);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> checkedImageType(std::string_view contentType, std::string_view body) {
  const std::string type = mediaTypeOf(contentType);
  // Any other type, including an empty one, leaves matches false.
  bool matches = false;
  if (type == "image/png") {
    matches = body.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
  } else if (type == "image/jpeg") {
    matches = body.starts_with("\xff\xd8\xff");
  } else if (type == "image/webp") {
    // The size check keeps substr(8, 4) in range; a RIFF body of another kind fails.
    matches = body.size() >= 12 && body.starts_with("RIFF") && body.substr(8, 4) == "WEBP";
  }
  if (!matches) return std::nullopt;
  return type;
}

}  // namespace veridex::files
