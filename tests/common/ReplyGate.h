#pragma once
// Holds stand-in replies until the test has seen what it must see while they are outstanding (a
// wait window, a disabled button), so no test depends on how long a reply takes. A handler calls
// `pass()` on the stand-in's connection thread; the test lets replies go with `let()` or `open()`.
#include <condition_variable>
#include <mutex>

namespace quillet::test
{

class ReplyGate
{
  public:
    ReplyGate() = default;
    ReplyGate(const ReplyGate &) = delete;
    ReplyGate &operator=(const ReplyGate &) = delete;
    // A held handler never outlives the gate: they all go, and the gate waits until they left.
    ~ReplyGate()
    {
        std::unique_lock lock(mutex_);
        open_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return waiting_ == 0; });
    }

    // On the stand-in's thread: returns once the test let this reply go.
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_ || passes_ > 0; });
        if (!open_)
            --passes_;
        --waiting_;
        changed_.notify_all();
    }

    // Lets the next `count` replies go, those held now first.
    void let(int count = 1)
    {
        const std::lock_guard lock(mutex_);
        passes_ += count;
        changed_.notify_all();
    }

    // Lets every reply go, now and from now on; `close()` holds them again.
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void close()
    {
        const std::lock_guard lock(mutex_);
        open_ = false;
        passes_ = 0;
    }

    // How many replies are held now (for the test's waitUntil).
    int held() const
    {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    int passes_ = 0;
    bool open_ = false;
};

} // namespace quillet::test
