#pragma once

#include <expected>
#include <string>

namespace veridex::platform {

// Opens a URL in the user's default browser without a shell.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual std::expected<void, std::string> openUri(const std::string& url) = 0;
};

}  // namespace veridex::platform
