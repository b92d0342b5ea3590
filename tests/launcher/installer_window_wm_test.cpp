// The installer program on a real display under a window manager (ctest's
// launcher_tests_window_manager_*: Xvfb, the xcb platform), started as the archive starts it: its
// window is mapped centred on the screen and stays put, says "安装完成", and stays until the user
// closes it; then the program ends with 0. Elsewhere (offscreen) the test skips.
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "common/X11Desk.h"
#include "installer_test_support.h"
#include "launcher/installer/uInstallWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using quillet::test::waitUntil;
using quillet::test::X11Desk;

namespace
{

constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr int kSlack = 2; // pixels

bool near(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) <= kSlack && std::abs(a.y() - b.y()) <= kSlack;
}
constexpr xcb_keysym_t kReturn = 0xff0d;

// The installer window's heading showing `text`, drawn by the window's own label in this
// process, cut to the text's pixels.
QImage headingShowing(const QString &text)
{
    quillet::installer::InstallWindow window(QString{});
    auto *heading = window.findChild<QLabel *>("statusLabel");
    heading->setText(text);
    heading->adjustSize();
    QImage drawn(heading->size(), QImage::Format_RGB32);
    heading->render(&drawn);
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != drawn.pixel(0, 0))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return drawn.copy(ink);
}

// Whether `part` appears in `image`, pixel for pixel.
bool shows(const QImage &image, const QImage &part)
{
    if (image.isNull() || part.isNull())
        return false;
    const auto same = [&](int left, int top) {
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                if ((image.pixel(left + x, top + y) ^ part.pixel(x, y)) & 0xffffff)
                    return false;
            }
        }
        return true;
    };
    for (int top = 0; top + part.height() <= image.height(); ++top) {
        for (int left = 0; left + part.width() <= image.width(); ++left) {
            if (same(left, top))
                return true;
        }
    }
    return false;
}

class InstallerUnderAWindowManager : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform under a window manager";
        ASSERT_TRUE(waitUntil([this] { return desk.windowManagerRuns(); }))
            << "no window manager runs on this display";
        answers = desk.windowManagerAnswersFrameRequests();
    }

    // Clicks into the window, as a user does before typing, until it has the keyboard.
    void focus(xcb_window_t window)
    {
        const QRect area = desk.geometry(window);
        desk.movePointer(area.topLeft() + QPoint(area.width() / 2, 8));
        desk.click(1);
        EXPECT_TRUE(waitUntil([&] { return desk.focus() == window; }));
    }

    X11Desk desk;
    bool answers = false;
};

TEST_F(InstallerUnderAWindowManager, TheWindowSaysInstalledAndStaysUntilTheUserClosesIt)
{
    const QImage installed = headingShowing("安装完成");
    const QImage failed = headingShowing("安装失败");
    ASSERT_FALSE(installed.isNull());
    ASSERT_NE(installed, failed);
    const struct {
        const char *how;
        std::function<void(xcb_window_t)> close;
    } closings[] = {
        {"Escape",
         [&](xcb_window_t window) {
             focus(window);
             EXPECT_TRUE(desk.pressKey(kEscape));
         }},
        {"Enter, which presses the close button",
         [&](xcb_window_t window) {
             focus(window);
             EXPECT_TRUE(desk.pressKey(kReturn));
         }},
        {"the window manager's close box", [&](xcb_window_t window) { desk.requestClose(window); }},
    };
    const QString stage =
        quillet::test::makeInstallerStage(env().root() + "/stage", "client program", true);
    int run = 0;
    for (const auto &closing : closings) {
        SCOPED_TRACE(closing.how);
        const QString data = env().root() + "/data" + QString::number(++run);
        QProcess installer;
        installer.setProcessEnvironment(
            quillet::test::installerEnvironment({{"XDG_DATA_HOME", data},
                                                 {"DISPLAY", qEnvironmentVariable("DISPLAY")},
                                                 {"QT_QPA_PLATFORM", "xcb"}}));
        installer.start(stage + "/quillet-installer", {});
        ASSERT_TRUE(installer.waitForStarted());

        xcb_window_t window = XCB_NONE;
        ASSERT_TRUE(waitUntil(
            [&] {
                window = desk.windowOf(installer.processId(), "安装 Quillet 企业名片管理");
                return window != XCB_NONE && desk.viewable(window);
            },
            60000))
            << "no window of the installer on the screen";
        // Centred on the screen, frame and all, from the moment it is seen (where the window
        // manager says beforehand what frame it puts around it), and it never moves by itself.
        const QRect seen = desk.outerRect(window);
        if (answers) {
            EXPECT_PRED2(near, seen.center(),
                         QGuiApplication::primaryScreen()->availableGeometry().center())
                << "at " << seen.x() << "," << seen.y() << " " << seen.width() << "x"
                << seen.height();
        }
        for (int i = 0; i < 30; ++i) {
            QTest::qWait(10);
            EXPECT_EQ(desk.outerRect(window).topLeft(), seen.topLeft()) << "moved by itself";
        }

        // The program prints its line in the step in which its window shows the result.
        EXPECT_TRUE(waitUntil(
            [&] { return installer.canReadLine() || installer.state() == QProcess::NotRunning; },
            60000));
        EXPECT_EQ(QString::fromUtf8(installer.readLine()),
                  "install: Quillet is installed in " + data + "/quillet\n");
        ASSERT_TRUE(waitUntil([&] { return shows(desk.image(window), installed); }))
            << "the window does not show 安装完成";
        EXPECT_FALSE(shows(desk.image(window), failed));
        // It stays until the user closes it.
        QTest::qWait(1000);
        EXPECT_EQ(installer.state(), QProcess::Running);
        EXPECT_TRUE(desk.viewable(window));

        if (installer.state() == QProcess::Running)
            closing.close(window);
        if (!installer.waitForFinished(20000)) {
            ADD_FAILURE() << "the installer did not end once its window was closed";
            installer.kill();
            installer.waitForFinished();
        }
        EXPECT_EQ(installer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(installer.exitCode(), 0) << installer.readAllStandardError().toStdString();
        EXPECT_EQ(installer.readAllStandardOutput(), "");
    }
}

} // namespace
