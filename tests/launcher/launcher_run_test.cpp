#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "common/WithoutADisplay.h"
#include "launcher/uLauncherApp.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

using quillet::test::modeOf;
using quillet::test::readFile;
using quillet::test::waitUntil;
using quillet::test::writeFile;

namespace
{

constexpr uid_t kOrdinaryUser = 65534; // "nobody", for runs started by root

QByteArray defaultConfig()
{
    return readFile(
        QDir::cleanPath(quillet::test::fixturePath("../../resources/defaults/config.ini")));
}

// Records the launcher's messages instead of showing them.
class RecordedMessages
{
  public:
    RecordedMessages()
    {
        quillet::launcher::setMessageHook(
            [this](QWidget *, const QString &text, const QString &caption) {
                shown.emplace_back(text, caption);
            });
    }
    ~RecordedMessages() { quillet::launcher::setMessageHook({}); }
    RecordedMessages(const RecordedMessages &) = delete;
    RecordedMessages &operator=(const RecordedMessages &) = delete;

    std::vector<std::pair<QString, QString>> shown;
};

// The processes running now, by id, with their arguments.
std::map<QString, QStringList> runningProcesses()
{
    std::map<QString, QStringList> running;
    for (const QString &id : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        id.toInt(&number);
        if (!number)
            continue;
        QFile cmdline("/proc/" + id + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QStringList arguments;
        for (const QByteArray &argument : cmdline.readAll().split('\0'))
            arguments << QString::fromLocal8Bit(argument);
        running[id] = arguments;
    }
    return running;
}

// Whether the shell the launcher leaves behind to remove `folder` has looked at the installer
// and found it running: it then sleeps before it looks again.
bool cleanerHasLooked(const QString &folder)
{
    const auto running = runningProcesses();
    for (const auto &[shell, arguments] : running) {
        if (arguments.size() < 6 || arguments[3] != "quillet_org_setup" || arguments[5] != folder)
            continue;
        for (const auto &process : running) {
            // "id (name) state parent ...": a sleep whose parent is the shell.
            const QByteArray stat = readFile("/proc/" + process.first + "/stat");
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (stat.contains(" (sleep) ") && fields.size() > 1 && fields[1] == shell.toLatin1())
                return true;
        }
    }
    return false;
}

class LauncherRunTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        markers = env().root() + "/markers";
        ASSERT_TRUE(QDir().mkpath(markers));
        ::setenv("QUILLET_STUB_MARKERS", QFile::encodeName(markers).constData(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("QUILLET_STUB_MARKERS");
        QuilletTest::TearDown();
    }

    QString dataDir() { return env().dataHome() + "/quilletData/vivedirov/"; }
    QStringList installerFolders()
    {
        return QDir(env().temp()).entryList({"quillet_org_setup_*"}, QDir::Dirs | QDir::Hidden);
    }

    // Runs the launcher program (with the stub installer) as an ordinary user and returns its
    // exit code; the launcher refuses root, so a test run by root hands the private folders to
    // "nobody" and drops to that user.
    int runProgram()
    {
        const QString launcher = QCoreApplication::applicationDirPath() + "/quillet_org_setup_stub";
        QString program = launcher;
        QStringList arguments;
        if (::geteuid() == 0) {
            if (QProcess::execute("chown", {"-R", "65534:65534", env().root()}) != 0)
                ADD_FAILURE() << "cannot hand the private folder to nobody";
            program = "setpriv";
            arguments = {"--reuid=" + QString::number(kOrdinaryUser),
                         "--regid=" + QString::number(kOrdinaryUser), "--clear-groups", launcher};
        }
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(quillet::test::kEventWaitMs)) {
            p.kill();
            ADD_FAILURE() << "the launcher did not end"
                          << (p.waitForFinished(quillet::test::kEventWaitMs) ? ""
                                                                             : ", nor once killed")
                          << ": " << p.readAllStandardError().toStdString();
            return -1;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ADD_FAILURE() << p.readAllStandardError().toStdString();
        return p.exitCode();
    }

    QString markers;
};

} // namespace

TEST_F(LauncherRunTest, WritesTheConfigurationStartsTheInstallerAndEndsFirst)
{
    if (::geteuid() == 0 && QProcess::execute("setpriv", {"--reuid=65534", "--regid=65534",
                                                          "--clear-groups", "true"}) != 0)
        GTEST_SKIP() << "running as root and cannot switch to an ordinary user here";

    // Given an empty home, with no data folder yet.
    ASSERT_EQ(runProgram(), 0);

    // The default configuration, byte for byte: CR LF, code page 936, no final line break.
    const QByteArray config = readFile(dataDir() + "config.ini");
    EXPECT_EQ(config, defaultConfig());
    EXPECT_TRUE(config.startsWith("[SERVER]\r\nURL="));
    EXPECT_TRUE(config.endsWith("[IMPORTSTYLE]\r\nCOLUMN_1=102\r\nCOLUMN_2=101\r\nCOLUMN_3=103\r\n"
                                "COLUMN_4=104\r\nCOLUMN_5=104\r\nCOLUMN_6=104\r\nCOLUMN_7=131\r\n"
                                "COLUMN_8=132\r\nCOLUMN_9=181\r\nCOLUMN_10=182\r\nCOLUMN_11=179\r\n"
                                "COLUMN_12=179\r\nCOLUMN_13=133\r\nCOLUMN_14=135"));
    EXPECT_EQ(config.count('\n'), config.count("\r\n"));
    EXPECT_EQ(modeOf(dataDir() + "config.ini"), 0600u);
    EXPECT_EQ(modeOf(env().dataHome() + "/quilletData"), 0700u);
    EXPECT_EQ(modeOf(dataDir()), 0700u);
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});

    // The installer was started by its path from a private folder, and the launcher did not
    // wait for it: the installer is still waiting to be released.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(markers + "/started"); }));
    EXPECT_FALSE(QFile::exists(markers + "/finished"));
    const QString installer = QString::fromLocal8Bit(readFile(markers + "/started"));
    const QStringList folders = installerFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(installer, env().temp() + "/" + folders[0] + "/quillet_org.exe");
    EXPECT_EQ(modeOf(env().temp() + "/" + folders[0]), 0700u);
    EXPECT_EQ(modeOf(installer), 0700u);
    // It unpacks and runs in that folder, not in a name of the shared temporary folder.
    EXPECT_EQ(readFile(markers + "/tmpdir").toStdString(),
              QFile::encodeName(QFileInfo(installer).path()).toStdString());
    EXPECT_EQ(readFile(markers + "/workdir").trimmed().toStdString(),
              QFile::encodeName(QFileInfo(installer).canonicalPath()).toStdString());
    EXPECT_EQ(readFile(installer),
              readFile(quillet::test::fixturePath("launcher/stub_installer.sh")));
    writeFile(markers + "/release", "");
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(markers + "/finished"); }));

    // A second run overwrites a configuration the user changed, and writes the installer anew,
    // into a folder of its own.
    writeFile(dataDir() + "config.ini", "[SERVER]\r\nURL=http://changed.example/qu/\r\n");
    QFile::remove(markers + "/started");
    ASSERT_EQ(runProgram(), 0);
    EXPECT_EQ(readFile(dataDir() + "config.ini"), defaultConfig());
    EXPECT_EQ(modeOf(dataDir() + "config.ini"), 0600u);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(markers + "/started"); }));
    const QString second = QString::fromLocal8Bit(readFile(markers + "/started"));
    EXPECT_TRUE(second.startsWith(env().temp() + "/quillet_org_setup_")) << second.toStdString();
    EXPECT_NE(QFileInfo(second).path(), QFileInfo(installer).path());
}

