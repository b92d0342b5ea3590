// The installer the launcher's archive runs: its window (in this process, offscreen), and the
// program as the archive starts it, from the folder it was unpacked into.
#include "common/FaultInjection.h"
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "installer_test_support.h"
#include "launcher/installer/uDisplayProbe.h"
#include "launcher/installer/uInstallClient.h"
#include "launcher/installer/uInstallWindow.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using quillet::installer::InstallResult;
using quillet::installer::InstallWindow;
using quillet::test::modeOf;
using quillet::test::OtherInstallation;
using quillet::test::readFile;
using quillet::test::waitUntil;
using quillet::test::writeFile;

namespace
{

constexpr uid_t kOrdinaryUser = 65534; // "nobody", for runs started by root
const QString kIconFolder = "/icons/hicolor/256x256/apps";

// Every file below `folder` (hidden ones too) with its mode and bytes.
std::map<QString, std::pair<unsigned, QByteArray>> filesBelow(const QString &folder)
{
    std::map<QString, std::pair<unsigned, QByteArray>> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = {modeOf(path), readFile(path)};
    }
    return files;
}

// While it lives, this process acts on files as "nobody" (a test run by root could write
// anywhere).
class ScopedOrdinaryUser
{
  public:
    ScopedOrdinaryUser()
    {
        active_ = ::setegid(kOrdinaryUser) == 0 && ::seteuid(kOrdinaryUser) == 0;
    }
    ~ScopedOrdinaryUser()
    {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    ScopedOrdinaryUser(const ScopedOrdinaryUser &) = delete;
    ScopedOrdinaryUser &operator=(const ScopedOrdinaryUser &) = delete;
    bool active() const { return active_; }

  private:
    bool active_ = false;
};

// A named pipe in place of a file of the archive: reading it waits until the test lets go of it.
// After the limit of an event wait it lets go by itself, so a copy that blocks the test's own
// thread ends the test instead of hanging it.
class HeldPipe
{
  public:
    explicit HeldPipe(const QString &path)
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        // Reading and writing: opening it never waits, and readers see no end while it is held.
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd_, 0);
        rescuer_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!released_.wait_for(lock, std::chrono::milliseconds(quillet::test::kEventWaitMs),
                                    [this] { return fd_ < 0; }))
                closeLocked({});
        });
    }
    ~HeldPipe()
    {
        release({});
        rescuer_.join();
    }
    HeldPipe(const HeldPipe &) = delete;
    HeldPipe &operator=(const HeldPipe &) = delete;

    // Writes `bytes` (less than a pipe holds) and ends the file.
    void release(const QByteArray &bytes)
    {
        const std::lock_guard lock(mutex_);
        closeLocked(bytes);
        released_.notify_all();
    }

  private:
    void closeLocked(const QByteArray &bytes)
    {
        if (fd_ < 0)
            return;
        EXPECT_EQ(::write(fd_, bytes.constData(), bytes.size()), bytes.size());
        ::close(fd_);
        fd_ = -1;
    }

    std::mutex mutex_;
    std::condition_variable released_;
    int fd_ = -1;
    std::thread rescuer_;
};

// An X display on the loopback address (TCP port 6000 + its number) that takes connections and
// never answers, so a client waits for its greeting forever; or, not listening, one that refuses
// them. The port stays bound, so nobody else takes it meanwhile.
class LoopbackDisplay
{
  public:
    enum Connections { TakenNeverAnswered, Refused };

    explicit LoopbackDisplay(Connections connections)
    {
        fd_ = quillet::test::bindDisplayPort(100, connections == TakenNeverAnswered, &number_);
        EXPECT_GE(fd_, 0) << "no free display port";
    }
    ~LoopbackDisplay()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackDisplay(const LoopbackDisplay &) = delete;
    LoopbackDisplay &operator=(const LoopbackDisplay &) = delete;

    QString name() const { return "127.0.0.1:" + QString::number(number_); }

  private:
    int fd_ = -1;
    int number_ = 0;
};

// The window's detail text as it is drawn: its lines at the width it has.
class DrawnLines
{
  public:
    explicit DrawnLines(const QTextEdit &text) : document_(*text.document()) {}

    int lineOf(qsizetype position) const
    {
        const QTextBlock block = document_.findBlock(static_cast<int>(position));
        int before = 0;
        for (QTextBlock b = document_.begin(); b != block; b = b.next())
            before += b.layout()->lineCount();
        return before + block.layout()
                            ->lineForTextPosition(static_cast<int>(position - block.position()))
                            .lineNumber();
    }
    // Whether every line ends where words may be broken: no word is cut.
    bool wordsKeptWhole() const
    {
        for (QTextBlock b = document_.begin(); b.isValid(); b = b.next()) {
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, b.text());
            for (int i = 0; i + 1 < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                breaks.setPosition(line.textStart() + line.textLength());
                if (!breaks.isAtBoundary())
                    return false;
            }
        }
        return true;
    }
    // The width of the widest line as drawn: more than the text's room when a word runs past it.
    qreal widest() const
    {
        qreal widest = 0;
        for (QTextBlock b = document_.begin(); b.isValid(); b = b.next()) {
            for (int i = 0; i < b.layout()->lineCount(); ++i)
                widest = std::max(widest, b.layout()->lineAt(i).naturalTextWidth());
        }
        return widest;
    }

  private:
    const QTextDocument &document_;
};

// What the window tells when the copying has ended.
struct Ended {
    explicit Ended(InstallWindow &window)
    {
        QObject::connect(&window, &InstallWindow::installFinished,
                         [this](const InstallResult &r) { result = r; });
    }
    bool wait()
    {
        return waitUntil([this] { return result.has_value(); });
    }
    std::optional<InstallResult> result;
};

