// The installer the launcher's archive runs: its window (in this process, offscreen), and the
// program as the archive starts it, from the folder it was unpacked into.
#include "common/FaultInjection.h"
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "launcher/installer/uInstallClient.h"
#include "launcher/installer/uInstallWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using quillet::installer::InstallResult;
using quillet::installer::InstallWindow;
using quillet::test::modeOf;
using quillet::test::readFile;
using quillet::test::waitUntil;
using quillet::test::writeFile;

namespace
{

constexpr uid_t kOrdinaryUser = 65534; // "nobody", for runs started by root
const QString kIconFolder = "/icons/hicolor/256x256/apps";

QByteArray logo()
{
    return readFile(QDir::cleanPath(quillet::test::fixturePath("../../resources/shell/logo.png")));
}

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
// After 30 s it lets go by itself, so a copy that blocks the test's own thread ends the test
// instead of hanging it.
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
            if (!released_.wait_for(lock, std::chrono::seconds(30), [this] { return fd_ < 0; }))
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

class InstallerTest : public quillet::test::QuilletTest
{
  protected:
    // The unpacked archive: the client, its reader, its web view module and its icon.
    QString makeStage(const QString &name, const QByteArray &client)
    {
        const QString stage = env().root() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(stage));
        writeFile(stage + "/QuilletClient", client);
        writeFile(stage + "/quillet-xlsreader", "reader program " + client.left(20));
        writeFile(stage + "/libquillet_webview.so", "web view module " + client.left(20));
        writeFile(stage + "/quillet-client.png", logo());
        return stage;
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
        EXPECT_EQ(readFile(icon), logo());
        EXPECT_EQ(modeOf(icon), 0644u);
        // Nothing half-made is left beside the installed files.
        EXPECT_EQ(filesBelow(data).size(), 5u);
    }

    // The archive's folder with the installer program in it.
    QString makeProgramStage()
    {
        const QString stage = makeStage("program-stage", "client program");
        EXPECT_TRUE(QFile::copy(QUILLET_INSTALLER, stage + "/quillet-installer"));
        return stage;
    }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs the program in `stage` by its path, where no display can be had.
    static Run runWithoutDisplay(const QString &stage, const QString &xdgDataHome)
    {
        QProcess installer;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &name : QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            e.remove(name);
        e.insert("XDG_DATA_HOME", xdgDataHome);
        installer.setProcessEnvironment(e);
        installer.start(stage + "/quillet-installer", {});
        Run run;
        if (!installer.waitForFinished(60000) || installer.exitStatus() != QProcess::NormalExit)
            ADD_FAILURE() << "the installer did not end by itself";
        else
            run.exitCode = installer.exitCode();
        run.out = QString::fromUtf8(installer.readAllStandardOutput());
        run.err = QString::fromUtf8(installer.readAllStandardError());
        return run;
    }

    // The window has grown to show every line of a label's text.
    static void expectWhollyShown(QWidget &window, const QString &name)
    {
        QCoreApplication::processEvents();
        const auto *label = window.findChild<QLabel *>(name);
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name.toStdString();
        EXPECT_LE(label->geometry().bottom(), window.height());
    }

