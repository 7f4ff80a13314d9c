#pragma once

#include <expected>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace veridex {

using Json = nlohmann::json;

// A command answers JSON (null when there is nothing to return) or an error text.
using CommandResult = std::expected<Json, std::string>;

// Called exactly once, from any thread; the platform layer moves it to the page's thread.
using Reply = std::function<void(CommandResult)>;

}  // namespace veridex
