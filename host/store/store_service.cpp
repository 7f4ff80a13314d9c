/*
 * Serves the store commands from one background thread. run wraps each call into a task and
 * appends it to a mutex-guarded queue. The worker takes tasks one at a time, looks the command up
 * in a fixed table and calls its handler on the SecureStore it owns, then answers through the
 * task's reply outside the lock. Before serving anything the worker asks the store for its key
 * once. Destroying the service marks it stopping, and the worker returns only once the queue is
 * empty.
 */
#include "store/store_service.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "store/secure_store.h"

namespace veridex::store {
namespace {

struct Task {
  std::string command;
  Json args;
  Reply reply;
};

// Gives nothing for a non-object argument, an absent name or a non-string value, so handlers treat
// all three alike.
std::optional<std::string> stringArg(const Json& args, const char* name) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The bridge checks argument types first; a call that slips past it still gets a clean error.
CommandResult getRecord(SecureStore& store, const Json& args) {
  const auto key = stringArg(args, "key");
  if (!key) return std::unexpected(std::string("vault: invalid key"));
  return store.get(*key);
}

CommandResult setRecord(SecureStore& store, const Json& args) {
  const auto value = stringArg(args, "value");
  if (!value) return std::unexpected(std::string("vault: missing value"));
  // A missing key reaches store.set as an empty string.
  return store.set(stringArg(args, "key").value_or(std::string()), *value);
}

CommandResult removeRecord(SecureStore& store, const Json& args) {
  const auto key = stringArg(args, "key");
  if (!key) return std::unexpected(std::string("vault: invalid key"));
  return store.remove(*key);
}

CommandResult listKeys(SecureStore& store, const Json&) { return store.keys(); }

CommandResult wipeAll(SecureStore& store, const Json&) { return store.wipe(); }

constexpr std::array<Argument, 1> kKey = {{{"key", ArgumentKind::String}}};
constexpr std::array<Argument, 2> kKeyValue = {
    {{"key", ArgumentKind::String}, {"value", ArgumentKind::String}}};

// Each entry gives a command name, the permission name it is granted under, the arguments the
// bridge checks, and the handler that dispatch calls.
constexpr std::array<CommandSpec<StoreHandler>, 5> kStoreCommands = {{
    {{"store_get", "allow-store-get", kKey}, &getRecord},
    {{"store_set", "allow-store-set", kKeyValue}, &setRecord},
    {{"store_remove", "allow-store-remove", kKey}, &removeRecord},
    {{"store_keys", "allow-store-keys", {}}, &listKeys},
    {{"store_wipe", "allow-store-wipe", {}}, &wipeAll},
}};

constexpr CommandFamily<StoreHandler> kStoreFamily{"allow-app-commands", kStoreCommands};

CommandResult dispatch(SecureStore& store, const Task& task) {
  const auto* spec = kStoreFamily.find(task.command);
  // An unknown name is answered as an error rather than thrown.
  if (spec == nullptr) return std::unexpected("vault: unknown command " + task.command);
  return spec->run(store, task.args);
}

}  // namespace

const CommandFamily<StoreHandler>& storeCommands() { return kStoreFamily; }

struct StoreService::Impl {
  Impl(std::filesystem::path vaultDir, std::shared_ptr<platform::Keychain> keychain)
      : store(std::move(vaultDir), std::move(keychain)), worker([this] { work(); }) {}

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_one();
    worker.join();
  }

  void push(Task task) {
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(task));
    }
    wake.notify_one();
  }

  void work() {
    // The key is read before the page's first command: a keychain that fails later (a restarted
    // or locked keyring) then costs no write. Commands that arrive meanwhile wait their turn.
    try {
      (void)store.loadKey();
    } catch (const std::exception&) {
      // The first command that needs the key tries again and answers the failure.
    }
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wake-ups and a notify sent before the worker started
        // waiting.
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return;  // stopping, and everything queued has been answered
        task = std::move(queue.front());
        queue.pop_front();
      }
      CommandResult result;
      // Exceptions from a handler or the store become an error reply, so one bad command neither
      // ends the worker nor leaves its caller unanswered.
      try {
        result = dispatch(store, task);
      } catch (const std::exception& e) {
        result = std::unexpected(std::string("vault: ") + e.what());
      }
      // With an empty reply the result is simply dropped.
      if (task.reply) task.reply(std::move(result));
    }
  }

  SecureStore store;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> queue;
  bool stopping = false;
  std::thread worker;  // last, so it starts after everything it touches exists
};

StoreService::StoreService(std::filesystem::path vaultDir,
                           std::shared_ptr<platform::Keychain> keychain)
    : impl_(std::make_unique<Impl>(std::move(vaultDir), std::move(keychain))) {}

StoreService::~StoreService() = default;

void StoreService::run(std::string command, Json args, Reply reply) {
  impl_->push(Task{std::move(command), std::move(args), std::move(reply)});
}

}  // namespace veridex::store
