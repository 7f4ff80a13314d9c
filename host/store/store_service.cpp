#include "store/store_service.h"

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

std::optional<std::string> stringArg(const Json& args, const char* name) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(name);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

CommandResult dispatch(SecureStore& store, const Task& task) {
  if (task.command == "store_keys") return store.keys();
  if (task.command == "store_wipe") return store.wipe();

  // The bridge checks argument types first; a call that slips past it still gets a clean error.
  const auto key = stringArg(task.args, "key");
  if (task.command == "store_set") {
    const auto value = stringArg(task.args, "value");
    if (!value) return std::unexpected(std::string("vault: missing value"));
    return store.set(key.value_or(std::string()), *value);
  }
  if (!key) return std::unexpected(std::string("vault: invalid key"));
  if (task.command == "store_get") return store.get(*key);
  if (task.command == "store_remove") return store.remove(*key);
  return std::unexpected("vault: unknown command " + task.command);
}

}  // namespace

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
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return;  // stopping, and everything queued has been answered
        task = std::move(queue.front());
        queue.pop_front();
      }
      CommandResult result;
      try {
        result = dispatch(store, task);
      } catch (const std::exception& e) {
        result = std::unexpected(std::string("vault: ") + e.what());
      }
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
