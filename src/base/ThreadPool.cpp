// The worker loop, task queue and waiting of ThreadPool.
#include "base/ThreadPool.h"

#include <algorithm>

namespace kestrune {

ThreadPool::ThreadPool(unsigned threads) {
    // Zero threads still gives one worker; without any, a submitted task would never run and
    // wait() would block for good.
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) workers_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
    wait();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

unsigned ThreadPool::allCores() { return std::max(std::thread::hardware_concurrency(), 1u); }

void ThreadPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void ThreadPool::wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

void ThreadPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // Reached with an empty queue only when stopping, so tasks still queued are run before a
        // worker leaves.
        if (tasks_.empty()) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Counted before the lock is released, so that wait() cannot take an empty queue for
        // finished work while this task runs.
        ++running_;
        // Other workers can take tasks, and submit() can add them, while this one runs.
        lock.unlock();
        task();
        lock.lock();
        --running_;
        if (tasks_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace kestrune