class InstallerTest : public quillet::test::QuilletTest
{
  protected:
    // The unpacked archive: the client, its reader, its web view module and its icon.
    QString makeStage(const QString &name, const QByteArray &client)
    {
        return quillet::test::makeInstallerStage(env().root() + "/" + name, client);
    }

    // An earlier installation in the private data folder.
    void installEarlierVersion()
    {
        const InstallResult earlier =
            quillet::installer::installClient(makeStage("earlier", "earlier client"));
        ASSERT_TRUE(earlier.installed) << earlier.why.toStdString();
    }

    // Everything the installer puts into `data`, with the menu entry's Exec and Icon lines.
    static void expectInstalled(const QString &data, const QByteArray &client,
                                const QString &execLine, const QString &iconLine)
    {
        const QString program = data + "/quillet/QuilletClient";
        EXPECT_EQ(readFile(program), client);
        EXPECT_EQ(modeOf(program), 0755u);
        // The spreadsheet reader the client starts from its own folder.
        const QString reader = data + "/quillet/quillet-xlsreader";
        EXPECT_EQ(readFile(reader), "reader program " + client.left(20));
        EXPECT_EQ(modeOf(reader), 0755u);
        const QString module = data + "/quillet/libquillet_webview.so";
        EXPECT_EQ(readFile(module), "web view module " + client.left(20));
        EXPECT_EQ(modeOf(module), 0644u);
        const QString entryPath = data + "/applications/quillet-client.desktop";
        const QString entry = QString::fromUtf8(readFile(entryPath));
        EXPECT_EQ(modeOf(entryPath), 0644u);
        EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n"
                                     "Name=Quillet 企业名片管理\n"))
            << entry.toStdString();
        EXPECT_TRUE(entry.split('\n').contains(execLine)) << entry.toStdString();
        // The menu shows the client's logo, from a file of the user's icon theme folder.
        EXPECT_TRUE(entry.split('\n').contains(iconLine)) << entry.toStdString();
        EXPECT_TRUE(entry.endsWith("\nTerminal=false\nCategories=Office;\n"));
        const QString icon = data + kIconFolder + "/quillet-client.png";
        EXPECT_EQ(readFile(icon), quillet::test::clientLogo());
        EXPECT_EQ(modeOf(icon), 0644u);
        // Nothing half-made is left beside the installed files.
        EXPECT_EQ(filesBelow(data).size(), 5u);
    }

    // The archive's folder with the installer program in it.
    QString makeProgramStage()
    {
        return quillet::test::makeInstallerStage(env().root() + "/program-stage", "client program",
                                                 true);
    }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs the program in `stage` by its path, with this process's environment less the
    // display's and with `changes` (nullopt removes a variable). A run that does not end by
    // itself is killed and fails the test.
    static Run runInstaller(const QString &stage,
                            const std::map<QString, std::optional<QString>> &changes)
    {
        QProcess installer;
        installer.setProcessEnvironment(quillet::test::installerEnvironment(changes));
        installer.start(stage + "/quillet-installer", {});
        Run run;
        if (!installer.waitForFinished(quillet::test::kEventWaitMs)) {
            installer.kill();
            ADD_FAILURE() << "the installer did not end by itself"
                          << (installer.waitForFinished(quillet::test::kEventWaitMs)
                                  ? ""
                                  : ", nor once killed");
        } else if (installer.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the installer crashed";
        } else {
            run.exitCode = installer.exitCode();
        }
        run.out = QString::fromUtf8(installer.readAllStandardOutput());
        run.err = QString::fromUtf8(installer.readAllStandardError());
        return run;
    }
    // Runs the program in `stage` where no display can be had.
    static Run runWithoutDisplay(const QString &stage, const QString &xdgDataHome)
    {
        return runInstaller(stage, {{"XDG_DATA_HOME", xdgDataHome}});
    }

    // The window has grown to show every line of its detail text, none scrolled out of sight.
    static void expectWhollyShown(QWidget &window)
    {
        QCoreApplication::processEvents();
        const auto *detail = window.findChild<QTextEdit *>("detailLabel");
        EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
        EXPECT_EQ(detail->verticalScrollBar()->maximum(), 0);
        EXPECT_LE(detail->geometry().bottom(), window.height());
    }

    static QString text(const QWidget &window, const QString &name)
    {
        if (const auto *label = window.findChild<QLabel *>(name))
            return label->text();
        return window.findChild<QTextEdit *>(name)->toPlainText();
    }
    static QPushButton *closeButton(const QWidget &window)
    {
        return window.findChild<QDialogButtonBox *>("buttons")->button(QDialogButtonBox::Close);
    }
};

} // namespace