// Once the installer has ended, however it ended, the launcher's private folder is gone with the
// installer in it; nothing else in the temporary folder is touched. The launcher still ends
// first.
TEST_F(LauncherRunTest, ThePrivateFolderGoesOnceTheInstallerHasEnded)
{
    if (::geteuid() == 0 && QProcess::execute("setpriv", {"--reuid=65534", "--regid=65534",
                                                          "--clear-groups", "true"}) != 0)
        GTEST_SKIP() << "running as root and cannot switch to an ordinary user here";
    const QString neighbour = env().temp() + "/quillet_org_setup_neighbour";
    ASSERT_TRUE(QDir().mkpath(neighbour));
    writeFile(neighbour + "/kept", "another run's");
    writeFile(env().temp() + "/kept", "someone's file");
    const struct {
        const char *what;
        QByteArray ending; // what the stub installer does when released
        bool finishes;
    } cases[] = {
        {"installed", "", true},
        {"failed", "fail", false},
        {"crashed", "crash", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &marker : QStringList{"/started", "/release", "/finished"})
            QFile::remove(markers + marker);
        ASSERT_EQ(runProgram(), 0);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(markers + "/started"); }));
        const QString folder =
            QFileInfo(QString::fromLocal8Bit(readFile(markers + "/started"))).path();
        // The installer runs from it until it ends: the shell left behind has found it running
        // and waits to look again.
        bool looked = false; // its sleep is seen only between two looks
        EXPECT_TRUE(waitUntil([&] { return looked = looked || cleanerHasLooked(folder); }));
        EXPECT_TRUE(QFileInfo(folder + "/quillet_org.exe").isFile());

        writeFile(markers + "/release", c.ending);
        EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(folder); }));
        EXPECT_EQ(QFile::exists(markers + "/finished"), c.finishes);
        EXPECT_EQ(readFile(neighbour + "/kept"), "another run's");
        EXPECT_EQ(readFile(env().temp() + "/kept"), "someone's file");
        EXPECT_EQ(installerFolders(), QStringList{"quillet_org_setup_neighbour"});
    }
}

