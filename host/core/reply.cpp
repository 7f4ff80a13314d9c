/*
 * Delivers a command's answer at most once and catches anything a reply or other work throws,
 * logging it to stderr as "area: reason".
 */
#include "core/reply.h"

#include <cstdio>
#include <exception>
#include <string>

namespace veridex {
namespace {

void logFailure(std::string_view area, const char* what) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(area.size()), area.data(), what);
}

}  // namespace

void answerOnce(Reply& reply, CommandResult result, std::string_view area) {
  if (!reply) return;
  Reply once = std::move(reply);
  // A moved-from std::function is not guaranteed empty, so reply is cleared explicitly.
  reply = nullptr;
  runGuarded([&] { once(std::move(result)); }, area);
}

void runGuarded(const std::function<void()>& work, std::string_view area) {
  try {
    work();
  } catch (const std::exception& failure) {
    logFailure(area, failure.what());
  } catch (...) {
    logFailure(area, "unknown failure");
  }
}

}  // namespace veridex
