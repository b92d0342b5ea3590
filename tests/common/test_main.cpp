// Shared main of every test executable: a QApplication on the offscreen platform, then GoogleTest.
#include "common/UiWait.h"
#include "platform/WindowSystem.h"
#include "resources/resources_init.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/futex.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace
{

// What a desktop session puts into a terminal's environment, and with it into every program
// started there: its name (Qt then loads the desktop's platform theme), input method,
// accessibility bridge and the GTK modules it loads, scale and fonts' resolution. Tests bring
// their own: the display's ratio is set on the display itself.
constexpr const char *kSessionVariables[] = {"XDG_CURRENT_DESKTOP",
                                             "XDG_SESSION_DESKTOP",
                                             "XDG_SESSION_TYPE",
                                             "DESKTOP_SESSION",
                                             "GNOME_DESKTOP_SESSION_ID",
                                             "KDE_FULL_SESSION",
                                             "KDE_SESSION_VERSION",
                                             "QT_QPA_PLATFORMTHEME",
                                             "QT_STYLE_OVERRIDE",
                                             "QT_IM_MODULE",
                                             "XMODIFIERS",
                                             "GTK_IM_MODULE",
                                             "GTK_MODULES",
                                             "QT_ACCESSIBILITY",
                                             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                                             "QT_SCALE_FACTOR",
                                             "QT_SCREEN_SCALE_FACTORS",
                                             "QT_AUTO_SCREEN_SCALE_FACTOR",
                                             "QT_ENABLE_HIGHDPI_SCALING",
                                             "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                             "QT_FONT_DPI",
                                             "QT_USE_PHYSICAL_DPI"};

// The display's Xft.dpi, as a desktop sets it on a high-DPI screen; 0 where it sets none.
int displayDpi(xcb_connection_t *connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> resources(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER,
                                                XCB_ATOM_STRING, 0, 16384),
                               nullptr),
        &std::free);
    if (!resources)
        return 0;
    const QByteArray text(static_cast<const char *>(xcb_get_property_value(resources.get())),
                          xcb_get_property_value_length(resources.get()));
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("Xft.dpi:"))
            return line.mid(8).trimmed().toInt();
    }
    return 0;
}

// The device pixel ratio the entry gives its windows: the display's Xft.dpi over 96 under X11
// (2 at 192, 1.25 at 120), 1 elsewhere.
qreal entryRatio(const QApplication &app)
{
    const auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    const int dpi = x11 && x11->connection() ? displayDpi(x11->connection()) : 0;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

// What Qt took from a desktop session, one line each; empty when nothing: a platform theme or a
// desktop's own dialog settings, a style, an input method other than Qt's own compose one, a
// device pixel ratio other than the entry's. An entry about a desktop's own behaviour
// (QUILLET_TEST_DESKTOP) takes that desktop's theme and style on purpose.
std::string takenFromASession(const QApplication &app)
{
    std::string taken;
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QByteArray loaded = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    const auto plugins = [&loaded](const QByteArray &kind) {
        QSet<QByteArray> files;
        for (const QByteArray &line : loaded.split('\n')) {
            if (const qsizetype at = line.indexOf("/" + kind + "/"); at >= 0)
                files.insert(line.mid(at + kind.size() + 2));
        }
        return files;
    };
    if (qEnvironmentVariable("QUILLET_TEST_DESKTOP").isEmpty()) {
        for (const QByteArray &theme : plugins("platformthemes"))
            taken += "  the platform theme " + theme.toStdString() + "\n";
        switch (QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout)) {
        case QDialogButtonBox::WinLayout:
            break;
        case QDialogButtonBox::KdeLayout:
            taken += "  KDE's dialog settings (its theme)\n";
            break;
        case QDialogButtonBox::GnomeLayout:
            taken += "  GNOME's dialog settings (its theme)\n";
            break;
        default:
            taken += "  a desktop's dialog settings (its theme)\n";
        }
        if (const QString style = QApplication::style()->name(); style != QLatin1String("fusion"))
            taken += "  the style " + style.toStdString() + " (without a desktop: fusion)\n";
    }
    for (const QByteArray &method : plugins("platforminputcontexts")) {
        if (method != "libcomposeplatforminputcontextplugin.so")
            taken += "  the input method " + method.toStdString() + "\n";
    }
    if (const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio(),
        expected = entryRatio(app);
        !qFuzzyCompare(ratio, expected))
        taken += "  a device pixel ratio of " + QString::number(ratio).toStdString() +
                 ", not the " + QString::number(expected).toStdString() +
                 " this entry gives (the display's Xft.dpi over 96 under X11, else 1)\n";
    return taken;
}

