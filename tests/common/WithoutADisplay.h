#pragma once
// A built windowed program started where no display can be reached: from a text console, with a
// DISPLAY nobody serves (ssh's, once the desktop it forwarded is gone), on a Wayland display
// without its compositor. It must end at once with exit code 1 and one line on stderr saying it
// needs a desktop session: no abort, none of Qt's lines.
#include "common/UiWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace quillet::test
{

// A loopback port that refuses every connection while it lives: bound, never listening.
class RefusingPort
{
  public:
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    int port() const { return port_; } // 0 when none could be bound

  private:
    int fd_;
    int port_ = 0;
};

// Runs `binary` (which calls itself `name` in its line) in each case, in a private folder
// `runtimeDir` of the caller's for the Wayland cases. The rest of the environment is the test's.
inline void expectEachEndsForWantOfADisplay(const QString &binary, const QString &name,
                                            const QString &runtimeDir)
{
    ASSERT_TRUE(QFileInfo(binary).isExecutable()) << binary.toStdString() << " is not built";
    ASSERT_TRUE(QDir().mkpath(runtimeDir));
    ASSERT_TRUE(
        QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // An X display on a port that refuses: X11 display N listens on TCP port 6000 + N.
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 6000) << "no loopback port to refuse on";
    const QString gone = QStringLiteral("127.0.0.1:%1").arg(refusing.port() - 6000);
    const QString noCompositor = QStringLiteral("quillet-no-compositor");
    const bool waylandPlugin = !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms")
                                    .entryList({"libqwayland-generic.so"})
                                    .isEmpty();
    const struct {
        const char *what;
        QStringList set;
        std::optional<QString> why; // how the line starts after the name, where it is sure
        bool needsWaylandPlugin;
    } cases[] = {
        {"a text console: no display named", {}, QStringLiteral("没有可用的显示器。"), false},
        {"a DISPLAY nobody serves", {"DISPLAY=" + gone}, "无法连接显示器 " + gone + "。", false},
        // Qt tries its Wayland platform where it has it, then X11.
        {"a Wayland session's display without its compositor",
         {"WAYLAND_DISPLAY=" + noCompositor, "XDG_SESSION_TYPE=wayland"},
         std::nullopt,
         false},
        {"Qt's Wayland platform named, on a display without its compositor",
         {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + noCompositor},
         "无法连接显示器 " + noCompositor + "。",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsWaylandPlugin && !waylandPlugin) {
            std::printf("[ NOTE     ] not tried, Qt has no Wayland platform here: %s\n", c.what);
            continue;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &variable :
             QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(variable);
        // Where libwayland looks for the display (else it says on stderr it has no such folder).
        env.insert("XDG_RUNTIME_DIR", runtimeDir);
        for (const QString &setting : c.set)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(kEventWaitMs)) << program.errorString().toStdString();
        if (!program.waitForFinished(kEventWaitMs)) {
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "still running; stderr so far:\n"
                          << program.readAllStandardError().toStdString();
            continue;
        }
        const QString err = QString::fromUtf8(program.readAllStandardError());
        SCOPED_TRACE("its stderr:\n" + err.toStdString());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
            << "ended by a signal (an abort, and a core dump where they are kept)";
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_FALSE(err.contains("Reinstalling")) << "Qt's own lines";
        EXPECT_EQ(err.count(u'\n'), 1) << "not one line";
        EXPECT_TRUE(err.endsWith(u'\n'));
        EXPECT_TRUE(err.startsWith(name + ": " + c.why.value_or(QString())));
        EXPECT_TRUE(err.contains("本程序需要桌面会话：请在桌面会话的终端中启动"));
    }
}

} // namespace quillet::test