    static QString text(const QWidget &window, const QString &label)
    {
        return window.findChild<QLabel *>(label)->text();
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
    ASSERT_TRUE(waitUntil([&] { return window.isDone(); }));

    EXPECT_EQ(text(window, "statusLabel"), "安装完成");
    const QString folder = env().dataHome() + "/quillet";
    EXPECT_TRUE(text(window, "detailLabel").contains(folder))
        << text(window, "detailLabel").toStdString();
    EXPECT_TRUE(text(window, "detailLabel").contains("应用程序菜单中点击“Quillet 企业名片管理”"));
    expectWhollyShown(window, "detailLabel");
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
    window.show();
    window.start();
    EXPECT_TRUE(waitUntil([&] { return text(window, "detailLabel") == "正在复制 QuilletClient"; }))
        << text(window, "detailLabel").toStdString();
    EXPECT_FALSE(window.isDone());
    // Neither Escape nor the window's close box ends it halfway.
    QTest::keyClick(&window, Qt::Key_Escape);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(closeButton(window)->isEnabled());

    client.release("client program");
    ASSERT_TRUE(waitUntil([&] { return window.isDone(); }));
    EXPECT_TRUE(window.result().installed) << window.result().why.toStdString();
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
    };
    const QString tail = "\n\n已安装的文件都没有改动。";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const QString stage = makeStage("stage-" + c.what, client);
        const auto before = filesBelow(data);
        if (c.prepare)
            c.prepare(stage);
        std::optional<ScopedOrdinaryUser> user;
        if (c.asOrdinaryUser && ::geteuid() == 0 && !user.emplace().active())
            GTEST_SKIP() << "running as root and cannot act as an ordinary user here";
        std::optional<quillet::test::ScopedFileSizeLimit> fullDisk;
        if (c.fileSizeLimit)
            fullDisk.emplace(c.fileSizeLimit);

        InstallWindow window(stage);
        window.show();
        window.start();
        ASSERT_TRUE(waitUntil([&] { return window.isDone(); }));
        fullDisk.reset();
        user.reset();

        EXPECT_FALSE(window.result().installed);
        EXPECT_EQ(text(window, "statusLabel"), "安装失败");
        // What failed, the system's reason, and that nothing installed has changed.
        const QString detail = text(window, "detailLabel");
        EXPECT_TRUE(detail.startsWith(c.whyStart)) << detail.toStdString();
        EXPECT_TRUE(detail.endsWith(tail)) << detail.toStdString();
        EXPECT_GT(detail.size(), c.whyStart.size() + tail.size()) << detail.toStdString();
        EXPECT_TRUE(window.findChild<QProgressBar *>("progressBar")->isHidden());
        expectWhollyShown(window, "detailLabel");
        // Byte for byte, mode for mode, and nothing half-made beside it.
        EXPECT_TRUE(filesBelow(data) == before);
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        for (const QString &folder : folders)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }
}

// The program as the archive runs it, where there is no display: it installs from its own
// folder and says where in one line.
TEST_F(InstallerTest, ProgramWithoutADisplayInstallsAndPrintsOneLine)
{
    const struct {
        QString xdgDataHome;
        QString dataFolder;
        QString execLine;
        QString iconLine;
    } cases[] = {
        {"relative", env().home() + "/.local/share",
         "Exec=\"" + env().home() + "/.local/share/quillet/QuilletClient\"",
         "Icon=" + env().home() + "/.local/share" + kIconFolder + "/quillet-client.png"},
        // A folder name that needs quoting in a desktop entry.
        {env().root() + "/my da$ta\"`x\\%", env().root() + "/my da$ta\"`x\\%",
         "Exec=\"" + env().root() + "/my da\\\\$ta\\\\\"\\\\`x\\\\\\\\%%/quillet/QuilletClient\"",
         "Icon=" + env().root() + "/my da$ta\"`x\\\\%" + kIconFolder + "/quillet-client.png"},
    };
    const QString stage = makeProgramStage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdgDataHome.toStdString());
        const Run run = runWithoutDisplay(stage, c.xdgDataHome);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "install: Quillet is installed in " + c.dataFolder + "/quillet\n");
        expectInstalled(c.dataFolder, "client program", c.execLine, c.iconLine);
    }
}

TEST_F(InstallerTest, ProgramWithoutADisplayPrintsAFailureAndEndsWithAnError)
{
    // A line break would end the menu entry's Exec line early.
    const QString data = env().root() + "/two\nlines";
    const Run run = runWithoutDisplay(makeProgramStage(), data);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "install: 文件夹名称中含有换行符：" + data + "/quillet\n");
    EXPECT_FALSE(QFileInfo::exists(data));
}