// Under X11, a window of the program that the server says is far larger than the screen is never
// handed on to Qt, which would paint all of it (fluxbox once said 65534 pixels each way of every
// window at a ratio of 2, and the program took the machine's memory): the test fails at once,
// naming the window, and the tests after it are skipped.
class OversizedWindows final : public QAbstractNativeEventFilter
{
  public:
    explicit OversizedWindows(xcb_connection_t *connection)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        screen_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_configure_notify_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY ||
            (event->width <= 2 * screen_.width() && event->height <= 2 * screen_.height()))
            return false;
        const QWindow *window = nullptr;
        for (const QWindow *top : QGuiApplication::topLevelWindows()) {
            if (top->handle() && static_cast<xcb_window_t>(top->winId()) == event->window)
                window = top;
        }
        if (!window)
            return false;
        if (!told_.contains(event->window)) {
            told_.insert(event->window);
            std::string name = window->metaObject()->className();
            for (const QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->windowHandle() == window)
                    name = widget->metaObject()->className();
            }
            ADD_FAILURE() << "The window of " << name << " \"" << window->title().toStdString()
                          << "\" was made " << event->width << "x" << event->height
                          << " pixels on a screen of " << screen_.width() << "x" << screen_.height()
                          << " (Qt holds it at " << window->width() << "x" << window->height()
                          << " at a device pixel ratio of " << window->devicePixelRatio()
                          << "): Qt is not told, and the tests after this one are skipped.";
        }
        seen = true;
        return true;
    }

    static inline bool seen = false; // a window was made far larger than the screen

  private:
    QSize screen_;
    QSet<xcb_window_t> told_;
};

// Once a window was made far larger than the screen, the tests after it are skipped: what they
// show would be as large. (GoogleTest puts its flags back after each test: set here, after it.)
class SkipAfterOversizedWindows final : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (OversizedWindows::seen)
            GTEST_FLAG_SET(fail_fast, true);
    }
};