TEST_F(LauncherRunTest, RefusesToRunAsRootAndWritesNothing)
{
    RecordedMessages messages;
    EXPECT_EQ(quillet::launcher::runLauncher(0), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].second, "应用程序初始化失败");
    EXPECT_TRUE(messages.shown[0].first.contains("root"));
    EXPECT_FALSE(QFileInfo::exists(env().dataHome() + "/quilletData"));
    EXPECT_TRUE(installerFolders().isEmpty());
}

// Run as whoever runs the tests: root too, who is told of the display first, as the refusal of
// root needs a window.
TEST_F(LauncherRunTest, WithoutADisplaySaysInOneLineThatItNeedsADesktopSessionAndWritesNothing)
{
    quillet::test::expectEachEndsForWantOfADisplay(
        QCoreApplication::applicationDirPath() + "/quillet_org_setup_stub", "quillet_org_setup", "",
        env().root() + "/runtime");
    EXPECT_FALSE(QFileInfo::exists(env().dataHome() + "/quilletData"));
    EXPECT_TRUE(installerFolders().isEmpty());
}

// The launcher's one message box has a Qt button: it reads in Chinese like the message.
TEST_F(LauncherRunTest, QtsOwnTextsAreChineseOnceTheLauncherStarts)
{
    RecordedMessages messages;
    quillet::launcher::runLauncher(0);
    EXPECT_EQ(QLocale().name(), "zh_CN");
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");
}

// After an error the user is told what failed and the launcher ends (its frameless window could
// not be closed otherwise); the steps after the failed one are not run.
TEST_F(LauncherRunTest, AFailedStepIsReportedAndEndsTheLauncher)
{
    writeFile(env().root() + "/plain-file", "not a folder");
    writeFile(markers + "/release", ""); // a started stub installer ends at once
    const QString blocked = env().root() + "/plain-file";
    const struct {
        const char *variable;
        QString value;
        std::function<void()> prepare;
        QString messageStart;
        bool installerStarted;
    } cases[] = {
        // No temporary folder: nothing may go to "/" instead.
        {"TMPDIR", blocked + "/tmp", {}, "无法写入安装程序：", false},
        {"XDG_DATA_HOME", blocked + "/share", {}, "无法创建文件夹“", true},
        // config.ini cannot replace a folder of that name.
        {"XDG_DATA_HOME", env().dataHome(),
         [&] { ASSERT_TRUE(QDir().mkpath(dataDir() + "config.ini/kept")); },
         "无法创建文件“" + dataDir() + "config.ini”：", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        if (c.prepare)
            c.prepare();
        const QByteArray saved = qgetenv(c.variable);
        ::setenv(c.variable, QFile::encodeName(c.value).constData(), 1);
        RecordedMessages messages;
        const auto inRoot = [] { return QDir("/").entryList({"quillet_org_setup_*"}).size(); };
        const auto inRootBefore = inRoot();

        EXPECT_EQ(quillet::launcher::runLauncher(::geteuid() == 0 ? kOrdinaryUser : ::geteuid()),
                  1);
        ::setenv(c.variable, saved.constData(), 1);

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].first.startsWith(c.messageStart))
            << messages.shown[0].first.toStdString();
        EXPECT_EQ(messages.shown[0].second, "应用程序初始化失败");
        EXPECT_FALSE(QFileInfo(dataDir() + "config.ini").isFile());
        if (c.installerStarted)
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(markers + "/finished"); }));
        else
            EXPECT_TRUE(installerFolders().isEmpty());
        EXPECT_EQ(inRoot(), inRootBefore);
        QFile::remove(markers + "/finished");
    }
}

// An installer that could not be started (on a TMPDIR mounted noexec, say) stays where the message
// says, so the user can start it by hand; the configuration is still written.
TEST_F(LauncherRunTest, AnInstallerThatCannotStartIsKeptWhereTheMessageSays)
{
    // The system refuses to start a program with an environment string longer than 128 KiB.
    ::setenv("QUILLET_TOO_LONG_FOR_EXEC", QByteArray(200 * 1024, 'x').constData(), 1);
    RecordedMessages messages;
    const int code = quillet::launcher::runLauncher(::geteuid() == 0 ? kOrdinaryUser : ::geteuid());
    ::unsetenv("QUILLET_TOO_LONG_FOR_EXEC");

    EXPECT_EQ(code, 0);
    const QStringList folders = installerFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString installer = env().temp() + "/" + folders[0] + "/quillet_org.exe";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "无法启动安装程序“" + installer + "”");
    EXPECT_EQ(messages.shown[0].second, "应用程序初始化失败");
    EXPECT_EQ(readFile(installer),
              readFile(quillet::test::fixturePath("launcher/stub_installer.sh")));
    EXPECT_EQ(modeOf(installer), 0700u);
    EXPECT_FALSE(QFile::exists(markers + "/started"));
    EXPECT_EQ(readFile(dataDir() + "config.ini"), defaultConfig());
}
