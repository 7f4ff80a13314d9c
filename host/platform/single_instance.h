#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veridex::platform {

// What a later launch handed over: its deep links, or none when it only asks to be shown.
using HandOverHandler = std::function<void(std::vector<std::string> deepLinks)>;

// Held by the running instance for as long as it runs; later launches reach it.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
};

struct InstanceClaim {
  std::unique_ptr<InstanceLock> lock;  // empty when this start was handed to the running instance
  bool handedOver() const { return lock == nullptr; }
};

}  // namespace veridex::platform
