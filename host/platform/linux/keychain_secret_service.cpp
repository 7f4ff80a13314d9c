#include "platform/linux/keychain_secret_service.h"

#include <libsecret/secret.h>

#include <mutex>
#include <string>
#include <type_traits>

namespace veridex::platform {
namespace {

// Items are found by service and account alone, as a generic password is elsewhere.
const SecretSchema* passwordSchema() {
  static const SecretSchema schema = {"app.veridex.desktop.Password",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// The head of each error says what whoever looks after the machine has to do: unlock the keyring,
// or get a keyring running at all. The client names the cause by it.
constexpr const char* kLocked = "locked: the keyring holding the item is locked";
constexpr const char* kUnavailable = "unavailable: ";

// Why a call failed, and whether the cause may be a connection libsecret keeps from an earlier
// daemon: after the keyring daemon restarts, its cached session no longer exists, and every call
// fails ("The session does not exist") until libsecret connects afresh.
struct Failure {
  std::string text;
  bool reconnect = false;
};

// One asynchronous call in flight. The callback may come after the caller gave up on it (it then
// arrives during a later call's iteration of the same context), so both hold a reference.
struct Pending {
  int refs = 2;
  bool done = false;
  GAsyncResult* result = nullptr;

  void release() {
    if (--refs > 0) return;
    if (result != nullptr) g_object_unref(result);
    delete this;
  }
};

void onReady(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->result = G_ASYNC_RESULT(g_object_ref(result));
  pending->done = true;
  pending->release();
}

gboolean onDeadline(gpointer data) {
  *static_cast<bool*>(data) = true;
  return G_SOURCE_REMOVE;
}

// Error texts travel to the page as JSON, so they must be valid UTF-8 whatever the service sent.
std::string describeText(GError* error) {
  std::string text = "unknown error";
  if (error != nullptr && error->message != nullptr) {
    gchar* valid = g_utf8_make_valid(error->message, -1);
    text = valid;
    g_free(valid);
  }
  g_clear_error(&error);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A failure the service or the bus reported: worth one more try on a fresh connection.
std::unexpected<Failure> reported(GError* error) {
  return std::unexpected(Failure{kUnavailable + describeText(error), true});
}

std::unexpected<Failure> locked() { return std::unexpected(Failure{kLocked, false}); }

// Releases a GAsyncResult when the scope ends.
struct ResultRef {
  GAsyncResult* result;
  ~ResultRef() { g_object_unref(result); }
};

}  // namespace

struct SecretServiceKeychain::Impl {
  explicit Impl(std::chrono::milliseconds timeout)
      : timeout(timeout), context(g_main_context_new()) {}
  ~Impl() { g_main_context_unref(context); }

  using Clock = std::chrono::steady_clock;

  // Starts one libsecret call with start(cancellable, callback, data) and runs the private
  // context until it completes or the deadline passes. Must be called with the context pushed.
  template <typename Start>
  std::expected<GAsyncResult*, Failure> await(Clock::time_point deadline, Start start) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto* pending = new Pending;
    GCancellable* cancellable = g_cancellable_new();
    start(cancellable, &onReady, pending);

    bool expired = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(std::max<long long>(left.count(), 0)));
    g_source_set_callback(timer, &onDeadline, &expired, nullptr);
    g_source_attach(timer, context);
    while (!pending->done && !expired) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);

    std::expected<GAsyncResult*, Failure> outcome;
    if (pending->done) {
      outcome = G_ASYNC_RESULT(g_object_ref(pending->result));
    } else {
      g_cancellable_cancel(cancellable);
      // Not tried again: that would double the wait. The next call starts on a fresh connection.
      secret_service_disconnect();
      outcome = std::unexpected(
          Failure{kUnavailable + std::string("no answer from the Secret Service within ") +
                      std::to_string(timeout.count()) + " ms (an unlock prompt may be waiting)",
                  false});
    }
    pending->release();
    g_object_unref(cancellable);
    return outcome;
  }

  // Runs body with the private context as this thread's default, so libsecret delivers its
  // callbacks there and nowhere else. A failure that may come from a stale connection (the
  // daemon restarted) drops libsecret's cached service and session and tries once more, within
  // the same bound.
  template <typename T, typename Body>
  std::expected<T, std::string> withContext(Body body) {
    std::lock_guard lock(mutex);
    g_main_context_push_thread_default(context);
    const auto deadline = Clock::now() + timeout;
    std::expected<T, Failure> outcome = body(deadline, false);
    if (!outcome && outcome.error().reconnect) {
      secret_service_disconnect();
      outcome = body(deadline, true);
    }
    g_main_context_pop_thread_default(context);
    if (!outcome) return std::unexpected(std::move(outcome.error().text));
    if constexpr (std::is_void_v<T>) {
      return {};
    } else {
      return std::move(*outcome);
    }
  }

