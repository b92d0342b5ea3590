#pragma once
// Pictures of windows for a look by eye, saved only when asked for: QUILLET_SCREENSHOT names the
// folder they go to. Run a program's picture tests under Xvfb with the xcb platform, e.g.
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a card_tests
//   --gtest_filter='*Picture*:*Screenshot*'
#include "common/UiWait.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWindow>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace quillet::test
{

// The folder pictures are saved in, made when missing; empty when none are asked for.
inline QString screenshotFolder()
{
    const QString folder = qEnvironmentVariable("QUILLET_SCREENSHOT");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// Saves the whole screen, window manager's frames included, as `name` in the folder, once the
// window manager has shown `shown` and handed it the focus, so that its frame is there and no
// other window's.
inline void saveScreenWhenActive(QWidget *shown, const QString &name)
{
    EXPECT_TRUE(waitUntil([&] {
        return shown->windowHandle() && shown->windowHandle()->isExposed() &&
               shown->isActiveWindow();
    })) << name.toStdString();
    shown->repaint();
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(screenshotFolder() + "/" + name));
}

inline constexpr char kNoScreenshotFolder[] =
    "set QUILLET_SCREENSHOT to a folder to save the pictures";

} // namespace quillet::test

// Skips a picture test when no pictures are asked for. GTEST_SKIP leaves only the function it
// stands in, so this stands in the test's own body or its fixture's SetUp.
#define QUILLET_SKIP_WITHOUT_SCREENSHOTS()                                                         \
    do {                                                                                           \
        if (::quillet::test::screenshotFolder().isEmpty())                                         \
            GTEST_SKIP() << ::quillet::test::kNoScreenshotFolder;                                  \
    } while (false)
