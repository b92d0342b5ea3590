// Job threads: completion on the user-interface thread, waits that always end, self-freeing.
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "core/Ulog.h"
#include "core/uThreadBaseP.h"
#include "core/ufmBaseP.h"
#include "core/uformBase.h"
#include "core/ufrmShowInfo.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <stdexcept>

namespace
{

// A job whose work is a closure; it reports when it has been freed.
class FnJob : public TThreadBaseP
{
  public:
    explicit FnJob(std::function<void(FnJob &)> work, std::atomic<bool> *freed = nullptr)
        : work_(std::move(work)), freed_(freed)
    {
    }
    ~FnJob() override
    {
        if (freed_)
            *freed_ = true;
    }
    std::function<void()> afterDone; // runs on the job thread after FireDone

  protected:
    void Execute() override
    {
        work_(*this);
        FireDone();
        if (afterDone)
            afterDone();
    }

  private:
    std::function<void(FnJob &)> work_;
    std::atomic<bool> *freed_;
};

// Counts how often a widget is shown.
class ShowCounter : public QObject
{
  public:
    int shows = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

using quillet::test::kEventWaitMs;
using quillet::test::waitUntil;

// Closes a wait dialog still open after minutes, so a broken wait fails instead of hanging.
void watchdog(QWidget *owner, TfrmShowInfo *&waitForm, bool &fired)
{
    QTimer::singleShot(kEventWaitMs, owner, [&waitForm, &fired] {
        if (waitForm) {
            fired = true;
            waitForm->close();
        }
    });
}

} // namespace

TEST(JobThread, DeliversCompletionOnTheUiThreadWithTheJobsValuesAndFreesItself)
{
    std::atomic<bool> freed{false};
    int param = 7;
    auto *job = new FnJob(
        [](FnJob &j) {
            j.Success = 1;
            j.Result = -905;
        },
        &freed);
    job->Command = 12;
    job->Param = &param;
    QThread *doneThread = nullptr;
    int gotCommand = 0, gotSuccess = 0, gotResult = 0, senderCommand = 0;
    void *gotParam = nullptr;
    job->OnDone = [&](TThreadBaseP *sender, int command, int success, int result, void *p) {
        doneThread = QThread::currentThread();
        senderCommand = sender->Command; // Sender is alive during the call
        gotCommand = command;
        gotSuccess = success;
        gotResult = result;
        gotParam = p;
    };
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return freed.load(); }));
    EXPECT_EQ(doneThread, qApp->thread());
    EXPECT_EQ(gotCommand, 12);
    EXPECT_EQ(senderCommand, 12);
    EXPECT_EQ(gotSuccess, 1);
    EXPECT_EQ(gotResult, -905);
    EXPECT_EQ(gotParam, &param);
    EXPECT_EQ(param, 7); // the caller's record is never freed or touched
}

TEST(JobThread, FreesItselfWithoutACompletionHandler)
{
    std::atomic<bool> freed{false};
    (new FnJob([](FnJob &j) { j.Success = 1; }, &freed))->Start();
    EXPECT_TRUE(waitUntil([&] { return freed.load(); }));
}

// The system shows which job a thread runs, so one left running can be named.
TEST(JobThread, TheSystemNamesTheThreadAfterItsJob)
{
    std::atomic<bool> freed{false};
    QByteArray name;
    (new FnJob(
         [&](FnJob &) {
             QFile comm(QStringLiteral("/proc/thread-self/comm"));
             if (comm.open(QIODevice::ReadOnly))
                 name = comm.readAll().trimmed();
         },
         &freed))
        ->Start();
    ASSERT_TRUE(waitUntil([&] { return freed.load(); }));
    EXPECT_EQ(name, "job FnJob");
}

TEST(JobThread, SenderOutlivesANestedEventLoopInTheHandler)
{
    // A handler that shows a message box runs a nested loop, in which the thread's end is seen.
    // The thread ends only once the handler runs, so its end arrives inside the nested loop.
    std::atomic<bool> freed{false};
    QSemaphore handlerStarted;
    QThread *jobThread = nullptr;
    auto *job = new FnJob(
        [&](FnJob &j) {
            jobThread = QThread::currentThread();
            j.Success = 1;
        },
        &freed);
    job->afterDone = [&] { handlerStarted.tryAcquire(1, kEventWaitMs); };
    job->Command = 3;
    bool freedDuringHandler = true;
    int commandAfterLoop = 0;
    job->OnDone = [&](TThreadBaseP *sender, int, int, int, void *) {
        handlerStarted.release();
        // The thread's end, queued as the thread ended, is handled in the nested loop before a
        // call queued after it.
        EXPECT_TRUE(jobThread->wait(QDeadlineTimer(kEventWaitMs)));
        QEventLoop loop;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
        freedDuringHandler = freed.load();
        commandAfterLoop = sender->Command;
    };
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return freed.load(); }));
    EXPECT_FALSE(freedDuringHandler);
    EXPECT_EQ(commandAfterLoop, 3);
}