TEST_F(InstallerTest, WindowShowsProgressThenWhereTheClientIsAndItsMenuName)
{
    installEarlierVersion();
    // Given a client of many copying steps.
    QByteArray client(3 * 1024 * 1024, '\0');
    for (int i = 0; i < client.size(); ++i)
        client[i] = static_cast<char>(i * 7 % 251);
    const QString stage = makeStage("stage", client);

    InstallWindow window(stage);
    Ended ended(window);
    std::vector<int> shown;
    QObject::connect(window.findChild<QProgressBar *>("progressBar"), &QProgressBar::valueChanged,
                     [&](int value) { shown.push_back(value); });
    std::vector<InstallResult> finished;
    QObject::connect(&window, &InstallWindow::installFinished,
                     [&](const InstallResult &result) { finished.push_back(result); });
    window.show();
    window.start();
    EXPECT_EQ(window.windowTitle(), "安装 Quillet 企业名片管理");
    EXPECT_EQ(text(window, "statusLabel"), "正在安装 Quillet 企业名片管理…");
    EXPECT_FALSE(closeButton(window)->isEnabled());
    ASSERT_TRUE(ended.wait());

    EXPECT_EQ(text(window, "statusLabel"), "安装完成");
    const QString folder = env().dataHome() + "/quillet";
    EXPECT_TRUE(text(window, "detailLabel").contains(folder))
        << text(window, "detailLabel").toStdString();
    EXPECT_TRUE(text(window, "detailLabel").contains("应用程序菜单中点击“Quillet 企业名片管理”"));
    expectWhollyShown(window);
    // The bar moved through the copying and ends full.
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 1000; }));
    EXPECT_EQ(shown.back(), 1000);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].installed);
    EXPECT_EQ(finished[0].folder, folder);
    // The earlier installation is replaced as a whole.
    expectInstalled(env().dataHome(), client, "Exec=\"" + folder + "/QuilletClient\"",
                    "Icon=" + env().dataHome() + kIconFolder + "/quillet-client.png");

    // Enter presses the close button, which now has the focus.
    EXPECT_TRUE(closeButton(window)->isEnabled());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
}

