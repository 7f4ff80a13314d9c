#pragma once

#include <expected>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veridex::content {

// A folder whose files are served under a path prefix ("" for the client, "/brand").
struct PackSource {
  std::filesystem::path dir;
  std::string prefix;
};

struct SourceFile {
  std::string path;  // as served: "/index.html", "/brand/logo.png"
  std::filesystem::path file;
};

// Every regular file below each source, sorted by served path. Names starting with "." are
// skipped (".gitkeep" and the like); two sources giving the same path is an error.
std::expected<std::vector<SourceFile>, std::string> collectFiles(
    const std::vector<PackSource>& sources);

// Brotli at quality 11.
std::expected<std::string, std::string> compress(std::string_view data);

struct PackedEntry {
  std::string path;
  std::string compressed;
  std::size_t size;
};

// Writes a C++ source that defines `std::span<const PackedFile> veridex::content::<function>()`.
void writeTableSource(std::ostream& out, const std::vector<PackedEntry>& entries,
                      std::string_view function);

}  // namespace veridex::content
