// Shared main of every test executable: a QApplication on the offscreen platform, then GoogleTest.
#include "common/UiWait.h"
#include "platform/WindowSystem.h"
#include "resources/resources_init.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{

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

// What a desktop session puts into a terminal's environment, and with it into every program
// started there: its name (Qt then loads the desktop's platform theme), input method, scale and
// fonts' resolution. Tests bring their own: the display's ratio is set on the display itself.
constexpr const char *kDesktopVariables[] = {"XDG_CURRENT_DESKTOP",
                                             "XDG_SESSION_DESKTOP",
                                             "DESKTOP_SESSION",
                                             "GNOME_DESKTOP_SESSION_ID",
                                             "KDE_FULL_SESSION",
                                             "KDE_SESSION_VERSION",
                                             "QT_QPA_PLATFORMTHEME",
                                             "QT_STYLE_OVERRIDE",
                                             "QT_IM_MODULE",
                                             "XMODIFIERS",
                                             "GTK_IM_MODULE",
                                             "QT_SCALE_FACTOR",
                                             "QT_SCREEN_SCALE_FACTORS",
                                             "QT_AUTO_SCREEN_SCALE_FACTOR",
                                             "QT_ENABLE_HIGHDPI_SCALING",
                                             "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                             "QT_FONT_DPI",
                                             "QT_USE_PHYSICAL_DPI"};

} // namespace

int main(int argc, char **argv)
{
    // Test traffic goes to the loopback stand-in only, never through a proxy.
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    for (const char *name : kDesktopVariables)
        ::unsetenv(name);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Qt writes its own settings (a file dialog's last folder) under the folder it found for
    // them first, for the whole run: a folder of the run's own, removed as it ends, rather than
    // that of the test that happened to be first, removed long before.
    const QTemporaryDir qtSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings.path());
    // As every program does: Qt kept told where the window manager puts each window.
    const quillet::platform::WindowPlaces windowPlaces(app);
    quillet_resources_init();
    ::testing::InitGoogleTest(&argc, argv);
    auto *origins = new JobThreadOrigins; // GoogleTest owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(origins);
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
