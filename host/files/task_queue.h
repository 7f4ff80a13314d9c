#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace veridex::files {

// One thread that runs tasks in the order they were posted, so the file commands' disk work
// never runs on the window's thread and one upload's steps never overlap.
class TaskQueue {
 public:
  TaskQueue();
  // Runs what is still queued, then joins.
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void post(std::function<void()> task);
  // Also runs `tick` on the queue's thread about every `interval`, between tasks.
  void every(std::chrono::milliseconds interval, std::function<void()> tick);

 private:
  void run();

  std::mutex mutex_;
  std::function<void()> tick_;
  std::chrono::milliseconds interval_{0};
  std::chrono::steady_clock::time_point nextTick_{};
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace veridex::files
