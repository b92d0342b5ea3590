// The close-request listener: a signal on the named semaphore reaches the window once.
#include "shell/uCloseListener.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <string>
#include <unistd.h>

namespace
{

class Recorder : public QObject
{
  public:
    int requests = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == kCloseRequestEvent) {
            ++requests;
            return true;
        }
        return QObject::event(e);
    }
};

// A name of this test run alone, so running clients are not disturbed.
std::string uniqueName()
{
    static int n = 0;
    return "quillet_test_closeevent_" + std::to_string(getpid()) + "_" + std::to_string(++n);
}

void post(const std::string &name)
{
    sem_t *s = sem_open(("/" + name).c_str(), 0);
    ASSERT_NE(s, SEM_FAILED);
    sem_post(s);
    sem_close(s);
}

bool waitFor(const Recorder &r, int count, int ms)
{
    QDeadlineTimer deadline(ms);
    while (r.requests < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return r.requests >= count;
}

struct Unlink {
    std::string name;
    ~Unlink() { sem_unlink(("/" + name).c_str()); }
};

} // namespace

TEST(CloseListener, ASignalReachesTheWindowOnceAndLaterSignalsAreNotObserved)
{
    const std::string name = uniqueName();
    Unlink unlink{name};
    Recorder window;
    TCloseListener listener(name);
    listener.Start(&window);
    ASSERT_TRUE(listener.IsWaiting());
    QTest::qWait(150);
    EXPECT_EQ(window.requests, 0);

    post(name);
    ASSERT_TRUE(waitFor(window, 1, 2000));
    EXPECT_TRUE(listener.Signalled());
    post(name);
    QTest::qWait(300);
    EXPECT_EQ(window.requests, 1);
}

TEST(CloseListener, ASignalLeftFromAnEarlierRunIsDropped)
{
    const std::string name = uniqueName();
    Unlink unlink{name};
    sem_t *s = sem_open(("/" + name).c_str(), O_CREAT, 0600, 0);
    ASSERT_NE(s, SEM_FAILED);
    sem_post(s);
    sem_post(s);
    sem_close(s);

    Recorder window;
    TCloseListener listener(name);
    listener.Start(&window);
    QTest::qWait(300);
    EXPECT_EQ(window.requests, 0);
    post(name);
    EXPECT_TRUE(waitFor(window, 1, 2000));
}

TEST(CloseListener, OneSignalEndsOnlyOneOfTwoClients)
{
    const std::string name = uniqueName();
    Unlink unlink{name};
    Recorder first, second;
    TCloseListener a(name);
    a.Start(&first);
    TCloseListener b(name);
    b.Start(&second);
    post(name);
    QDeadlineTimer deadline(2000);
    while (first.requests + second.requests < 1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(300);
    EXPECT_EQ(first.requests + second.requests, 1);
}

TEST(CloseListener, StopsPromptlyWithoutASignal)
{
    const std::string name = uniqueName();
    Unlink unlink{name};
    Recorder window;
    QDeadlineTimer deadline(1000);
    {
        TCloseListener listener(name);
        listener.Start(&window);
        QTest::qWait(50);
    }
    EXPECT_FALSE(deadline.hasExpired());
    EXPECT_EQ(window.requests, 0);
}

TEST(CloseListener, ASignalSentWhileTheProgramStartsIsKept)
{
    const std::string name = uniqueName();
    Unlink unlink{name};
    Recorder window;
    TCloseListener listener(name);
    post(name);
    QTest::qWait(150);
    EXPECT_EQ(window.requests, 0);
    listener.Start(&window);
    EXPECT_TRUE(waitFor(window, 1, 2000));
}

TEST(CloseListener, ANameThatCannotBeUsedLeavesNothingWaiting)
{
    Recorder window;
    TCloseListener listener("no/slashes/allowed");
    listener.Start(&window);
    EXPECT_FALSE(listener.IsWaiting());
}