// The window is drawn and kept open while the client is copied: the copying runs beside it.
TEST_F(InstallerTest, WindowStaysOpenAndAnswersWhileTheClientIsCopied)
{
    const QString stage = makeStage("stage", "unused");
    QFile::remove(stage + "/QuilletClient");
    HeldPipe client(stage + "/QuilletClient");

    InstallWindow window(stage);
    Ended ended(window);
    window.show();
    window.start();
    EXPECT_TRUE(waitUntil([&] { return text(window, "detailLabel") == "正在复制 QuilletClient"; }))
        << text(window, "detailLabel").toStdString();
    EXPECT_FALSE(ended.result);
    // Neither Escape nor the window's close box ends it halfway.
    QTest::keyClick(&window, Qt::Key_Escape);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(closeButton(window)->isEnabled());

    client.release("client program");
    ASSERT_TRUE(ended.wait());
    EXPECT_TRUE(ended.result->installed) << ended.result->why.toStdString();
    EXPECT_EQ(readFile(env().dataHome() + "/quillet/QuilletClient"), "client program");
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(InstallerTest, AFailureIsShownAndLeavesTheEarlierInstallationWhole)
{
    installEarlierVersion();
    const QString data = env().dataHome();
    const QStringList folders = {data, data + "/quillet", data + "/applications", data + "/icons",
                                 data + kIconFolder};
    const QByteArray client(1024 * 1024, 'c');
    const struct {
        QString what;
        std::function<void(const QString &stage)> prepare;
        rlim_t fileSizeLimit; // 0: none
        bool asOrdinaryUser;
        QString whyStart;
    } cases[] = {
        // The disk fills up at the client, after its reader and module have been written.
        {"full disk", {}, 64 * 1024, false, "无法写入“" + data + "/quillet/QuilletClient”："},
        {"damaged archive",
         [](const QString &stage) { QFile::remove(stage + "/libquillet_webview.so"); }, 0, false,
         "安装包中的文件“libquillet_webview.so”无法读取："},
        // The user may not write into the data folder and its folders.
        {"unwritable data folder",
         [&](const QString &) {
             if (::geteuid() == 0 &&
                 QProcess::execute("chown", {"-R", "65534:65534", env().root()}) != 0)
                 ADD_FAILURE() << "cannot hand the private folder to nobody";
             for (const QString &folder : folders)
                 ASSERT_TRUE(
                     QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
         },
         0, true, "无法写入“" + data + "/quillet/quillet-xlsreader”："},
        // No rename replaces a folder: the name is refused before any other is replaced.
        {"folder at an installed name",
         [&](const QString &) {
             const QString icon = data + kIconFolder + "/quillet-client.png";
             ASSERT_TRUE(QFile::remove(icon));
             ASSERT_TRUE(QDir().mkpath(icon));
             writeFile(icon + "/kept", "a file in the folder");
         },
         0, false, "无法替换“" + data + kIconFolder + "/quillet-client.png”："},
    };
    const QString tail = "\n\n已安装的文件都没有改动。";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const QString stage = makeStage("stage-" + c.what, client);
        if (c.prepare)
            c.prepare(stage);
        const auto before = filesBelow(data);
        std::optional<ScopedOrdinaryUser> user;
        if (c.asOrdinaryUser && ::geteuid() == 0 && !user.emplace().active())
            GTEST_SKIP() << "running as root and cannot act as an ordinary user here";
        std::optional<quillet::test::ScopedFileSizeLimit> fullDisk;
        if (c.fileSizeLimit)
            fullDisk.emplace(c.fileSizeLimit);

        InstallWindow window(stage);
        Ended ended(window);
        window.show();
        window.start();
        ASSERT_TRUE(ended.wait());
        fullDisk.reset();
        user.reset();

        EXPECT_FALSE(ended.result->installed);
        EXPECT_EQ(text(window, "statusLabel"), "安装失败");
        // What failed, the system's reason, and that nothing installed has changed.
        const QString detail = text(window, "detailLabel");
        EXPECT_TRUE(detail.startsWith(c.whyStart)) << detail.toStdString();
        EXPECT_TRUE(detail.endsWith(tail)) << detail.toStdString();
        EXPECT_GT(detail.size(), c.whyStart.size() + tail.size()) << detail.toStdString();
        EXPECT_TRUE(window.findChild<QProgressBar *>("progressBar")->isHidden());
        expectWhollyShown(window);
        // Byte for byte, mode for mode, and nothing half-made beside it.
        EXPECT_TRUE(filesBelow(data) == before);
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        for (const QString &folder : folders)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }
}

// While another installation runs, the window says so and can be closed, which installs nothing;
// once the other has ended, it installs.
TEST_F(InstallerTest, WhileAnotherInstallationRunsTheWindowSaysSoAndCanBeClosed)
{
    installEarlierVersion();
    const QString data = env().dataHome();
    const QString stage = makeStage("stage", "client program");
    const auto before = filesBelow(data);
    const struct {
        const char *how;
        std::function<void(InstallWindow &, OtherInstallation &)> act;
        bool installs;
    } cases[] = {
        {"Escape",
         [](InstallWindow &w, OtherInstallation &) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"Enter, which presses the close button",
         [](InstallWindow &w, OtherInstallation &) { QTest::keyClick(&w, Qt::Key_Return); }, false},
        {"the close button",
         [](InstallWindow &w, OtherInstallation &) {
             QTest::mouseClick(closeButton(w), Qt::LeftButton);
         },
         false},
        {"the window's close box", [](InstallWindow &w, OtherInstallation &) { w.close(); }, false},
        {"the other installation ends", [](InstallWindow &, OtherInstallation &o) { o.end(); },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        InstallWindow window(stage);
        Ended ended(window);
        // Ends before the window does, whatever happens: the window waits for its installation.
        OtherInstallation other(data + "/quillet");
        window.show();
        window.start();
        ASSERT_TRUE(quillet::test::readyUnlessBlocked(
            [&] { return closeButton(window)->isEnabled(); },
            "the window to say that another installation runs and offer closing"));
        EXPECT_EQ(text(window, "statusLabel"), "正在安装 Quillet 企业名片管理…");
        EXPECT_EQ(text(window, "detailLabel"), "另一个安装程序正在运行，等它结束后继续安装。");
        EXPECT_FALSE(ended.result);

        c.act(window, other);
        ASSERT_TRUE(ended.wait());
        EXPECT_EQ(ended.result->installed, c.installs) << ended.result->why.toStdString();
        if (c.installs) {
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(text(window, "statusLabel"), "安装完成");
            EXPECT_EQ(readFile(data + "/quillet/QuilletClient"), "client program");
        } else {
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(ended.result->why, "安装已取消：另一个安装程序仍在运行。");
            EXPECT_TRUE(filesBelow(data) == before);
        }
    }
}

// A user who gives up just as the other installation ends is heard: the turn is taken only after
// that, and nothing is installed.
TEST_F(InstallerTest, GivingUpAsTheOtherInstallationEndsInstallsNothing)
{
    installEarlierVersion();
    const QString data = env().dataHome();
    const QString stage = makeStage("stage", "client program");
    const auto before = filesBelow(data);
    OtherInstallation other(data + "/quillet");
    int asked = 0;
    auto run = std::async(std::launch::async, [&] {
        return quillet::installer::installClient(stage, {}, [&](const QString &) {
            // The other ends while the user decides; the answer comes after that.
            if (++asked > 1)
                return false;
            other.end();
            return true;
        });
    });
    const bool ended = quillet::test::readyUnlessBlocked(
        [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        "the installation to end once the user gave up");
    other.end();
    const InstallResult result = run.get();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(result.installed);
    EXPECT_EQ(result.why, "安装已取消：另一个安装程序仍在运行。");
    EXPECT_TRUE(filesBelow(data) == before);
}

// Once every name is replaced the client is installed, even when folders cannot be synced then:
// the window says what went wrong, for each such folder, without calling the installation
// failed; the folders that can be synced are synced all the same.
TEST_F(InstallerTest, FoldersThatCannotBeSyncedAfterwardsAreToldNotCalledAFailure)
{
    installEarlierVersion();
    const QString apps = env().dataHome() + "/applications";
    const QString icons = env().dataHome() + kIconFolder;
    const QString stage = makeStage("stage", "client program");
    if (::geteuid() == 0 && QProcess::execute("chown", {"-R", "65534:65534", env().root()}) != 0)
        FAIL() << "cannot hand the private folder to nobody";
    // Names can be made and replaced in them, but they cannot be opened to be synced.
    for (const QString &folder : {apps, icons})
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    std::optional<ScopedOrdinaryUser> user;
    if (::geteuid() == 0 && !user.emplace().active())
        GTEST_SKIP() << "running as root and cannot act as an ordinary user here";

    InstallWindow window(stage);
    Ended ended(window);
    window.show();
    window.start();
    ASSERT_TRUE(ended.wait());
    user.reset();
    for (const QString &folder : {apps, icons})
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));

    EXPECT_TRUE(ended.result->installed) << ended.result->why.toStdString();
    const QStringList &warnings = ended.result->warnings;
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    const QString syncFailed = "”未能同步到磁盘，突然断电可能使安装不完整：";
    EXPECT_TRUE(warnings[0].startsWith("文件夹“" + apps + syncFailed)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith("文件夹“" + icons + syncFailed))
        << warnings[1].toStdString();
    EXPECT_EQ(text(window, "statusLabel"), "安装完成");
    const QString detail = text(window, "detailLabel");
    EXPECT_TRUE(detail.startsWith("程序已安装到：\n" + env().dataHome() + "/quillet\n"))
        << detail.toStdString();
    for (const QString &warning : warnings)
        EXPECT_TRUE(QString(detail).remove('\n').contains(warning)) << detail.toStdString();
    EXPECT_FALSE(window.findChild<QProgressBar *>("progressBar")->isHidden());
    expectWhollyShown(window);
    EXPECT_EQ(readFile(env().dataHome() + "/quillet/QuilletClient"), "client program");
    EXPECT_EQ(readFile(apps + "/quillet-client.desktop").left(15), "[Desktop Entry]");
}

// The program as the archive runs it, where there is no display: it installs from its own
// folder and says where in one line, the folder's name written as the failures write it: a
// control character as an escape, and a character that would reorder what the terminal shows.
TEST_F(InstallerTest, ProgramWithoutADisplayInstallsAndPrintsOneLine)
{
    const QString root = env().root();
    const struct {
        QString xdgDataHome;
        QString dataFolder;
        QString execLine;
        QString iconLine;
        QString printed;
    } cases[] = {
        {"relative", env().home() + "/.local/share",
         "Exec=\"" + env().home() + "/.local/share/quillet/QuilletClient\"",
         "Icon=" + env().home() + "/.local/share" + kIconFolder + "/quillet-client.png",
         env().home() + "/.local/share/quillet"},
        // A folder name that needs quoting in a desktop entry.
        {root + "/my da$ta\"`x\\%", root + "/my da$ta\"`x\\%",
         "Exec=env \"" + root + "/my da\\\\$ta\\\\\"\\\\`x\\\\\\\\%%/quillet/QuilletClient\"",
         "Icon=" + root + "/my da$ta\"`x\\\\%" + kIconFolder + "/quillet-client.png",
         root + "/my da$ta\"`x\\\\%/quillet"},
        // Controls the entry carries as escapes, and one that reorders what a terminal shows,
        // which the entry keeps as it is.
        {root + "/a\tb\rc\u202Ed", root + "/a\tb\rc\u202Ed",
         "Exec=\"" + root + "/a\\tb\\rc\u202Ed/quillet/QuilletClient\"",
         "Icon=" + root + "/a\\tb\\rc\u202Ed" + kIconFolder + "/quillet-client.png",
         root + "/a\\tb\\rc\\u202ed/quillet"},
    };
    const QString stage = makeProgramStage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdgDataHome.toStdString());
        const Run run = runWithoutDisplay(stage, c.xdgDataHome);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "install: Quillet is installed in " + c.printed + "\n");
        EXPECT_EQ(run.err, "");
        expectInstalled(c.dataFolder, "client program", c.execLine, c.iconLine);
    }
}

