// Resumable tasks: coroutines that a script starts and the frame loop resumes.
//
//   Task blink() {
//       for (;;) { show(); co_await WaitSeconds{0.5f}; hide(); co_await NextFrame{}; }
//   }
//   startTask(blink());
//
// A task runs at once up to its first co_await when it is started; after that
// the frame loop resumes it after the updates of the frame in which its wait
// is over. A task ends with its script's object (destroyed or deactivated).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace mivrel {

struct NextFrame {};
struct WaitSeconds {
    float seconds = 0;
};

class Task {
public:
    struct promise_type {
        // What the task waits for: a frame, or until game time reaches `until`.
        bool waitsTime = false;
        double until = 0;
        uint64_t frame = 0;  // frame in which the task last suspended
        bool done = false;

        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitSeconds w);
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool done() const { return !handle_ || handle_.promise().done; }
    // Resumes the task if what it waits for is over at game time `now` in
    // frame `frameNo`; never in the frame in which it suspended.
    void resumeIfDue(double now, uint64_t frameNo) {
        if (done()) return;
        auto& p = handle_.promise();
        if (frameNo <= p.frame) return;
        if (p.waitsTime && now < p.until) return;
        handle_.resume();
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace mivrel
