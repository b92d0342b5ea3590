#pragma once
// A built windowed program started where no display can be reached: from a text console, with a
// DISPLAY nobody serves (ssh's, once the desktop it forwarded is gone), on a Wayland display
// without its compositor or without XDG_RUNTIME_DIR (after su), on an X server that refuses it.
// It must end at once with exit code 1 and one line on stderr saying it needs a desktop session:
// no abort, none of Qt's lines, none of libwayland's; only an X server's refusal, which libxcb
// prints as it connects, comes before it.
#include "common/LoopbackPorts.h"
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

namespace quillet::test
{

// An X server of the test's own (Xvfb) whose key is in no file a client reads: it refuses every
// connection's authorization, as a desktop's server does a program that lost XAUTHORITY.
class RefusingXServer
{
  public:
    explicit RefusingXServer(const QString &folder)
    {
        // One MIT-MAGIC-COOKIE-1 record for any address, as xauth writes it.
        QByteArray record("\xff\xff");
        for (const QByteArray &field :
             {QByteArray(), QByteArray(), QByteArray("MIT-MAGIC-COOKIE-1"), QByteArray(16, 'k')})
            record.append(char(field.size() >> 8)).append(char(field.size())).append(field);
        QFile keys(folder + "/server-keys");
        if (!keys.open(QIODevice::WriteOnly) || keys.write(record) != record.size()) {
            ADD_FAILURE() << "cannot write " << keys.fileName().toStdString();
            return;
        }
        keys.close();
        server_.start("Xvfb", {"-displayfd", "1", "-auth", keys.fileName(), "-nolisten", "tcp"});
        if (!waitUntil([this] {
                return server_.canReadLine() || server_.state() == QProcess::NotRunning;
            }) ||
            !server_.canReadLine()) {
            ADD_FAILURE() << "Xvfb did not start: " << server_.errorString().toStdString() << '\n'
                          << server_.readAllStandardError().toStdString();
            return;
        }
        display_ = u':' + QString::fromLatin1(server_.readLine().trimmed());
    }
    ~RefusingXServer()
    {
        // Asked to end, so that it removes its socket and lock file.
        server_.terminate();
        if (!server_.waitForFinished(kEventWaitMs))
            server_.kill();
        server_.waitForFinished(kEventWaitMs);
    }
    RefusingXServer(const RefusingXServer &) = delete;
    RefusingXServer &operator=(const RefusingXServer &) = delete;

    QString display() const { return display_; } // empty when it did not start

  private:
    QProcess server_;
    QString display_;
};

// Runs `binary` in each case, in a private folder `runtimeDir` of the caller's for the Wayland
// cases. The rest of the environment is the test's. Its line is "<name>: <why>本程序需要桌面会话：
// 请在桌面会话的终端中启动<hint>。".
inline void expectEachEndsForWantOfADisplay(const QString &binary, const QString &name,
                                            const QString &hint, const QString &runtimeDir)
{
    ASSERT_TRUE(QFileInfo(binary).isExecutable()) << binary.toStdString() << " is not built";
    ASSERT_TRUE(QDir().mkpath(runtimeDir));
    ASSERT_TRUE(
        QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // An X display on a port that refuses: X11 display N listens on TCP port 6000 + N.
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 6000) << "no loopback port to refuse on";
    const QString gone = QStringLiteral("127.0.0.1:%1").arg(refusing.port() - 6000);
    const RefusingXServer refusingX(runtimeDir);
    ASSERT_FALSE(refusingX.display().isEmpty());
    const QString noCompositor = QStringLiteral("quillet-no-compositor");
    const bool waylandPlugin = !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms")
                                    .entryList({"libqwayland-generic.so"})
                                    .isEmpty();
    const struct {
        const char *what;
        QStringList set, unset;
        QString why;
        QString before = {}; // what the system's libraries print first
        bool needsWaylandPlugin = false;
    } cases[] = {
        {"a text console: no display named", {}, {}, "没有可用的显示器。"},
        {"a DISPLAY nobody serves", {"DISPLAY=" + gone}, {}, "无法连接显示器 " + gone + "。"},
        // Qt tries its Wayland platform where it has it, then X11.
        {"a Wayland session's display without its compositor",
         {"WAYLAND_DISPLAY=" + noCompositor, "XDG_SESSION_TYPE=wayland"},
         {},
         waylandPlugin ? "无法连接显示器 " + noCompositor + "。"
                       : QStringLiteral("没有可用的显示器。")},
        {"Qt's Wayland platform named, on a display without its compositor",
         {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + noCompositor},
         {},
         "无法连接显示器 " + noCompositor + "。",
         {},
         true},
        // libwayland looks for a named display in XDG_RUNTIME_DIR, which su and sudo drop.
        {"a Wayland display named, without XDG_RUNTIME_DIR",
         {"WAYLAND_DISPLAY=wayland-0"},
         {"XDG_RUNTIME_DIR"},
         "无法连接显示器 wayland-0。"},
        {"a Wayland session without XDG_RUNTIME_DIR",
         {"XDG_SESSION_TYPE=wayland"},
         {"XDG_RUNTIME_DIR"},
         "没有可用的显示器。",
         {},
         true},
        {"an X server that refuses the connection's authorization",
         {"DISPLAY=" + refusingX.display(), "XAUTHORITY=" + runtimeDir + "/no-keys"},
         {},
         "无法连接显示器 " + refusingX.display() + "。",
         "Authorization required, but no authorization protocol specified\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsWaylandPlugin && !waylandPlugin) {
            std::printf("[ NOTE     ] not tried, Qt has no Wayland platform here: %s\n", c.what);
            continue;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &variable : QStringList{"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                                   "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"} +
                                           c.unset)
            env.remove(variable);
        // Where libwayland looks for the display, unless the case is about its absence.
        if (!c.unset.contains("XDG_RUNTIME_DIR"))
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
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
            << "ended by a signal (an abort, and a core dump where they are kept)";
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), QString());
        const QString line =
            name + ": " + c.why + "本程序需要桌面会话：请在桌面会话的终端中启动" + hint + "。\n";
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()), c.before + line);
    }
}

} // namespace quillet::test
