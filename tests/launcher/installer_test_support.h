#pragma once
// What the installer's tests share: the unpacked archive the installer installs from, and the
// environment the installer program runs in.
#include "common/FileHelpers.h"
#include "common/TestEnv.h"
#include "common/UiWait.h"
#include "launcher/installer/uDisplayProbe.h"

#include <QDir>
#include <QFile>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <arpa/inet.h>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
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

// A socket bound to the loopback address at the port of an X display (6000 + its number), the
// first free one from `first` on (fewer than 200 on), and listening where `listening`; its
// display's number in `number`. -1 when none is free.
inline int bindDisplayPort(int first, bool listening, int *number, int flags = 0)
{
    for (int n = first; n < first + 200; ++n) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
            (!listening || ::listen(fd, 16) == 0)) {
            *number = n;
            return fd;
        }
        ::close(fd);
    }
    return -1;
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

// Waits until `ready` holds, which is `what` (for the test's message); fails at once, saying so,
// where the installation blocks on a lock instead, or where `installer` (when one is named: else
// the installation runs in this process) has ended: nothing it waits for can come then. A wait
// that runs out fails, saying what it waited for. Whether `ready` holds.
inline bool readyUnlessBlocked(const std::function<bool()> &ready, const std::string &what,
                               const QProcess *installer = nullptr)
{
    const qint64 pid = installer ? installer->processId() : ::getpid();
    bool blocked = false;
    const auto ended = [&] { return installer && installer->state() == QProcess::NotRunning; };
    waitUntil([&] {
        blocked = blockedOnALock(pid);
        return ready() || blocked || ended();
    });
    if (ready())
        return true;
    if (blocked) {
        ADD_FAILURE() << "waited for " << what
                      << "; the installation blocks on the folder's lock instead of saying that "
                         "it waits";
    } else if (ended()) {
        ADD_FAILURE() << "waited for " << what << "; the installer ended instead, "
                      << (installer->exitStatus() == QProcess::CrashExit
                              ? std::string("killed by a signal")
                              : "with exit code " + std::to_string(installer->exitCode()));
    } else {
        ADD_FAILURE() << "waited for " << what
                      << ", in vain: the wait ran out, and the installation neither blocked on "
                         "the folder's lock nor ended";
    }
    return false;
}

// Where a grown window's centre stands against the screen's, `off` in logical pixels at the
// device pixel ratio `ratio`, the window grown by `growth` logical pixels; and what half the
// growth off says: the growth counted twice in centring it (above), or not at all (below:
// centred at the height it opened with).
inline std::string grownOffCentre(QPointF off, qreal growth, qreal ratio)
{
    const auto number = [](qreal n) { return QString::number(n).toStdString(); };
    std::string said = "its centre stands " + number(off.x()) + "," + number(off.y()) +
                       " logical pixels from the screen's centre, at a device pixel ratio of " +
                       number(ratio) + ", grown by " + number(growth) + " logical pixels";
    if (std::abs(off.y() + growth / 2) <= 1)
        said += ": half its growth above, the growth counted twice in centring it";
    else if (std::abs(off.y() - growth / 2) <= 1)
        said += ": half its growth below, centred at the height it opened with";
    return said;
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

namespace quillet::installer
{

// The probe's verdict by name in a test's messages.
inline void PrintTo(DisplayProbe probe, std::ostream *out)
{
    switch (probe) {
    case DisplayProbe::NoDisplay:
        *out << "NoDisplay (no display named)";
        return;
    case DisplayProbe::Shown:
        *out << "Shown (its window was shown)";
        return;
    case DisplayProbe::NotShown:
        *out << "NotShown (not started, or ended without showing its window)";
        return;
    case DisplayProbe::Unanswered:
        *out << "Unanswered (given up: the display did not answer, or too slowly)";
        return;
    }
    *out << "DisplayProbe(" << static_cast<int>(probe) << ")";
}

} // namespace quillet::installer