  // Whether any item matches, locked or not. Never prompts.
  std::expected<bool, Failure> exists(Clock::time_point deadline, const KeychainItemId& item) {
    auto searched = await(deadline, [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
      secret_password_search(passwordSchema(), SECRET_SEARCH_ALL, c, cb, data, "service",
                             item.service.c_str(), "account", item.account.c_str(), nullptr);
    });
    if (!searched) return std::unexpected(searched.error());
    ResultRef searchedRef{*searched};
    GError* error = nullptr;
    GList* found = secret_password_search_finish(*searched, &error);
    if (error != nullptr) return reported(error);
    const bool any = found != nullptr;
    g_list_free_full(found, g_object_unref);
    return any;
  }

  std::chrono::milliseconds timeout;
  GMainContext* context;
  std::mutex mutex;
};

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>(timeout)) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

std::expected<std::optional<std::string>, std::string> SecretServiceKeychain::read(
    const KeychainItemId& item) {
  using Secret = std::optional<std::string>;
  using Outcome = std::expected<Secret, Failure>;
  return impl_->withContext<Secret>([&](Impl::Clock::time_point deadline, bool fresh) -> Outcome {
    auto looked =
        impl_->await(deadline, [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
          secret_password_lookup(passwordSchema(), c, cb, data, "service", item.service.c_str(),
                                 "account", item.account.c_str(), nullptr);
        });
    if (!looked) return std::unexpected(looked.error());
    ResultRef lookedRef{*looked};
    GError* error = nullptr;
    gchar* password = secret_password_lookup_finish(*looked, &error);
    if (error != nullptr) {
      // On a fresh connection, a failure with the item still there is an unlock prompt that
      // could not be shown.
      auto failed = reported(error);
      if (!fresh) return failed;
      if (auto exists = impl_->exists(deadline, item); exists && *exists) return locked();
      return failed;
    }
    if (password != nullptr) {
      std::string secret(password);
      secret_password_free(password);
      return secret;
    }

    // Nothing readable. A locked item, or an unlock prompt that was dismissed, also reads as
    // nothing, so look for the item without unlocking before calling it absent.
    auto exists = impl_->exists(deadline, item);
    if (!exists) return std::unexpected(exists.error());
    if (*exists) return locked();
    return Secret();
  });
}

std::expected<void, std::string> SecretServiceKeychain::write(const KeychainItemId& item,
                                                              const std::string& secret) {
  using Outcome = std::expected<void, Failure>;
  const std::string label = "Veridex " + item.account;
  return impl_->withContext<void>([&](Impl::Clock::time_point deadline, bool) -> Outcome {
    auto stored =
        impl_->await(deadline, [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
          secret_password_store(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                secret.c_str(), c, cb, data, "service", item.service.c_str(),
                                "account", item.account.c_str(), nullptr);
        });
    if (!stored) return std::unexpected(stored.error());
    ResultRef storedRef{*stored};
    GError* error = nullptr;
    if (!secret_password_store_finish(*stored, &error)) return reported(error);
    return {};
  });
}

std::expected<Removal, std::string> SecretServiceKeychain::remove(const KeychainItemId& item) {
  using Outcome = std::expected<Removal, Failure>;
  return impl_->withContext<Removal>([&](Impl::Clock::time_point deadline, bool) -> Outcome {
    auto cleared =
        impl_->await(deadline, [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) {
          secret_password_clear(passwordSchema(), c, cb, data, "service", item.service.c_str(),
                                "account", item.account.c_str(), nullptr);
        });
    if (!cleared) return std::unexpected(cleared.error());
    ResultRef clearedRef{*cleared};
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_finish(*cleared, &error);
    if (error != nullptr) return reported(error);
    if (removed) return Removal::Removed;
    // A locked item is not cleared either; it is still there.
    auto exists = impl_->exists(deadline, item);
    if (!exists) return std::unexpected(exists.error());
    if (*exists) return locked();
    return Removal::WasAbsent;
  });
}

}  // namespace veridex::platform
