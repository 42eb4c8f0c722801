// The periodic tick: a thread of our own that sleeps to absolute deadlines on
// the steady clock, so a late wake-up shortens the next wait instead of
// pushing every later tick back.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace platform {

struct PeriodicTimer::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

PeriodicTimer::PeriodicTimer() : impl_(std::make_unique<Impl>()) {}

PeriodicTimer::~PeriodicTimer() { stop(); }

bool PeriodicTimer::start(int periodMs, std::function<void()> tick) {
    if (periodMs <= 0 || !tick || impl_->thread.joinable()) return false;
    impl_->stopping = false;
    impl_->thread = std::thread([impl = impl_.get(), periodMs, tick = std::move(tick)] {
        const auto period = std::chrono::milliseconds(periodMs);
        auto deadline = std::chrono::steady_clock::now() + period;
        std::unique_lock lock(impl->mutex);
        while (!impl->wake.wait_until(lock, deadline, [impl] { return impl->stopping; })) {
            lock.unlock();
            tick();
            lock.lock();
            deadline += period;
            // After a long stall (a debugger, a suspended machine) start afresh
            // rather than firing a burst of catch-up ticks.
            const auto now = std::chrono::steady_clock::now();
            if (now - deadline > 25 * period) deadline = now + period;
        }
    });
    return true;
}

void PeriodicTimer::stop() {
    if (!impl_ || !impl_->thread.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

}  // namespace platform
