/*
 * Filters the header lines of an HTTP response down to the few the page may see. onLine tracks
 * whether it is inside a response head: each status line restarts collection, a blank line ends
 * it, and lines outside a head are ignored. toJson reads what was kept.
 */
#include "net/response_headers.h"

#include <array>

namespace veridex::net {
namespace {

constexpr std::array<std::string_view, 3> kAllowed = {"content-type", "authorization",
                                                      "retry-after"};

bool isVisibleText(std::string_view value) {
  for (unsigned char c : value) {
    // Stricter than the request side: bytes above 0x7e are refused too.
    if (!((c >= 0x20 && c <= 0x7e) || c == '\t')) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

void ResponseHeaders::onLine(std::string_view line) {
  if (line.ends_with("\r\n")) {
    line.remove_suffix(2);
  } else if (line.ends_with("\n")) {
    line.remove_suffix(1);
  }
  if (line.starts_with("HTTP/")) {
    // Headers of an interim response are dropped when the next status line arrives.
    kept_.clear();
    lastName_.clear();
    inHead_ = true;
    return;
  }
  if (!inHead_) return;
  if (line.empty()) {
    inHead_ = false;
    return;
  }
  // A folded continuation would change the previous value; such a header is not passed on.
  if (line.front() == ' ' || line.front() == '\t') {
    // Erases whatever is kept under the last name seen, including a value kept from an earlier
    // line of that name.
    kept_.erase(lastName_);
    return;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  std::string name(line.substr(0, colon));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  lastName_ = name;
  std::string_view value = trim(line.substr(colon + 1));
  bool allowed = false;
  // Exact match on the lowered name; spaces before the colon are not trimmed, so "Content-Type :"
  // is dropped.
  for (std::string_view candidate : kAllowed) allowed = allowed || candidate == name;
  if (!allowed || !isVisibleText(value)) return;
  // A later line with the same name replaces the earlier value.
  kept_[name] = std::string(value);
}

Json ResponseHeaders::toJson() const {
  Json out = Json::object();
  for (const auto& [name, value] : kept_) out[name] = value;
  return out;
}

}  // namespace veridex::net
