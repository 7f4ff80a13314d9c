#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veridex::store {

inline constexpr std::size_t kMinKeyBytes = 3;
inline constexpr std::size_t kMaxKeyBytes = 160;

// 3 to 160 bytes, "vx." first, then only ASCII letters, digits, '.', '-' and '_'.
bool isValidStoreKey(std::string_view key);

// The record file's name: the key's bytes in lowercase hex, then ".bin".
std::string recordFileName(std::string_view key);

// The temporary file that a write fills before renaming it onto the record.
std::string tempFileName(std::string_view key);

// The store key a directory entry holds, or nothing for temporary and foreign files.
std::optional<std::string> keyFromRecordFileName(std::string_view fileName);

}  // namespace veridex::store
