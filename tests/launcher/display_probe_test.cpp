// How the installer finds out whether it can show its window: a child of its own tries, and is
// judged by its progress and by the time each of its steps takes, never by its exit status.
#include "common/UiWait.h"
#include "launcher/installer/uDisplayProbe.h"

#include <QProcess>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using quillet::installer::DisplayProbe;

namespace
{

// Environment variables set while it lives (nullopt removes one), put back as they were after.
class ScopedEnvironment
{
  public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>> &changes)
    {
        for (const auto &[name, value] : changes) {
            const char *before = std::getenv(name.c_str());
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : saved_)
            set(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

  private:
    static void set(const std::string &name, const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A display of its own (Xvfb) that answers slowly: the server is stopped, and let go on for a
// moment every `heldMs`, as a remote display over a slow link or one on a machine busy with
// other work answers.
class SlowDisplay
{
  public:
    explicit SlowDisplay(int heldMs)
    {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments(
            {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted() || !quillet::test::waitUntil([this] {
                return server_.canReadLine() || server_.state() == QProcess::NotRunning;
            }) ||
            !server_.canReadLine()) {
            ADD_FAILURE() << "Xvfb did not start";
            return;
        }
        name_ = ":" + QString::fromLatin1(server_.readLine().trimmed()).toStdString();
        holder_ = std::thread([this, heldMs, pid = static_cast<pid_t>(server_.processId())] {
            while (!stop_) {
                ::kill(pid, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
                ::kill(pid, SIGCONT);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~SlowDisplay()
    {
        stop_ = true;
        if (holder_.joinable())
            holder_.join();
        server_.kill();
        server_.waitForFinished();
    }
    SlowDisplay(const SlowDisplay &) = delete;
    SlowDisplay &operator=(const SlowDisplay &) = delete;

    const std::string &name() const { return name_; }

  private:
    QProcess server_;
    std::string name_;
    std::atomic<bool> stop_ = false;
    std::thread holder_;
};

// An X display on the loopback address (TCP port 6000 + its number) that takes a connection and
// sends it a byte of its greeting every quarter of a second, a greeting that never ends: the
// client is woken all the time and never gets anywhere.
class TricklingDisplay
{
  public:
    TricklingDisplay()
    {
        for (int number = 300; number < 500 && listener_ < 0; ++number) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                ::listen(fd, 16) == 0) {
                listener_ = fd;
                number_ = number;
            } else {
                ::close(fd);
            }
        }
        EXPECT_GE(listener_, 0) << "no free display port";
        sender_ = std::thread([this] {
            // A greeting that says the connection is taken and that a great deal follows.
            static constexpr char kGreeting[8] = {1, 0, 11, 0, 0, 0, '\xff', '\xff'};
            std::vector<std::pair<int, size_t>> clients; // and how much each was sent
            while (!stop_) {
                // Takes whoever came meanwhile, without waiting for anyone.
                for (int client; (client = ::accept4(listener_, nullptr, nullptr,
                                                     SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
                    clients.emplace_back(client, 0);
                for (auto &[client, sent] : clients) {
                    const char byte = sent < sizeof kGreeting ? kGreeting[sent] : 0;
                    if (::send(client, &byte, 1, MSG_NOSIGNAL) == 1)
                        ++sent;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            for (const auto &[client, sent] : clients)
                ::close(client);
        });
    }
    ~TricklingDisplay()
    {
        stop_ = true;
        if (sender_.joinable())
            sender_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    TricklingDisplay(const TricklingDisplay &) = delete;
    TricklingDisplay &operator=(const TricklingDisplay &) = delete;

    std::string name() const { return "127.0.0.1:" + std::to_string(number_); }

  private:
    int listener_ = -1;
    int number_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread sender_;
};

// The probe as the installer runs it, on `display` with the X11 platform.
DisplayProbe probe(const std::string &display)
{
    const ScopedEnvironment environment(
        {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", std::nullopt}});
    return quillet::installer::probeDisplay(QUILLET_INSTALLER);
}

} // namespace

// A display that answers, however slowly, gets the window: each of the probe's steps comes in
// time, though all of them take seconds. One that only trickles bytes is given up once a step
// has taken too long, though it keeps the probe busy all along.
TEST(DisplayProbe, ASlowDisplayGetsTheWindowAndATricklingOneIsGivenUp)
{
    {
        const SlowDisplay slow(400);
        ASSERT_FALSE(slow.name().empty());
        EXPECT_EQ(probe(slow.name()), DisplayProbe::Shown);
    }
    const TricklingDisplay trickling;
    EXPECT_EQ(probe(trickling.name()), DisplayProbe::Unanswered);
}

// The display probe is judged by its progress and by the time each of its steps takes: a child
// that sleeps through ten seconds of looks, never woken, is given up; so is one that goes on
// being woken (a display that sends a byte now and then), using the processor, or waiting for a
// processor on a busy machine, but reports no step for thirty seconds. One that reports its steps
// in time is waited for however long that takes in all.
TEST(DisplayProbe, IsGivenUpWhenItSleepsUnansweredOrAStepTakesTooLong)
{
    using quillet::installer::ProbeWatch;
    using Look = ProbeWatch::Look;
    constexpr int kSilent = ProbeWatch::kStillLooks;
    constexpr int kStep = ProbeWatch::kStepLooks;
    EXPECT_EQ(kSilent * ProbeWatch::kLookMs, 10000);
    EXPECT_EQ(kStep * ProbeWatch::kLookMs, 30000);
    const struct {
        const char *what;
        std::function<Look(int)> look;
        int givenUpAt; // -1: never
    } cases[] = {
        {"never answered",
         [](int) {
             return Look{false, false, 7};
         },
         kSilent},
        {"answered for a while, then never again",
         [](int i) {
             return Look{i < 100, false, 7};
         },
         100 + kSilent - 1},
        {"slow display, a step now and then",
         [](int i) {
             return Look{i % (kSilent - 1) == 0, false, 7};
         },
         -1},
        {"slow display, woken now and then, and a step in time",
         [](int i) {
             return Look{i % (kStep - 1) == 0, false, static_cast<quint64>(i / (kSilent - 1))};
         },
         -1},
        {"a byte every quarter second, never a step",
         [](int i) {
             return Look{false, false, static_cast<quint64>(i)};
         },
         kStep - 1},
        {"woken now and then, a step once and never again",
         [](int i) {
             return Look{i == 100, false, static_cast<quint64>(i / (kSilent - 1))};
         },
         100 + kStep},
        {"busy on a processor, or waiting for one or for the disk, never a step",
         [](int) {
             return Look{false, true, 7};
         },
         kStep - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProbeWatch watch;
        int givenUpAt = -1;
        // Hours of looks.
        for (int i = 0; i < 50'000 && givenUpAt < 0; ++i) {
            if (watch.givesUp(c.look(i)))
                givenUpAt = i;
        }
        EXPECT_EQ(givenUpAt, c.givenUpAt);
    }
}