class JobThreadLog : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(LogFolderPath()));
        PrintLog = 1;
    }
    QByteArray log()
    {
        QFile f(LogFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(JobThreadLog, AJobThatThrowsStillEndsTheWaitWithFailureAndIsLogged)
{
    TBaseForm form(nullptr, 400, 300);
    form.ThreadOk = 1;
    std::atomic<bool> freed{false};
    auto *job = new FnJob(
        [](FnJob &j) {
            j.Success = 1;
            throw std::runtime_error("lost connection");
        },
        &freed);
    bool watchdogFired = false;
    watchdog(&form, form.WaitForm, watchdogFired);
    EXPECT_EQ(form.RunJob(job, QStringLiteral("正在加载，请稍候......")), 0);
    EXPECT_FALSE(watchdogFired);
    EXPECT_EQ(form.ThreadOk, 0);
    EXPECT_EQ(form.WaitForm, nullptr);
    EXPECT_TRUE(waitUntil([&] { return freed.load(); }));
    EXPECT_TRUE(log().contains("Except:lost connection"));
}

TEST(JobThread, AJobThatEndsBeforeTheWaitStartsEndsTheWaitAtOnce)
{
    // Given a job that has finished and whose completion waits in the event queue
    TBaseForm form(nullptr, 400, 300);
    QSemaphore fired;
    auto *job = new FnJob([](FnJob &j) { j.Success = 1; });
    job->afterDone = [&] { fired.release(); };
    job->OnDone = form.ThreadDoneHandler();
    auto *wait = new TfrmShowInfo(&form);
    form.WaitForm = wait;
    job->Start();
    ASSERT_TRUE(fired.tryAcquire(1, kEventWaitMs));
    bool watchdogFired = false;
    watchdog(&form, form.WaitForm, watchdogFired);
    // When the wait starts, its loop delivers the completion, which closes the dialog
    wait->ShowWait(QStringLiteral("正在删除部门，请稍候......"));
    EXPECT_FALSE(watchdogFired);
    EXPECT_EQ(form.ThreadOk, 1);
    delete wait;
    form.WaitForm = nullptr;
}

TEST(JobThread, ACompletionDeliveredBeforeShowWaitMakesItReturnWithoutShowing)
{
    TfmBaseP page(nullptr);
    std::atomic<bool> freed{false};
    auto *job = new FnJob([](FnJob &j) { j.Success = 1; }, &freed);
    job->OnDone = page.ThreadDoneHandler();
    auto *wait = new TfrmShowInfo(&page);
    ShowCounter shows;
    wait->installEventFilter(&shows);
    page.WaitForm = wait;
    job->Start();
    ASSERT_TRUE(waitUntil([&] { return freed.load(); })); // completion delivered, dialog closed
    EXPECT_TRUE(wait->Finished());
    wait->ShowWait(QStringLiteral("正在加载，请稍候......"));
    EXPECT_EQ(shows.shows, 0);
    EXPECT_EQ(page.ThreadOk, 1);
    delete wait;
    page.WaitForm = nullptr;
}

TEST(JobThread, TheWaitShowsUntilTheJobEndsAndCannotBeCancelledByTheUser)
{
    TfmBaseP page(nullptr);
    QSemaphore release;
    bool timedOut = false;
    auto *job = new FnJob([&](FnJob &j) {
        timedOut = !release.tryAcquire(1, kEventWaitMs);
        j.Success = 1;
    });
    bool visibleDuringJob = false, visibleAfterEscape = false, visibleAfterWindowClose = false;
    quillet::test::whenModal<TfrmShowInfo>([&](TfrmShowInfo *) {
        ASSERT_NE(page.WaitForm, nullptr);
        visibleDuringJob = page.WaitForm->isVisible();
        QTest::keyClick(page.WaitForm, Qt::Key_Escape);
        visibleAfterEscape = page.WaitForm->isVisible();
        QCloseEvent windowSystemClose;
        QApplication::sendEvent(page.WaitForm, &windowSystemClose);
        visibleAfterWindowClose = page.WaitForm->isVisible();
        release.release();
    });
    EXPECT_EQ(page.RunJob(job, QStringLiteral("正在提交，请稍候......")), 1);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(visibleDuringJob);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_TRUE(visibleAfterWindowClose);
    EXPECT_EQ(page.WaitForm, nullptr);
}

TEST(JobThread, ACompletionForAClosedDialogIsDropped)
{
    auto *form = new TBaseForm(nullptr, 400, 300);
    TThreadDoneEvent handler = form->ThreadDoneHandler();
    delete form;
    handler(nullptr, 0, 1, 0, nullptr); // must not touch the freed dialog
}

TEST(JobThread, ACompletionWithNoWaitOnlySetsThreadOk)
{
    TBaseForm form(nullptr, 400, 300);
    form.OnThreadDone(nullptr, 0, -2318, 0, nullptr); // a join result code travels in Success
    EXPECT_EQ(form.ThreadOk, -2318);
}
