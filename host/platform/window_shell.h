#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "core/result.h"

namespace veridex::platform {

// One answer of the compiled-in content, as the window shell serves it under its own scheme.
struct ContentResponse {
  int status = 404;
  std::string contentType;
  std::string body;
  std::optional<std::string> contentSecurityPolicy;
};

// path: the request path with its leading slash ("/index.html"); called on the main thread.
using ContentProvider = std::function<ContentResponse(std::string_view path)>;

// Called on the main thread for every bridge message that passed the shell's own checks (top frame,
// our origin, this launch's secret). reply may be called once from any thread.
using CommandHandler =
    std::function<void(const std::string& command, const Json& args, Reply reply)>;

// The same for a command whose bytes came as a request body on the byte road (after the shell
// checked this launch's body key); the body is to be read off the main thread.
using BytesHandler = std::function<void(const std::string& command, const Json& args,
                                        std::unique_ptr<ByteSource> body, Reply reply)>;

// Called on the main thread when the view starts loading a page (a reload too), and again when
// that load is committed: nothing of the page before it can continue what it started.
using PageLoadHandler = std::function<void()>;

struct WindowOptions {
  std::string label = "main";
  std::string title = "Veridex";
  int width = 1280;
  int height = 800;
  int minWidth = 960;
  int minHeight = 640;
  std::filesystem::path dataDir;  // the web view's own storage lives below it
  bool automation = false;        // honoured only by builds made for end-to-end tests
  // Test builds only: window.print() writes PDFs here instead of opening the print dialog.
  std::optional<std::filesystem::path> printDirectory;
};

// The one native window with its web view. Besides the operations below, the shell itself sends
// the page the window events "resized", "focus" and "blur".
class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // Sends an event to the page's listeners; payload travels as data, never as script text.
  virtual void emit(std::string_view event, const Json& payload) = 0;

  virtual bool isFullscreen() const = 0;
  // The window manager applies a request some time after taking it. `settled` runs once the
  // window reports the wanted state, or after a bounded wait when the manager ignores it, so a
  // caller that asks next sees the outcome rather than the state before it.
  virtual void setFullscreen(bool fullscreen, std::function<void()> settled) = 0;
  // Brings the window forward and gives it focus.
  virtual void present() = 0;
  // Starts moving the window with the pointer button that was last pressed in it, if any.
  virtual void beginMoveDrag() = 0;
};

}  // namespace veridex::platform
