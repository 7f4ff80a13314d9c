/*
 * Checks that a store write killed at a random moment never leaves a half-written value. The
 * parent writes an old value, then forks a child that writes a new one. It kills the child after a
 * random delay. It then expects the key to read as exactly the old or the new value, with only
 * that one key listed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "store/memory_keychain.h"
#include "store/secure_store.h"
#include "store/store_key.h"
#include "store/test_vault.h"

namespace veridex::store {
namespace {

// Prefixes the tag and pads with its first character, so each iteration's old and new values
// differ in content but share the same large size.
std::string valueFor(const std::string& tag, std::size_t size) {
  std::string value = tag + ":";
  value.resize(size, tag[0]);
  return value;
}

// A writer killed at any instant leaves the key reading as the old value or the new one.
// The child inherits the in-memory keychain, so both processes use the same vault key.
TEST(StoreCrash, AKilledWriterLeavesTheOldOrTheNewValue) {
  testing::TempDir tmp;
  auto keychain = std::make_shared<MemoryKeychain>();
  SecureStore store(tmp.path() / "vault", keychain);
  const std::string key = "vx.answers.crash";
  constexpr std::size_t kValueBytes = 256 * 1024;
  constexpr int kKills = 200;

  ASSERT_TRUE(store.set(key, valueFor("seed", kValueBytes)));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(store.set(key, valueFor("warm", kValueBytes)));
  // Timing one warm write lets delays, drawn from zero to 1.5 times that, land before, during and
  // after the child's write. The fixed seed repeats the same delays each run.
  const auto oneWrite = std::chrono::steady_clock::now() - started;
  std::mt19937 random(12345);
  std::uniform_int_distribution<long long> delayNs(
      0, std::chrono::duration_cast<std::chrono::nanoseconds>(oneWrite).count() * 3 / 2);

  int sawOld = 0;
  int sawNew = 0;
  for (int i = 0; i < kKills; ++i) {
    const std::string oldValue = valueFor("old" + std::to_string(i), kValueBytes);
    const std::string newValue = valueFor("new" + std::to_string(i), kValueBytes);
    ASSERT_TRUE(store.set(key, oldValue));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child writes through its own copy of the store; _exit skips the test framework's exit
      // handling in the child.
      const bool ok = store.set(key, newValue).has_value();
      ::_exit(ok ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(delayNs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that finished before the kill must have written successfully; a killed child has no
    // status to check.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the child's write failed";
    }

    const auto read = store.get(key);
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(*read == oldValue || *read == newValue) << "kill " << i << " left something else";
    (*read == oldValue ? sawOld : sawNew)++;
    const auto keys = store.keys();
    ASSERT_TRUE(keys);
    // Exactly one listed key shows that an interrupted write left no extra entry behind.
    ASSERT_EQ(*keys, Json::array({key}));
  }
  std::cout << "after " << kKills << " kills: old value " << sawOld << " times, new value "
            << sawNew << " times\n";
}

}  // namespace
}  // namespace veridex::store