// Without a window the program says in a line that it waits for another installation, and
// installs once that has ended.
TEST_F(InstallerTest, ProgramWithoutADisplayWaitsForAnotherInstallationAndSaysSo)
{
    const QString data = env().root() + "/data";
    OtherInstallation other(data + "/quillet");
    QProcess installer;
    installer.setProcessEnvironment(quillet::test::installerEnvironment({{"XDG_DATA_HOME", data}}));
    installer.setReadChannel(QProcess::StandardError);
    installer.start(makeProgramStage() + "/quillet-installer", {});
    ASSERT_TRUE(quillet::test::readyUnlessBlocked(
        [&] { return installer.canReadLine(); },
        "the installer to print that another installation runs", &installer));
    EXPECT_EQ(QString::fromUtf8(installer.readLine()),
              "install: 另一个安装程序正在运行，等它结束后继续安装。\n");
    EXPECT_FALSE(QFileInfo::exists(data + "/quillet/QuilletClient"));

    other.end();
    ASSERT_TRUE(installer.waitForFinished(quillet::test::kEventWaitMs));
    EXPECT_EQ(installer.exitCode(), 0);
    EXPECT_EQ(installer.readAllStandardError(), "");
    EXPECT_EQ(QString::fromUtf8(installer.readAllStandardOutput()),
              "install: Quillet is installed in " + data + "/quillet\n");
    expectInstalled(data, "client program", "Exec=\"" + data + "/quillet/QuilletClient\"",
                    "Icon=" + data + kIconFolder + "/quillet-client.png");
}

// The reason is printed on one line, and a control character of a folder's name is printed as
// an escape: a terminal never acts on it.
TEST_F(InstallerTest, ProgramWithoutADisplayPrintsAFailureAndEndsWithAnError)
{
    const QString root = env().root();
    const struct {
        QString folder;
        QString err;
    } cases[] = {
        // A line break would end the menu entry's Exec line early.
        {root + "/two\nlines",
         "install: 文件夹名称中含有换行符：" + root + "/two\\nlines/quillet\n"},
        {root + "/a\\b\nc", "install: 文件夹名称中含有换行符：" + root + "/a\\\\b\\nc/quillet\n"},
        {root + "/\x1b]2;x\x07\x7f",
         "install: 文件夹名称中含有控制字符：" + root + "/\\x1b]2;x\\x07\\x7f/quillet\n"},
        {root + "/\u202Eevil\u2066\n",
         "install: 文件夹名称中含有换行符：" + root + "/\\u202eevil\\u2066\\n/quillet\n"},
    };
    const QString stage = makeProgramStage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err.toStdString());
        const Run run = runWithoutDisplay(stage, c.folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(QFileInfo::exists(c.folder));
    }
}

