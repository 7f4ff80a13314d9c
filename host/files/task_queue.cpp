/*
 * Runs posted tasks one at a time, in posting order, on one worker thread started by the
 * constructor, plus an optional periodic tick. post, every and the destructor change shared state
 * under mutex_ and then wake the thread; a stop ends the loop only once the deque is empty.
 */
#include "files/task_queue.h"

#include "core/reply.h"

namespace veridex::files {

// thread_ is declared last, so mutex_, wake_, tasks_ and stopping_ already exist when run()
// starts.
TaskQueue::TaskQueue() : thread_([this] { run(); }) {}

TaskQueue::~TaskQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TaskQueue::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskQueue::every(std::chrono::milliseconds interval, std::function<void()> tick) {
  {
    std::lock_guard lock(mutex_);
    interval_ = interval;
    tick_ = std::move(tick);
    nextTick_ = std::chrono::steady_clock::now() + interval;
  }
  wake_.notify_one();
}

void TaskQueue::run() {
  while (true) {
    std::function<void()> task;
    std::function<void()> tick;
    {
      std::unique_lock lock(mutex_);
      const auto ready = [this] { return stopping_ || !tasks_.empty(); };
      // Re-checks after every wake, so spurious wakeups and timeouts loop back; with no tick it
      // waits without a deadline.
      while (!ready() && !(tick_ && std::chrono::steady_clock::now() >= nextTick_)) {
        if (tick_) {
          wake_.wait_until(lock, nextTick_);
        } else {
          wake_.wait(lock);
        }
      }
      if (!tasks_.empty()) {
        task = std::move(tasks_.front());
        tasks_.pop_front();
      } else if (stopping_) {
        return;
      }
      if (tick_ && std::chrono::steady_clock::now() >= nextTick_) {
        tick = tick_;
        // Set from now, not from the old due time, so late ticks don't pile up: interval 100 ms,
        // tick run at 350 ms, next due at 450 ms.
        nextTick_ = std::chrono::steady_clock::now() + interval_;
      }
    }
    // One task's failure must not end the queue; replies are sent by the tasks themselves.
    if (task) runGuarded(task, "file task");
    if (tick) runGuarded(tick, "file task");
  }
}

}  // namespace veridex::files
