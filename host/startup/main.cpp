#include <gtk/gtk.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_table.h"
#include "commands/permissions.h"
#include "content/content.h"
#include "files/file_road.h"
#include "platform/bridge_router.h"
#include "platform/bridge_script.h"
#include "platform/deep_links.h"
#include "platform/linux/appearance.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/gtk_save_dialog.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/single_instance_socket.h"
#include "platform/linux/test_hooks.h"
#include "platform/linux/webkit_window_shell.h"
#include "startup/content_policy.h"
#include "startup/host_state.h"
#include "store/store_service.h"

namespace {

using namespace veridex;

// A locked keyring may ask the user for a password; give them time, but never forever.
constexpr std::chrono::seconds kKeychainTimeout{30};

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

int failWhileRunning(const std::string& reason) {
  return fail("error while running Veridex: " + reason);
}

bool wantsAutomation([[maybe_unused]] const std::vector<std::string>& arguments) {
#ifdef VERIDEX_AUTOMATION
  return std::ranges::find(arguments, "--automation") != arguments.end();
#else
  return false;
#endif
}

// Test builds only: a directory named by the environment, where saving and printing write files
// without a dialog so end-to-end tests can read them.
std::optional<std::filesystem::path> testDirectory([[maybe_unused]] const char* variable) {
#ifdef VERIDEX_AUTOMATION
  const char* value = std::getenv(variable);
  if (value != nullptr && *value == '/') return std::filesystem::path(value);
#endif
  return std::nullopt;
}

platform::ContentResponse serveContent(std::string_view path, const std::string& nonce,
                                       const std::string& policy) {
  auto served = content::serve(path, nonce, policy);
  return platform::ContentResponse{served.status, std::move(served.contentType),
                                   std::move(served.body), std::move(served.contentSecurityPolicy)};
}

}  // namespace

int main(int argc, char** argv) {
  platform::gtk::markStartup("main");
  // A peer that hangs up mid-write must fail that request, never end the app.
  std::signal(SIGPIPE, SIG_IGN);
  // Device copies and papers pass through as buffers of hundreds of KiB, several a minute through
  // a test. glibc would raise its mmap threshold after the first of them is freed and serve the
  // rest from the heap, which then fragments and grows; a fixed threshold keeps them mapped and
  // handed back whole.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::vector<std::string> deepLinks = platform::deepLinksFrom(arguments);

  auto state = startup::buildHostStateWithoutHttp(startup::compiledSettings(),
                                                  startup::processEnvironment());
  if (!state) return fail(startup::failureMessage(state.error()));
  platform::gtk::markStartup("state");

  platform::WindowShell* window = nullptr;
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  auto socketPath = platform::posix::instanceSocketPath(
      startup::kApplicationId, state->dataDir,
      runtimeDir != nullptr ? std::optional<std::string_view>(runtimeDir) : std::nullopt);
  if (!socketPath) return failWhileRunning(socketPath.error());
  auto claim = platform::posix::claimOrHandOver(*socketPath, deepLinks,
                                                [&window](std::vector<std::string> links) {
                                                  if (window == nullptr) return;
                                                  window->present();
                                                  if (!links.empty())
                                                    window->emit("deep_link", Json(links));
                                                });
  if (!claim) return failWhileRunning(claim.error());
  if (claim->handedOver()) return 0;
  platform::gtk::markStartup("instance");
  // The page's first files are decoded on another core while GTK and the web process start.
  content::prefetchEntryPage();

  if (!gtk_init_check(&argc, &argv)) {
    return failWhileRunning("no display available (set DISPLAY or WAYLAND_DISPLAY)");
  }
  platform::gtk::followDesktopColorScheme();
  platform::gtk::markStartup("gtk");

  const platform::BridgeKeys keys = platform::newBridgeKeys();
  // Set once the window is loading (the first request is served from the main loop): the crypto
  // library's start-up then overlaps the web process's.
  std::string nonce;
  std::string policy;

  // Filled in once the window is loading; no command arrives before the main loop runs.
  std::unique_ptr<commands::CommandTable> table;
  std::shared_ptr<files::FileRoad> road;
  platform::BridgeRouter router(
      std::string(commands::kMainWindow), deepLinks,
      [&table](std::string_view windowLabel, std::string_view command, const Json& args,
               Reply reply) { table->invoke(windowLabel, command, args, std::move(reply)); },
      [&table](std::string_view windowLabel, std::string_view command, const Json& args,
               std::unique_ptr<ByteSource> body, Reply reply) {
        table->invokeWithBytes(windowLabel, command, args, std::move(body), std::move(reply));
      });

  platform::WindowOptions options;
  options.label = std::string(commands::kMainWindow);
  options.dataDir = state->dataDir;
  options.automation = wantsAutomation(arguments);
  options.printDirectory = testDirectory("VERIDEX_TEST_PRINT_DIR");
  auto shell = platform::gtk::createWindowShell(
      options, keys,
      [&nonce, &policy](std::string_view path) {
        static bool first = true;
        if (std::exchange(first, false)) platform::gtk::markStartup("request");
        return serveContent(path, nonce, policy);
      },
      [&router](const std::string& command, const Json& args, Reply reply) {
        router.route(command, args, std::move(reply));
      },
      [&router](const std::string& command, const Json& args, std::unique_ptr<ByteSource> body,
                Reply reply) {
        router.routeBytes(command, args, std::move(body), std::move(reply));
      },
      [&road] {
        if (road) road->pageLoadStarted();
      });
  if (!shell) return failWhileRunning(shell.error());
  router.attach(shell->get());
  window = shell->get();
  platform::gtk::markStartup("window");

  // What the first paint does not need is set up while the web process starts and loads the page.
  nonce = startup::newNonce();
  policy = startup::contentSecurityPolicy(
      nonce, std::vector<std::string>{startup::sha256Source(platform::bridgeScript(keys))},
      std::string(platform::gtk::kContentOrigin) + std::string(platform::kBytesPath));
  if (auto started = startup::startHttpClient(*state); !started) {
    return fail(startup::failureMessage(started.error()));
  }
  auto store = std::make_shared<store::StoreService>(state->vaultDir,
                                                     store::makeSystemKeychain(kKeychainTimeout));
  files::FileRoadOptions fileOptions;
  fileOptions.storageTargets = state->storageTargets;
  fileOptions.dataDir = state->dataDir;
  fileOptions.saveDirectory = testDirectory("VERIDEX_TEST_SAVE_DIR");
  auto fileRoad =
      files::FileRoad::create(std::move(fileOptions), platform::gtk::makeSaveDialog(),
                              [&window](const std::string& event, const Json& payload) {
                                platform::gtk::runOnMainThread([&window, event, payload] {
                                  if (window != nullptr) window->emit(event, payload);
                                });
                              });
  if (!fileRoad) {
    return fail(startup::failureMessage({startup::StartupErrorKind::HttpClient, fileRoad.error()}));
  }
  road = std::move(*fileRoad);
  table = std::make_unique<commands::CommandTable>(*state, store, platform::gtk::makeSystemOpener(),
                                                   road);

  platform::gtk::markStartup("services");

  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer) {
        platform::gtk::markStartup("loop");
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
  gtk_main();

  // The store may still be finishing queued commands, up to the keychain's bound each; a new
  // launch must not wait for that, so the instance is released first.
  claim->lock.reset();
  window = nullptr;
  router.attach(nullptr);
  shell->reset();
  return 0;
}
