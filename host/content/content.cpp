#include "content/content.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.h"

namespace veridex::content {
namespace {

std::optional<std::string> decode(const PackedFile& file) {
  std::string out(file.size, '\0');
  std::size_t decodedSize = file.size;
  const auto result = BrotliDecoderDecompress(
      file.compressedSize, reinterpret_cast<const std::uint8_t*>(file.compressed), &decodedSize,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file.size) return std::nullopt;
  return out;
}

void fillNonce(std::string& html, std::string_view nonce) {
  // A nonce that could end the attribute value is never written; the styles then stay blocked.
  const std::string_view value = isNonceText(nonce) ? nonce : std::string_view();
  std::size_t at = 0;
  while ((at = html.find(kNoncePlaceholder, at)) != std::string::npos) {
    html.replace(at, kNoncePlaceholder.size(), value);
    at += value.size();
  }
}

}  // namespace

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".json", "application/json"},
  }};
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& [extension, type] : kTypes) {
    if (name.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

std::optional<std::string> lookupKey(std::string_view requestPath) {
  const auto end = requestPath.find_first_of("?#");
  std::string_view path = requestPath.substr(0, end);
  if (path.empty() || path == "/") return std::string("/index.html");
  if (path.front() != '/') return std::nullopt;
  // Only exact table keys ever match, but a traversal segment is refused outright.
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto next = std::min(path.find('/', start), path.size());
    if (path.substr(start, next - start) == "..") return std::nullopt;
    start = next + 1;
  }
  return std::string(path);
}

Served serveFrom(std::span<const PackedFile> table, std::string_view path, std::string_view nonce,
                 std::string_view policy) {
  const Served notFound{404, "text/plain; charset=utf-8", "", std::nullopt};
  const auto key = lookupKey(path);
  if (!key) return notFound;
  const auto file = std::find_if(table.begin(), table.end(),
                                 [&](const PackedFile& entry) { return entry.path == *key; });
  if (file == table.end()) return notFound;

  auto body = decode(*file);
  if (!body) return Served{500, "text/plain; charset=utf-8", "", std::nullopt};
  Served served{200, std::string(contentTypeFor(file->path)), std::move(*body), std::nullopt};
  if (file->path.ends_with(".html")) {
    fillNonce(served.body, nonce);
    served.contentSecurityPolicy = std::string(policy);
  }
  return served;
}

Served serve(std::string_view path, std::string_view nonce, std::string_view policy) {
  return serveFrom(packedFiles(), path, nonce, policy);
}

std::size_t fileCount() { return packedFiles().size(); }

}  // namespace veridex::content
