// Shared main of every test executable: a QApplication on the offscreen platform, then GoogleTest.
#include "common/UiWait.h"
#include "platform/WindowSystem.h"
#include "resources/resources_init.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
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

// What of the session is still in the environment, as NAME=value lines; empty when nothing is.
// An entry about a desktop's own behaviour names that desktop (QUILLET_TEST_DESKTOP): that name is
// the entry's own.
std::string sessionLeft()
{
    std::string left;
    const char *ownDesktop = std::getenv("QUILLET_TEST_DESKTOP");
    for (const char *name : kSessionVariables) {
        const char *value = std::getenv(name);
        if (!value || (ownDesktop && std::strcmp(name, "XDG_CURRENT_DESKTOP") == 0 &&
                       std::strcmp(value, ownDesktop) == 0))
            continue;
        left += std::string("  ") + name + "=" + value + "\n";
    }
    return left;
}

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

// Threads that a job object started, named "job <its class>" for the system, and those that
// QThread::create started otherwise, which the system names after the class.
std::map<QString, QString> jobThreads() // by thread id, the name
{
    std::map<QString, QString> running;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/comm")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(file.readAll()).trimmed();
        if (name.startsWith(QLatin1String("job ")) || name == QLatin1String("QThread"))
            running[task] = name;
    }
    return running;
}

// Where each job thread was first seen running: after which test.
class JobThreadOrigins final : public ::testing::EmptyTestEventListener
{
  public:
    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        for (const auto &[id, name] : jobThreads())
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
    // Nothing of the session may reach the tests; each test program fails at once, naming what
    // came through, rather than by a symptom somewhere later.
    if (const std::string left = sessionLeft(); !left.empty()) {
        std::fprintf(stderr, "The desktop session's environment reached the tests:\n%s",
                     left.c_str());
        return 1;
    }
    // GTK, which Qt's GTK theme starts on GNOME, would start the accessibility bridge too, whose
    // start keeps 56 bytes to the end; Qt takes KDE's theme only from a session that says its
    // version.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    if (const char *desktop = std::getenv("QUILLET_TEST_DESKTOP");
        desktop && !std::strcmp(desktop, "KDE"))
        ::setenv("KDE_SESSION_VERSION", "5", 1);
    QApplication app(argc, argv);
    if (const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio(),
        expected = entryRatio(app);
        !qFuzzyCompare(ratio, expected)) {
        std::fprintf(stderr,
                     "The screen's device pixel ratio is %g, not the %g this entry gives (the "
                     "display's Xft.dpi over 96 under X11, else 1).\n",
                     ratio, expected);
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
    // before the leak check at exit.
    if (!quillet::test::waitUntil([] { return jobThreads().empty(); })) {
        std::fprintf(stderr, "Job threads were still running %d s after the last test ended:\n%s",
                     quillet::test::kEventWaitMs / 1000, origins->running().c_str());
        return 1;
    }
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return failed;
}
