// The close-request listener: a signal on the user's own named semaphore reaches the window once.
#include "shell/uCloseListener.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    ASSERT_TRUE(PostCloseEvent(name));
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

TEST(CloseListener, TheEventIsTheUsersOwn)
{
    EXPECT_EQ(CloseEventNameForUser(),
              std::string(kCloseEventName) + "_" + std::to_string(geteuid()));
    const std::string missing = uniqueName();
    EXPECT_FALSE(PostCloseEvent(missing)) << "posting makes no event";
    EXPECT_EQ(sem_open(("/" + missing).c_str(), 0), SEM_FAILED);
}

TEST(CloseListener, ASemaphoreThatOthersMadeOrMayOpenIsNeitherHeardNorPosted)
{
    struct Case {
        const char *what;
        mode_t mode;
        uid_t owner;
    };
    std::vector<Case> cases = {{"open to everyone", 0666, geteuid()},
                               {"open to the group", 0660, geteuid()}};
    if (geteuid() == 0)
        cases.push_back({"another user's", 0600, 65534});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = uniqueName();
        Unlink unlink{name};
        sem_t *s = sem_open(("/" + name).c_str(), O_CREAT, 0600, 0);
        ASSERT_NE(s, SEM_FAILED);
        const std::string file = "/dev/shm/sem." + name;
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        ASSERT_EQ(chown(file.c_str(), c.owner, static_cast<gid_t>(-1)), 0);

        Recorder window;
        TCloseListener listener(name);
        listener.Start(&window);
        EXPECT_FALSE(listener.IsWaiting());
        EXPECT_FALSE(PostCloseEvent(name));
        int value = -1;
        sem_getvalue(s, &value);
        EXPECT_EQ(value, 0) << "not posted";
        sem_post(s); // what the other user may do
        QTest::qWait(200);
        EXPECT_EQ(window.requests, 0);
        sem_close(s);
    }
}
