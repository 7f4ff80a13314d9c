#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace veridex::platform {

struct SaveChoice {
  std::string suggestedName;  // already reduced to a safe file name
  std::string contentType;    // what the file holds, for the dialog's filter
};

// Called once on the main thread: the path the person chose, or nothing when they cancelled.
using SaveChosen = std::function<void(std::optional<std::filesystem::path>)>;

// The system's save dialog. Used on the main thread only.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  virtual void choose(const SaveChoice& choice, SaveChosen chosen) = 0;
};

}  // namespace veridex::platform
