/*
 * Wraps GIO's default-handler launch behind Opener, turning a failure into its GError message.
 */
#include "platform/linux/gio_opener.h"

#include <gio/gio.h>

namespace veridex::platform::gtk {

namespace {

class GioOpener final : public Opener {
 public:
  std::expected<void, std::string> openUri(const std::string& url) override {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    // A false return with no GError still yields a reason.
    std::string reason = error != nullptr ? error->message : "no handler for the address";
    g_clear_error(&error);
    return std::unexpected(reason);
  }
};

}  // namespace

std::shared_ptr<Opener> makeSystemOpener() { return std::make_shared<GioOpener>(); }

}  // namespace veridex::platform::gtk
