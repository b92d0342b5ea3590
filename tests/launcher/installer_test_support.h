#pragma once
// What the installer's tests share: the unpacked archive the installer installs from, and the
// environment the installer program runs in.
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace quillet::test
{

// The client's logo, the icon the archive carries.
inline QByteArray clientLogo()
{
    return readFile(QDir::cleanPath(fixturePath("../../resources/shell/logo.png")));
}

// The unpacked archive in the folder `stage`: the client, its reader, its web view module and its
// icon; with `withProgram`, the installer program of this build too.
inline QString makeInstallerStage(const QString &stage, const QByteArray &client,
                                  bool withProgram = false)
{
    EXPECT_TRUE(QDir().mkpath(stage));
    writeFile(stage + "/QuilletClient", client);
    writeFile(stage + "/quillet-xlsreader", "reader program " + client.left(20));
    writeFile(stage + "/libquillet_webview.so", "web view module " + client.left(20));
    writeFile(stage + "/quillet-client.png", clientLogo());
    if (withProgram) {
        EXPECT_TRUE(QFile::copy(QUILLET_INSTALLER, stage + "/quillet-installer"));
    }
    return stage;
}

// This process's environment less the display's, with `changes` (nullopt removes a variable).
inline QProcessEnvironment
installerEnvironment(const std::map<QString, std::optional<QString>> &changes)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &name : QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        e.remove(name);
    for (const auto &[name, value] : changes) {
        if (value)
            e.insert(name, *value);
        else
            e.remove(name);
    }
    return e;
}

// Whether process `pid` waits, blocked, for a lock another holds (the system lists such a waiter
// in /proc/locks with "->"). An installation never does: it says that it waits, and can be given
// up meanwhile.
inline bool blockedOnALock(qint64 pid)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // "1: -> FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields[1] == "->" && fields[5].toLongLong() == pid)
            return true;
    }
    return false;
}

// Waits until `ready` holds; fails at once, saying so, where process `pid` blocks on a lock
// instead (nothing it waits for can come then). Whether `ready` holds.
inline bool readyUnlessBlocked(const std::function<bool()> &ready, qint64 pid)
{
    waitUntil([&] { return ready() || blockedOnALock(pid); });
    if (ready())
        return true;
    ADD_FAILURE() << "the installation blocks on the folder's lock instead of saying that it waits";
    return false;
}

// Another installation putting its files in place: it holds the installation folder (made here
// when missing) until it ends.
class OtherInstallation
{
  public:
    explicit OtherInstallation(const QString &folder)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~OtherInstallation() { end(); }
    OtherInstallation(const OtherInstallation &) = delete;
    OtherInstallation &operator=(const OtherInstallation &) = delete;

    void end()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

} // namespace quillet::test