// The program's threads, by id.
QStringList threads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Threads that a job object started, named "job <its class>" for the system, and those that
// QThread::create started otherwise, which the system names after the class.
std::map<QString, QString> jobThreads() // by thread id, the name
{
    std::map<QString, QString> running;
    for (const QString &task : threads()) {
        QFile file(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(file.readAll()).trimmed();
        if (name.startsWith(QLatin1String("job ")) || name == QLatin1String("QThread"))
            running[task] = name;
    }
    return running;
}

// What the system says of a thread of this program: its state and the call it is in.
struct TaskCall {
    char state = 0;         // 'R' runs or is ready to, 'S' sleeps...
    QList<QByteArray> call; // the call's number and arguments, then stack and code address
    QByteArray sleeps;      // how often it went to sleep so far
};

TaskCall taskCall(const QString &task)
{
    const auto read = [&task](const char *file) {
        QFile f(QStringLiteral("/proc/self/task/%1/%2").arg(task, QLatin1String(file)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TaskCall taken;
    // The state follows the command's name, which is in parentheses and may hold spaces.
    const QByteArray stat = read("stat");
    if (const qsizetype state = stat.lastIndexOf(')') + 2; state >= 2 && state < stat.size())
        taken.state = stat.at(state);
    taken.call = read("syscall").simplified().split(' ');
    for (const QByteArray &line : read("status").split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            taken.sleeps = line.mid(24).trimmed();
    }
    return taken;
}

// The thread sleeps in a futex wait of this program's own (a mutex, condition or semaphore not
// shared with other processes) without a time limit: only another thread of the program can
// wake it. The wait's address and how often it slept so far; nothing otherwise.
std::optional<std::string> waitWithoutLimit(const TaskCall &task)
{
    // futex(address, operation, value, time limit, ...)
    const QList<QByteArray> &call = task.call;
    if (task.state != 'S' || call.size() < 5 || call.at(0).toLong() != SYS_futex)
        return std::nullopt;
    bool ok = false;
    const unsigned long operation = call.at(2).toULong(&ok, 16);
    const int command = static_cast<int>(operation & FUTEX_CMD_MASK);
    if (!ok || !(operation & FUTEX_PRIVATE_FLAG) || call.at(4).toULong(nullptr, 16) != 0 ||
        (command != FUTEX_WAIT && command != FUTEX_WAIT_BITSET && command != FUTEX_LOCK_PI &&
         command != FUTEX_WAIT_REQUEUE_PI))
        return std::nullopt;
    return call.at(1).toStdString() + " after " + task.sleeps.toStdString() + " sleeps";
}

// The sanitizers' own thread, which watches the program's memory, sleeps between its looks in
// a call of the sanitizer runtime's; it takes or releases no lock of the program's.
bool sanitizersOwn(const TaskCall &task)
{
    const QList<QByteArray> &call = task.call;
    if (task.state != 'S' || call.size() < 9 ||
        (call.at(0).toLong() != SYS_nanosleep && call.at(0).toLong() != SYS_clock_nanosleep))
        return false;
    const quintptr code = call.last().toULongLong(nullptr, 16);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression runtime(QStringLiteral("/lib[a-z]*san\\.so"));
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.at(0).split('-');
        if (fields.size() >= 6 && range.size() == 2 &&
            range.at(0).toULongLong(nullptr, 16) <= code &&
            code < range.at(1).toULongLong(nullptr, 16))
            return runtime.match(QString::fromUtf8(fields.at(5))).hasMatch();
    }
    return false;
}

// Whether the job threads left can never end: each sleeps in a wait without a time limit that
// only another thread of the program could end, and every other thread but the main one and the
// sanitizers' does too, so none of them can end another's; and none woke while no event came to the
// main thread for a second of its event loop's turns. A thread that runs, waits for the system or
// another process, is merely not scheduled, or has a time limit is never counted.
class StuckJobThreads final : public QObject
{
  public:
    StuckJobThreads() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *) override
    {
        ++events_;
        return false;
    }

    // Asked once per turn of the main thread's event loop.
    bool noneCanEnd()
    {
        std::map<QString, std::string> waits;
        const QString main = QString::number(::getpid());
        for (const QString &task : threads()) {
            if (task == main || sanitizers_.contains(task))
                continue;
            const TaskCall call = taskCall(task);
            if (const std::optional<std::string> wait = waitWithoutLimit(call)) {
                waits[task] = *wait;
            } else if (sanitizersOwn(call)) {
                sanitizers_.insert(task);
            } else {
                return restart();
            }
        }
        if (waits.empty() || waits != waits_ || events_ != 0)
            return restart(std::move(waits));
        return since_.hasExpired(1000);
    }

    // Each thread's wait, for the failure.
    std::string waits() const
    {
        std::string list;
        for (const auto &[task, wait] : waits_)
            list += "  thread " + task.toStdString() + ": futex " + wait + "\n";
        return list;
    }

  private:
    bool restart(std::map<QString, std::string> waits = {})
    {
        waits_ = std::move(waits);
        events_ = 0;
        since_.start();
        return false;
    }

    std::map<QString, std::string> waits_;
    QSet<QString> sanitizers_; // the sanitizers' own thread, once seen
    int events_ = 0;
    QElapsedTimer since_;
};

// Where each job thread was first seen running: at the end of which test.
class JobThreadOrigins final : public ::testing::EmptyTestEventListener
{
  public:
    // Every thread is noted, named or not yet: a job thread takes its name once it runs.
    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        for (const QString &id : threads())
            origins_.try_emplace(id, std::string(test.test_suite_name()) + "." + test.name());
    }

    // The job threads still running, each with the test it was first seen after.
    std::string running() const
    {
        std::string list;
        for (const auto &[id, name] : jobThreads()) {
            const auto origin = origins_.find(id);
            list += "  " + name.toStdString() + " (thread " + id.toStdString() + "), " +
                    (origin != origins_.end() ? "running since " + origin->second
                                              : std::string("started after the last test")) +
                    "\n";
        }
        return list;
    }

  private:
    std::map<QString, std::string> origins_;
};

} // namespace

