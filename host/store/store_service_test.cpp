/*
 * Tests the service only through its run call, gathering replies with a thread-safe collector. The
 * tests check arrival order, draining on destruction and error texts. They also check that the key
 * read at start outlives a keychain failure.
 */
#include "store/store_service.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "store/memory_keychain.h"
#include "store/test_vault.h"

namespace veridex::store {
namespace {

// Collects replies in the order they arrive, from whichever thread sends them.
class Replies {
 public:
  // Each returned callback appends one result together with the id of the thread that ran it, and
  // wakes every waiter.
  Reply next() {
    return [this](CommandResult result) {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(result));
      threads_.push_back(std::this_thread::get_id());
      arrived_.notify_all();
    };
  }
  std::vector<CommandResult> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Once at least count results have arrived, returns all of them so far, so a later call also
    // sees the earlier ones.
    arrived_.wait(lock, [&] { return results_.size() >= count; });
    return results_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<CommandResult> results_;
  std::vector<std::thread::id> threads_;
};

class StoreServiceTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
  Replies replies;
};

TEST_F(StoreServiceTest, CommandsRunInArrivalOrderOffTheCallersThread) {
  StoreService service(tmp.path() / "vault", keychain);
  service.run("store_set", {{"key", "vx.k"}, {"value", "a"}}, replies.next());
  service.run("store_get", {{"key", "vx.k"}}, replies.next());
  service.run("store_set", {{"key", "vx.k"}, {"value", "b"}}, replies.next());
  service.run("store_get", {{"key", "vx.k"}}, replies.next());
  service.run("store_keys", Json::object(), replies.next());
  service.run("store_remove", {{"key", "vx.k"}}, replies.next());
  service.run("store_get", {{"key", "vx.k"}}, replies.next());
  service.run("store_wipe", Json::object(), replies.next());

  const auto results = replies.waitFor(8);
  // Sets, removes and wipes answer null. Each of the first two gets sees the value set just before
  // it, and the last get, after the remove, finds nothing.
  const Json expected[] = {nullptr, "a",     nullptr, "b", Json::array({"vx.k"}),
                           nullptr, nullptr, nullptr};
  for (std::size_t i = 0; i < results.size(); ++i) {
    ASSERT_TRUE(results[i]) << i << ": " << results[i].error();
    EXPECT_EQ(*results[i], expected[i]) << i;
  }
  // Every reply must come from the worker, never from the test's own thread.
  for (const auto& id : replies.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(StoreServiceTest, DestructionAnswersEverythingQueued) {
  {
    StoreService service(tmp.path() / "vault", keychain);
    // Some or all of the forty tasks are still queued when the service goes out of scope, and the
    // destructor must answer each before it returns.
    for (int i = 0; i < 40; ++i) {
      service.run("store_set", {{"key", "vx.k" + std::to_string(i)}, {"value", "v"}},
                  replies.next());
    }
  }
  const auto results = replies.waitFor(40);
  EXPECT_EQ(results.size(), 40u);
  for (const auto& result : results) EXPECT_TRUE(result);
}

TEST_F(StoreServiceTest, ErrorsComeBackAsTexts) {
  StoreService service(tmp.path() / "vault", keychain);
  service.run("store_get", {{"key", "nope"}}, replies.next());
  // 2097153 is one byte past 2 MiB.
  service.run("store_set", {{"key", "vx.k"}, {"value", std::string(2097153, 'x')}}, replies.next());
  // A get without a key gets the same text as one with a bad key.
  service.run("store_get", Json::object(), replies.next());
  service.run("store_fetch", Json::object(), replies.next());
  const auto results = replies.waitFor(4);
  EXPECT_EQ(results[0], std::unexpected(std::string("vault: invalid key")));
  EXPECT_EQ(results[1], std::unexpected(std::string("vault: value too large")));
  EXPECT_EQ(results[2], std::unexpected(std::string("vault: invalid key")));
  // For the unknown command only the failure is checked, not its text.
  EXPECT_FALSE(results[3]);
}

// The key is read when the service starts, before the page's first command: a keyring that goes
// away afterwards (a daemon restart mid-test) costs no write.
TEST_F(StoreServiceTest, TheKeyIsReadAtStartAndWritesNeverNeedTheKeychainAgain) {
  {
    StoreService first(tmp.path() / "vault", keychain);
    first.run("store_set", {{"key", "vx.k"}, {"value", "a"}}, replies.next());
    replies.waitFor(1);
  }
  StoreService service(tmp.path() / "vault", keychain);
  service.run("store_keys", Json::object(), replies.next());
  // Waiting for the keys reply makes sure the worker has read the key before the keychain starts
  // failing.
  replies.waitFor(2);
  // From here every keychain call fails, so the set and get can only succeed with the key held
  // since start.
  keychain->failWith("The session does not exist");
  service.run("store_set", {{"key", "vx.k"}, {"value", "b"}}, replies.next());
  service.run("store_get", {{"key", "vx.k"}}, replies.next());
  const auto results = replies.waitFor(4);
  EXPECT_EQ(results[2], Json(nullptr));
  EXPECT_EQ(results[3], Json("b"));
}

}  // namespace
}  // namespace veridex::store
