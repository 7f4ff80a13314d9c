#include "files/save_name.h"

#include <array>

#include "core/text.h"

namespace veridex::files {
namespace {

constexpr std::size_t kMaxNameBytes = 120;
constexpr std::string_view kInvalid = "save: invalid name";

bool isKept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// Names another system would take for a device whatever the extension; refused everywhere, so a
// file saved here can be copied there.
bool isDeviceName(std::string_view name) {
  const std::string stem = lowerAscii(name.substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 4> kFixed = {"con", "prn", "aux", "nul"};
  for (auto fixed : kFixed) {
    if (stem == fixed) return true;
  }
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

std::expected<std::string, std::string> reduceSuggestedName(std::string_view suggested) {
  if (suggested.empty() || suggested.front() == '.') return std::unexpected(std::string(kInvalid));
  std::string name;
  for (std::size_t i = 0; i < suggested.size(); ++i) {
    const char c = suggested[i];
    if (c == '/' || c == '\\' || c == '\0') return std::unexpected(std::string(kInvalid));
    if (isKept(c)) {
      name.push_back(c);
      continue;
    }
    // One "_" per character, not per byte of its UTF-8 form.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xc0) continue;
    name.push_back('_');
  }
  // Checked again on the result: dropped bytes may have hidden a leading dot ("\x95..").
  if (name.empty() || name.front() == '.') return std::unexpected(std::string(kInvalid));
  if (name.front() == '-') name.front() = '_';
  if (isDeviceName(name)) return std::unexpected(std::string(kInvalid));
  if (name.size() > kMaxNameBytes) {
    const std::size_t dot = name.rfind('.');
    const std::string extension =
        dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : std::string();
    name = name.substr(0, kMaxNameBytes - extension.size()) + extension;
  }
  return name;
}

}  // namespace veridex::files