// Each installed name ends up a file of ours: a link there gives way, and what it pointed to
// stays as it was, byte for byte; a link to nothing makes nothing where it points.
TEST_F(InstallerTest, InstalledNamesAreReplacedNeverWrittenThrough)
{
    const QString data = env().dataHome();
    const QStringList names = {"/quillet/quillet-xlsreader", "/quillet/libquillet_webview.so",
                               "/quillet/QuilletClient", "/applications/quillet-client.desktop",
                               kIconFolder + "/quillet-client.png"};
    const QString elsewhere = env().root() + "/elsewhere";
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "links to nothing" : "links to files");
        ASSERT_TRUE(QDir(data).removeRecursively() && QDir(elsewhere).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(data + names[i]).path()));
            const QString pointsTo = elsewhere + "/file" + QString::number(i);
            if (!dangling) {
                writeFile(pointsTo, "someone else's file " + QByteArray::number(i));
                ASSERT_TRUE(QFile::setPermissions(pointsTo, QFileDevice::ReadOwner |
                                                                QFileDevice::WriteOwner));
            }
            ASSERT_TRUE(QFile::link(pointsTo, data + names[i]));
        }
        const auto before = filesBelow(elsewhere);

        const InstallResult result = quillet::installer::installClient(makeStage(
            dangling ? QString("stage-dangling") : QString("stage-links"), "client program"));

        ASSERT_TRUE(result.installed) << result.why.toStdString();
        for (const QString &name : names)
            EXPECT_FALSE(QFileInfo(data + name).isSymLink()) << name.toStdString();
        expectInstalled(data, "client program", "Exec=\"" + data + "/quillet/QuilletClient\"",
                        "Icon=" + data + kIconFolder + "/quillet-client.png");
        EXPECT_TRUE(filesBelow(elsewhere) == before);
        EXPECT_EQ(QDir(elsewhere)
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                      .size(),
                  dangling ? 0 : names.size());
    }
}

// A run killed while putting files in place leaves a staged file beside an installed name,
// hidden and marked as ours: the next run removes those of its own names in its own folders, and
// only once no other run is putting files in place there. A user's own copies stay.
TEST_F(InstallerTest, ARunRemovesWhatAKilledRunLeftAndNothingElse)
{
    installEarlierVersion();
    const QString data = env().dataHome();
    const QStringList leftovers = {"/quillet/.quillet-xlsreader.quillet-staged.udljZD",
                                   "/quillet/.libquillet_webview.so.quillet-staged.AbCdEf",
                                   "/quillet/.QuilletClient.quillet-staged.qwErty",
                                   "/applications/.quillet-client.desktop.quillet-staged.ZZZZZZ",
                                   kIconFolder + "/.quillet-client.png.quillet-staged.mnOpqr"};
    // The user's copies, another program's name, and one of ours in a folder it is not
    // installed in.
    const QStringList others = {"/applications/quillet-client.desktop.backup",
                                "/quillet/QuilletClient.backup",
                                "/quillet/QuilletClient.Backup",
                                kIconFolder + "/quillet-client.png.before",
                                "/quillet/QuilletClient.udljZD",
                                "/quillet/.notes.quillet-staged.udljZD",
                                "/applications/.QuilletClient.quillet-staged.udljZD",
                                "/applications/other.desktop"};
    for (const QString &name : leftovers + others)
        writeFile(data + name, "left behind");

    // Another run holds the installation folder: this one waits for it.
    OtherInstallation other(data + "/quillet");
    std::atomic<bool> told = false;
    QString waiting;
    auto run = std::async(std::launch::async, [&] {
        return quillet::installer::installClient(makeStage("stage", "client program"), {},
                                                 [&](const QString &what) {
                                                     if (!told) {
                                                         waiting = what;
                                                         told = true;
                                                     }
                                                     return true;
                                                 });
    });
    const bool sawWaiting = quillet::test::readyUnlessBlocked(
        [&] { return told.load(); }, "the installation to say that another one runs");
    if (sawWaiting) {
        EXPECT_EQ(waiting, "另一个安装程序正在运行，等它结束后继续安装。");
        for (const QString &name : leftovers)
            EXPECT_TRUE(QFileInfo::exists(data + name)) << name.toStdString();
        EXPECT_EQ(readFile(data + "/quillet/QuilletClient"), "earlier client");
    }
    other.end();
    const InstallResult result = run.get();
    ASSERT_TRUE(sawWaiting);

    ASSERT_TRUE(result.installed) << result.why.toStdString();
    EXPECT_EQ(readFile(data + "/quillet/QuilletClient"), "client program");
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(data + name)) << name.toStdString();
    for (const QString &name : others)
        EXPECT_EQ(readFile(data + name), "left behind") << name.toStdString();
}

// Where no window can be shown, the program installs without one, prints its line and ends:
// Qt would end it on a display it cannot use, hang on one that never answers, and an invisible
// window could never be closed.
TEST_F(InstallerTest, ProgramInstallsAndEndsWhereNoWindowCanBeShown)
{
    const LoopbackDisplay silent(LoopbackDisplay::TakenNeverAnswered);
    const LoopbackDisplay refusing(LoopbackDisplay::Refused);
    const QString runtime = env().root() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    const struct {
        QString what;
        std::map<QString, std::optional<QString>> environment;
    } cases[] = {
        {"display that never answers", {{"DISPLAY", silent.name()}}},
        {"display that is not there", {{"DISPLAY", refusing.name()}}},
        {"stale Wayland display",
         {{"WAYLAND_DISPLAY", "wayland-gone"}, {"XDG_RUNTIME_DIR", runtime}}},
        {"offscreen platform", {{"QT_QPA_PLATFORM", "offscreen"}}},
        {"X11 platform without a display", {{"QT_QPA_PLATFORM", "xcb"}}},
        // Qt starts this platform, then aborts at the first window. The platform leaves
        // allocations behind at exit; a leak report would end the probe by itself.
        {"framebuffer platform without a framebuffer",
         {{"QT_QPA_PLATFORM", "linuxfb:fb=" + env().root() + "/no-framebuffer"},
          {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}}},
    };
    const QString stage = makeProgramStage();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const QString data = env().root() + "/data" + QString::number(++n);
        auto environment = c.environment;
        environment["XDG_DATA_HOME"] = data;

        const Run run = runInstaller(stage, environment);

        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "install: Quillet is installed in " + data + "/quillet\n");
        expectInstalled(data, "client program", "Exec=\"" + data + "/quillet/QuilletClient\"",
                        "Icon=" + data + kIconFolder + "/quillet-client.png");
    }
}

