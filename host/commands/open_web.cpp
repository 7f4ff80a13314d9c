#include "commands/open_web.h"

#include <algorithm>

#include "net/origin.h"

namespace veridex::commands {
namespace {

constexpr const char* kInvalidPath = "open: invalid path";

// Controls and spaces are refused outright: URL parsers strip or fold some of them, so the
// browser could be handed a different URL from the one the origin check saw.
bool isPathByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7f && c != '\\';
}

}  // namespace

std::expected<std::string, std::string> webPageUrl(const std::optional<std::string>& apiBaseUrl,
                                                   std::string_view path) {
  if (!apiBaseUrl) return std::unexpected("demo mode");
  if (path.empty() || path.front() != '/' || path.starts_with("//")) {
    return std::unexpected(kInvalidPath);
  }
  if (!std::all_of(path.begin(), path.end(), isPathByte)) return std::unexpected(kInvalidPath);

  std::string url = *apiBaseUrl + std::string(path);
  const auto origin = net::normaliseOrigin(url);
  if (!origin || *origin != *apiBaseUrl) return std::unexpected(kInvalidPath);
  return url;
}

std::expected<void, std::string> openWeb(const std::optional<std::string>& apiBaseUrl,
                                         platform::Opener* opener, std::string_view path) {
  auto url = webPageUrl(apiBaseUrl, path);
  if (!url) return std::unexpected(url.error());
  if (opener == nullptr) return std::unexpected("open: no browser opener");
  if (auto opened = opener->openUri(*url); !opened) {
    return std::unexpected("open: " + opened.error());
  }
  return {};
}

}  // namespace veridex::commands
