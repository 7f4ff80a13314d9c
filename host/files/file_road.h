#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_source.h"
#include "core/command_entry.h"
#include "core/result.h"
#include "files/media_fetch.h"
#include "files/uploads.h"
#include "platform/save_dialog.h"

namespace veridex::files {

struct FileRoadOptions {
  std::vector<std::string> storageTargets;  // HostState::storageTargets
  std::filesystem::path dataDir;            // uploads are spooled below it
  std::chrono::seconds uploadIdle{60};
  std::chrono::seconds uploadAbandonedAfter{300};
  std::chrono::seconds uploadUnstartedAfter{30};
  std::chrono::milliseconds uploadSweepEvery{30000};
  std::chrono::milliseconds mediaBound{30000};
  // Test builds only: save_file writes here, under the reduced name, without asking anyone.
  std::optional<std::filesystem::path> saveDirectory;
};

class FileRoad;

// Called on the main thread after the permission list and the argument check passed; reply is
// called once, from any thread. body is the request body of a command with bytes (upload_chunk),
// read off the main thread, and empty for every other command.
using FileHandler = void (*)(FileRoad& road, Json args, std::unique_ptr<ByteSource> body,
                             Reply reply);

// The file commands: uploads (upload_begin, upload_chunk, upload_finish, upload_abort), storage
// images (media_fetch) and saving (save_file). Disk work runs on its own thread and HTTP on its
// own worker, never on the window's thread.
class FileRoad {
 public:
  static std::expected<std::unique_ptr<FileRoad>, std::string> create(
      FileRoadOptions options, std::shared_ptr<platform::SaveDialog> dialog, EventSink events);
  // Stops taking work first: what is still queued answers "upload: aborted" (or "media:
  // offline") without starting anything, then running requests end, then the rest goes.
  ~FileRoad();
  FileRoad(const FileRoad&) = delete;
  FileRoad& operator=(const FileRoad&) = delete;

  // The file road's commands, granted by "allow-file-commands".
  static const CommandFamily<FileHandler>& commands();

  // Runs one of commands() by name, as the bridge would after its checks.
  void run(std::string_view command, Json args, Reply reply);
  // The same for a command whose bytes came as a request body (upload_chunk).
  void receive(std::string_view command, Json args, std::unique_ptr<ByteSource> body, Reply reply);
  // The page is being replaced: its uploads end.
  void pageLoadStarted();

 private:
  FileRoad() = default;
  void saveFile(const Json& args, Reply reply);

  FileRoadOptions options_;
  std::shared_ptr<platform::SaveDialog> dialog_;
  bool dialogOpen_ = false;
  std::unique_ptr<HttpWorker> worker_;
  std::unique_ptr<TaskQueue> queue_;
  std::unique_ptr<Uploads> uploads_;
  std::unique_ptr<MediaFetches> media_;
};

inline constexpr std::size_t kMaxSavedBytes = 32u * 1024 * 1024;

}  // namespace veridex::files