// A folder whose name the system cannot spell, or that the menu entry cannot hold, is refused
// with the reason; nothing is made anywhere.
TEST_F(InstallerTest, ProgramRefusesAFolderItCannotNameExactly)
{
    const QByteArray root = QFile::encodeName(env().root());
    const struct {
        const char *what;
        const char *variable;
        QByteArray value;
        QString whyStart;
    } cases[] = {
        {"home not in the system's encoding", "HOME", root + "/h\xffome",
         "install: 环境变量 HOME 中的文件夹名称含有系统编码以外的字符："},
        {"data folder not in the system's encoding", "XDG_DATA_HOME",
         root + "/d\xff"
                "ata",
         "install: 环境变量 XDG_DATA_HOME 中的文件夹名称含有系统编码以外的字符："},
        {"control character", "XDG_DATA_HOME", root + "/bell\x07",
         "install: 文件夹名称中含有控制字符："},
    };
    const QString stage = makeProgramStage();
    const QStringList before = QDir(env().root()).entryList(QDir::AllEntries | QDir::System);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set here, so the program gets the very bytes.
        ::setenv(c.variable, c.value.constData(), 1);
        if (qstrcmp(c.variable, "HOME") == 0)
            ::unsetenv("XDG_DATA_HOME");
        const Run run = runInstaller(stage, {});
        ::setenv("HOME", QFile::encodeName(env().home()).constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(env().dataHome()).constData(), 1);

        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.startsWith(c.whyStart)) << run.err.toStdString();
        EXPECT_EQ(QDir(env().root()).entryList(QDir::AllEntries | QDir::System), before);
    }
}

