#pragma once

#include <functional>
#include <string_view>

#include "core/result.h"

namespace veridex {

// Calls reply with result, once: reply is empty afterwards, and an empty reply does nothing. A
// reply that throws loses that one answer, not the thread that sends it (a worker that serves
// every other request); the failure is written to the log with the area's name.
void answerOnce(Reply& reply, CommandResult result, std::string_view area);

// Runs work, which must not end the thread it runs on if it throws; a failure is logged.
void runGuarded(const std::function<void()>& work, std::string_view area);

}  // namespace veridex