int main(int argc, char **argv)
{
    // Test traffic goes to the loopback stand-in only, never through a proxy.
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    for (const char *name : kSessionVariables)
        ::unsetenv(name);
    // An entry about a desktop's own behaviour names that desktop itself.
    if (const char *desktop = std::getenv("QUILLET_TEST_DESKTOP"))
        ::setenv("XDG_CURRENT_DESKTOP", desktop, 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // GTK, which Qt's GTK theme starts on GNOME, would start the accessibility bridge too, whose
    // start keeps 56 bytes to the end; Qt takes KDE's theme only from a session that says its
    // version.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    if (const char *desktop = std::getenv("QUILLET_TEST_DESKTOP");
        desktop && !std::strcmp(desktop, "KDE"))
        ::setenv("KDE_SESSION_VERSION", "5", 1);
    QApplication app(argc, argv);
    // Nothing of the session may reach the tests; each test program fails at once, naming what Qt
    // took from it, rather than by a symptom somewhere later.
    if (const std::string taken = takenFromASession(app); !taken.empty()) {
        std::fprintf(stderr, "Qt took a desktop session's settings for the tests:\n%s",
                     taken.c_str());
        return 1;
    }
    // Qt writes its own settings (a file dialog's last folder) under the folder it found for
    // them first, for the whole run: a folder of the run's own, removed as it ends, rather than
    // that of the test that happened to be first, removed long before.
    const QTemporaryDir qtSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
    // Installed before the window places: it sees the place Qt is told last.
    std::unique_ptr<OversizedWindows> oversized;
    if (const auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        x11 && x11->connection()) {
        oversized = std::make_unique<OversizedWindows>(x11->connection());
        app.installNativeEventFilter(oversized.get());
    }
    // As every program does: Qt kept told where the window manager puts each window.
    const quillet::platform::WindowPlaces windowPlaces(app);
    quillet_resources_init();
    ::testing::InitGoogleTest(&argc, argv);
    auto *origins = new JobThreadOrigins; // GoogleTest owns the listeners
    ::testing::UnitTest::GetInstance()->listeners().Append(origins);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipAfterOversizedWindows);
    const int failed = RUN_ALL_TESTS();
    // A job thread frees itself on a queued event once its thread has ended, which can come
    // after the last test returned: wait for those threads to end, then let the events run
    // before the leak check at exit. One that can no longer end fails at once.
    StuckJobThreads stuck;
    bool stuckForGood = false;
    const bool ended = quillet::test::waitUntil([&] {
        if (jobThreads().empty())
            return true;
        stuckForGood = stuck.noneCanEnd();
        return stuckForGood;
    });
    if (!ended || stuckForGood) {
        if (stuckForGood)
            std::fprintf(stderr,
                         "Job threads can never end: they and every other thread of the program "
                         "sleep on a mutex or condition without a time limit, unwoken while no "
                         "event came to the main thread for a second:\n%s%s",
                         origins->running().c_str(), stuck.waits().c_str());
        else
            std::fprintf(stderr,
                         "Job threads were still running %d s after the last test ended:\n%s",
                         quillet::test::kEventWaitMs / 1000, origins->running().c_str());
        return 1;
    }
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return failed;
}
