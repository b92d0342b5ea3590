// The close-request listener: a signal on the user's own named semaphore reaches the window once.
#include "shell_test_support.h"

#include "shell/uCloseListener.h"

#include <QCoreApplication>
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

bool waitFor(const Recorder &r, int count)
{
    return quillet::test::waitUntil([&] { return r.requests >= count; });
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
    {
        TCloseListener listener(name);
        listener.Start(&window);
        ASSERT_TRUE(listener.IsWaiting());
        EXPECT_FALSE(listener.Signalled());

        post(name);
        ASSERT_TRUE(waitFor(window, 1));
        EXPECT_TRUE(listener.Signalled());
        EXPECT_EQ(quillet::test::closeSignalsWaiting(name), 0)
            << "the request came from this signal";
        post(name);
    } // a listener still waiting would have taken the signal by the time it is stopped
    QCoreApplication::processEvents();
    EXPECT_EQ(window.requests, 1);
    EXPECT_EQ(quillet::test::closeSignalsWaiting(name), 1) << "the later signal was taken";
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
    post(name);
    ASSERT_TRUE(waitFor(window, 1));
    // The request came from the new signal: an old one would have left it waiting.
    EXPECT_EQ(quillet::test::closeSignalsWaiting(name), 0);
    EXPECT_EQ(window.requests, 1);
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
    ASSERT_TRUE(quillet::test::waitUntil([&] { return first.requests + second.requests >= 1; }));
    // The other client still waits: it takes the next signal. Had one signal ended both, the
    // next one would be left waiting.
    post(name);
    ASSERT_TRUE(quillet::test::waitUntil([&] { return first.requests + second.requests >= 2; }));
    EXPECT_EQ(first.requests, 1);
    EXPECT_EQ(second.requests, 1);
    EXPECT_EQ(quillet::test::closeSignalsWaiting(name), 0);
}

TEST(CloseListener, StopsPromptlyWithoutASignal)
{
    const std::string name = uniqueName();
    Unlink unlink{name};
    Recorder window;
    {
        TCloseListener listener(name);
        listener.Start(&window);
        // A chance to be waiting on the semaphore when stopped, which needs no signal: one
        // that waited for a signal would hang here.
        QTest::qWait(50);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window.requests, 0);
}

TEST(CloseListener, ASignalSentWhileTheProgramStartsIsKept)
{
    const std::string name = uniqueName();
    Unlink unlink{name};
    Recorder window;
    TCloseListener listener(name);
    post(name);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.requests, 0);
    EXPECT_EQ(quillet::test::closeSignalsWaiting(name), 1);
    listener.Start(&window);
    EXPECT_TRUE(waitFor(window, 1));
    EXPECT_EQ(quillet::test::closeSignalsWaiting(name), 0);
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
        {
            TCloseListener listener(name);
            listener.Start(&window);
            EXPECT_FALSE(listener.IsWaiting());
            EXPECT_FALSE(PostCloseEvent(name));
            int value = -1;
            sem_getvalue(s, &value);
            EXPECT_EQ(value, 0) << "not posted";
            sem_post(s); // what the other user may do
        } // a thread waiting on it would have taken the signal by the time it is stopped
        QCoreApplication::processEvents();
        EXPECT_EQ(window.requests, 0);
        int value = -1;
        sem_getvalue(s, &value);
        EXPECT_EQ(value, 1) << "not heard";
        sem_close(s);
    }
}
