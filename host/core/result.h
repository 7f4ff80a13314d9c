#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace veridex {

using Json = nlohmann::json;
// What a command answers keeps its members in the order they were added, so a result the page
// reads (app_config, net_fetch) keeps its documented order. Input stays Json: an ordered object
// looks up names one by one, too slow for what a page may send.
using Answer = nlohmann::ordered_json;

// A command answers JSON (null when there is nothing to return) or an error text.
using CommandResult = std::expected<Answer, std::string>;

// Called exactly once, from any thread; the platform layer moves it to the page's thread.
using Reply = std::function<void(CommandResult)>;

}  // namespace veridex