// The desktop entry's string escapes and the Exec quoting, for every character of a path that
// needs them; desktop-file-validate accepts each entry.
TEST(DesktopEntry, PathsAreWrittenWithTheEntrysEscapes)
{
    const struct {
        QString folder;
        QString exec; // as written in the file
        QString icon;
    } cases[] = {
        {"/srv/数据 x", R"("/srv/数据 x/QuilletClient")", "/srv/数据 x/logo.png"},
        {"/srv/a\tb", R"("/srv/a\tb/QuilletClient")", R"(/srv/a\tb/logo.png)"},
        {"/srv/a\rb", R"("/srv/a\rb/QuilletClient")", R"(/srv/a\rb/logo.png)"},
        // GLib finds env, not a program at a path with "%%" in it.
        {"/srv/100%", R"(env "/srv/100%%/QuilletClient")", "/srv/100%/logo.png"},
        {R"(/srv/a"b`c$d\e)", R"("/srv/a\\"b\\`c\\$d\\\\e/QuilletClient")",
         R"(/srv/a"b`c$d\\e/logo.png)"},
    };
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    const QTemporaryDir folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QByteArray entry =
            quillet::installer::desktopEntry(c.folder + "/QuilletClient", c.folder + "/logo.png");
        const QStringList lines = QString::fromUtf8(entry).split('\n');
        EXPECT_TRUE(lines.contains("Exec=" + c.exec)) << entry.toStdString();
        EXPECT_TRUE(lines.contains("Icon=" + c.icon)) << entry.toStdString();
        if (validator.isEmpty())
            continue;
        const QString file = folder.filePath("quillet-client.desktop");
        writeFile(file, entry);
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {file});
        ASSERT_TRUE(validate.waitForFinished(quillet::test::kEventWaitMs));
        EXPECT_EQ(validate.exitCode(), 0);
        EXPECT_EQ(validate.readAll().toStdString(), "");
    }
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps.sh)";
}

// The window keeps its size (it cannot be resized or maximised), stands centred on the screen,
// and a reason that does not fit beside what failed starts a line of its own rather than
// leaving a character or two alone below, whatever the length of the path before it.
class InstallerWindowTest : public InstallerTest
{
  protected:
    // Shows the failure to make a data folder where a file named `name` is in the way; returns
    // what failed and why.
    QString showFailureBeside(const QString &stage, const QString &name)
    {
        const QString blocker = env().root() + "/" + name;
        writeFile(blocker, "not a folder");
        ::setenv("XDG_DATA_HOME", QFile::encodeName(blocker + "/share").constData(), 1);

        InstallWindow window(stage);
        Ended ended(window);
        const QSize size = window.size();
        EXPECT_EQ(window.minimumSize(), size);
        EXPECT_EQ(window.maximumSize(), size);
        window.show();
        window.start();
        EXPECT_TRUE(ended.wait());
        QFile::remove(blocker);
        if (!ended.result)
            return {};
        QCoreApplication::processEvents();

        EXPECT_EQ(window.size(), size);
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
        const QPoint off =
            window.frameGeometry().center() - window.screen()->availableGeometry().center();
        EXPECT_LE(off.manhattanLength(), 2);
        const auto *detail = window.findChild<QTextEdit *>("detailLabel");
        const QString shown = detail->toPlainText();
        const QString why = ended.result->why;
        const QString reason = why.mid(why.lastIndexOf(u'：') + 1);
        const qsizetype at = shown.indexOf(reason, shown.indexOf(u'：'));
        EXPECT_GT(reason.size(), 0);
        EXPECT_GE(at, 0) << shown.toStdString();
        // The reason lies on one line; the path breaks where it did, after a "/".
        const DrawnLines lines(*detail);
        if (at >= 0) {
            EXPECT_EQ(lines.lineOf(at), lines.lineOf(at + reason.size() - 1))
                << shown.toStdString();
        }
        EXPECT_TRUE(lines.wordsKeptWhole()) << shown.toStdString();
        expectWhollyShown(window);
        font = detail->font();
        width = detail->contentsRect().width();
        return why;
    }

    QFont font;
    int width = 0;
};

TEST_F(InstallerWindowTest, WindowHasAFixedSizeAndKeepsTheReasonWhole)
{
    const QString stage = makeStage("stage", "client program");
    QString why;
    QString last;
    for (int length = 1; length <= 60; length += 3) {
        SCOPED_TRACE(length);
        last = QString(length, 'f');
        why = showFailureBeside(stage, last);
    }
    ASSERT_FALSE(why.isEmpty());

    // Where the whole text is about as wide as its room, a width measured by adding up the
    // characters' advances and the width the text is laid out at can disagree; what is shown
    // follows the layout. Names are chosen to bring the text to that edge.
    std::vector<std::pair<bool, QString>> edge; // measured as fitting yet laid out on two lines
    for (int wide = 1; wide <= 70; ++wide) {
        for (int narrow = 0; narrow < 8 * 8 * 4; ++narrow) {
            // Characters of unlike widths, so that the text's width moves by fractions of a pixel.
            const QString name = QString(wide, 'f') + QString(narrow % 8, 'i') +
                                 QString(narrow / 8 % 8, 'r') + QString(narrow / 64, '.');
            const QString text =
                QString(why).replace(env().root() + "/" + last, env().root() + "/" + name);
            const int measured = QFontMetrics(font).horizontalAdvance(text);
            if (std::abs(measured - width) > 1)
                continue;
            QTextDocument laidOut;
            laidOut.setDocumentMargin(0);
            laidOut.setDefaultFont(font);
            QTextOption wrapping = laidOut.defaultTextOption();
            wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            laidOut.setDefaultTextOption(wrapping);
            laidOut.setPlainText(text);
            laidOut.setTextWidth(width);
            laidOut.size();
            edge.emplace_back(measured <= width && laidOut.firstBlock().layout()->lineCount() > 1,
                              name);
        }
    }
    std::stable_sort(edge.begin(), edge.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    ASSERT_FALSE(edge.empty()) << "no name brings the text to the edge of its room";
    edge.resize(std::min<std::size_t>(edge.size(), 6));
    for (const auto &[disagree, name] : edge) {
        SCOPED_TRACE(name.toStdString());
        showFailureBeside(stage, name);
    }
}

// A folder name too long for a line and without a "/" to break after wraps inside the name rather
// than running past the window's edge; the reason still starts a line of its own, and the window
// that grows for the text stays centred.
TEST_F(InstallerTest, ALongFolderNameWrapsAndTheGrownWindowStaysCentred)
{
    const QString stage = makeStage("stage", "client program");
    const QString folder = env().root() + "/" + QString(200, 'd');
    const QString blocker = folder + "/" + QString(200, 'e');
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(blocker, "not a folder");
    ::setenv("XDG_DATA_HOME", QFile::encodeName(blocker + "/share").constData(), 1);

    InstallWindow window(stage);
    Ended ended(window);
    const QSize size = window.size();
    window.show();
    // The window is centred again once the window system says it has grown.
    const QSignalSpy reported(window.windowHandle(), &QWindow::heightChanged);
    window.start();
    ASSERT_TRUE(ended.wait());
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(reported.begin(), reported.end(), [&](const QList<QVariant> &height) {
            return std::abs(height.at(0).toInt() - window.height()) <= 1;
        });
    })) << "waited for the window system to say the window has grown";

    EXPECT_EQ(window.width(), size.width());
    EXPECT_GT(window.height(), size.height());
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const QPoint off =
        window.frameGeometry().center() - window.screen()->availableGeometry().center();
    EXPECT_LE(off.manhattanLength(), 1) << quillet::test::grownOffCentre(
        off, window.height() - size.height(), window.devicePixelRatio());
    auto *detail = window.findChild<QTextEdit *>("detailLabel");
    const DrawnLines lines(*detail);
    EXPECT_LE(lines.widest(), detail->viewport()->width()) << detail->toPlainText().toStdString();
    EXPECT_FALSE(lines.wordsKeptWhole());
    // The text is what failed and why as it stands, so that a copy of it names the folder.
    const QString why = ended.result->why;
    const qsizetype colon = why.lastIndexOf(u'：');
    ASSERT_GT(colon, 0);
    const QString shown =
        why.left(colon + 1) + "\n" + why.mid(colon + 1) + "\n\n已安装的文件都没有改动。";
    EXPECT_EQ(detail->toPlainText(), shown);
    expectWhollyShown(window);

    // Selected with the mouse from its start to its end and copied with Ctrl+C.
    QWidget *area = detail->viewport();
    const QPoint end(area->width() - 1, area->height() - 1);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(0, 1));
    QTest::mouseMove(area, end);
    QTest::mouseRelease(area, Qt::LeftButton, {}, end);
    QTest::keyClick(detail, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
}
