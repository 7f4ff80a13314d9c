// veridex_pack: compresses folders of built files into a C++ source of compiled-in content.
//   veridex_pack --out FILE.cpp [--function NAME] --dir DIR PREFIX [--dir DIR PREFIX ...]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "content/packer.h"

namespace {

// Prints the message after the tool's name and returns exit status 1 for main to return.
int fail(const std::string& message) {
  std::cerr << "veridex_pack: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veridex::content;
  std::string outPath;
  std::string function = "packedFiles";
  std::vector<PackSource> sources;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      outPath = args[++i];
    } else if (args[i] == "--function" && i + 1 < args.size()) {
      function = args[++i];
    } else if (args[i] == "--dir" && i + 2 < args.size()) {
      std::string prefix = args[i + 2];
      // A "/" prefix is stored as empty, the form PackSource uses for files served from the root.
      if (prefix == "/") prefix.clear();
      sources.push_back(PackSource{args[i + 1], prefix});
      i += 2;
    } else {
      return fail("unexpected argument " + args[i]);
    }
  }
  // The name is written into generated C++, so it must be a plain identifier of letters, digits
  // and underscores that does not start with a digit; "2table" or "a-b" is refused.
  const bool identifier =
      !function.empty() && !std::isdigit(static_cast<unsigned char>(function[0])) &&
      std::all_of(function.begin(), function.end(),
                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  if (!identifier) return fail("not a function name: " + function);
  if (outPath.empty() || sources.empty()) {
    return fail("usage: veridex_pack --out FILE [--function NAME] --dir DIR PREFIX ...");
  }

  auto files = collectFiles(sources);
  if (!files) return fail(files.error());
  std::vector<PackedEntry> entries;
  for (const auto& file : *files) {
    std::ifstream in(file.file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof, which is expected; a file that could not be opened or read
    // fails without it.
    if (!in.good() && !in.eof()) return fail("cannot read " + file.file.string());
    auto compressed = compress(data);
    if (!compressed) return fail(compressed.error() + ": " + file.path);
    // The uncompressed size is kept so the decoder can size its buffer exactly.
    entries.push_back(PackedEntry{file.path, std::move(*compressed), data.size()});
  }

  // Written beside the target and renamed over it, so an interrupted build leaves no half file.
  const std::string tempPath = outPath + ".tmp";
  {
    std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
    writeTableSource(out, entries, function);
    out.close();
    // Closing flushes, so a late write error shows up in the stream state checked here.
    if (!out) return fail("cannot write " + tempPath);
  }
  if (std::rename(tempPath.c_str(), outPath.c_str()) != 0) return fail("cannot write " + outPath);
  return 0;
}
