#pragma once
// Faults on demand, for the tests of code that must not lose or cut data when a device or the
// disk fails.
#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <utility>

namespace quillet::test
{

// A device in memory (random access, like QBuffer) that stops working once `budget` bytes have
// gone through it, reads and writes counted together: the transfer that reaches the budget moves
// only the bytes left, and every later one fails. Made open for reading and writing, unbuffered,
// so the budget counts exactly what the code under test asked for.
class FailingDevice : public QIODevice
{
  public:
    explicit FailingDevice(qint64 budget, QByteArray content = {})
        : data_(std::move(content)), budget_(budget)
    {
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }

    const QByteArray &data() const { return data_; }
    qint64 size() const override { return data_.size(); }
    // Bytes that may still go through.
    qint64 budget() const { return budget_; }

  protected:
    qint64 readData(char *out, qint64 maxSize) override
    {
        const qint64 n = take(std::min(maxSize, data_.size() - pos()));
        if (n > 0)
            std::copy_n(data_.constData() + pos(), n, out);
        return n;
    }
    qint64 writeData(const char *in, qint64 size) override
    {
        const qint64 n = take(size);
        if (n <= 0)
            return n;
        if (pos() + n > data_.size())
            data_.resize(pos() + n);
        std::copy_n(in, n, data_.data() + pos());
        return n;
    }

  private:
    // How many of the wanted bytes may move; -1 once the budget is spent.
    qint64 take(qint64 wanted)
    {
        if (wanted <= 0)
            return 0;
        if (budget_ <= 0)
            return -1;
        const qint64 n = std::min(wanted, budget_);
        budget_ -= n;
        return n;
    }

    QByteArray data_;
    qint64 budget_;
};

// While it lives, no file of this process may grow past `bytes`: writes fall short as on a full
// disk (SIGXFSZ, which such a write raises, is ignored). The limit and the signal's handling are
// put back when it goes, also when the test stops early.
class ScopedFileSizeLimit
{
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {
        };
        ignore.sa_handler = SIG_IGN;
        EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &savedAction_), 0);
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit_), 0);
        rlimit small = savedLimit_;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~ScopedFileSizeLimit()
    {
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &savedLimit_), 0);
        EXPECT_EQ(sigaction(SIGXFSZ, &savedAction_, nullptr), 0);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

  private:
    rlimit savedLimit_{};
    struct sigaction savedAction_ {
    };
};

} // namespace quillet::test
