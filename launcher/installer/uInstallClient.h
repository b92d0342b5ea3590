#pragma once
// The installer's work: puts the client, its spreadsheet reader and its web view module under the
// user's own data folder and adds the client, with its icon, to the desktop's application menu.
// Needs no root; a second run replaces the first.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace quillet::installer
{

struct InstallResult {
    bool installed = false;
    QString folder;          // the folder the client is installed in
    QString why;             // what failed, when nothing was installed
    bool earlierKept = true; // no file of an earlier installation has been replaced
    QStringList warnings;    // what went wrong once the installation was in place, if anything
};

// Told, from the installing thread, how many of all the bytes to write are written, and the name
// of the file being written.
using InstallProgress = std::function<void(qint64 written, qint64 total, const QString &file)>;

// Told, from the installing thread, what the installation waits for (another installation that
// is putting its files in place): when the wait begins, then every tenth of a second, and once
// more when the other has ended. Answers whether to go on waiting; false gives up, and nothing is
// installed.
using KeepWaiting = std::function<bool(const QString &what)>;

// Installs the files found in `source` (the unpacked archive). Every file is written completely
// beside its final name before the first one replaces an old one, so a failure while writing
// leaves an earlier installation as it was. An installed name is replaced, never written
// through: a symbolic link there gives way to the file and what it pointed to stays untouched.
// One installation at a time: another one waits for it (without keepWaiting, as long as it
// takes). Runs in any thread.
InstallResult installClient(const QString &source, const InstallProgress &progress = {},
                            const KeepWaiting &keepWaiting = {});

// The menu entry that starts the client at `program` and shows the icon at `icon`. The paths may
// hold no control character but a tab or a carriage return.
QByteArray desktopEntry(const QString &program, const QString &icon);

// `text` with the backslash and every control character written as an escape: \\, \t, \r and \n
// as a desktop entry's string values take them, any other as \xHH. For the menu entry.
QString escapedText(const QString &text);

// escapedText() for a line printed on a terminal, which must neither act on a control character
// of a folder's name nor show the name reordered: the bidirectional controls (U+202E and its
// kind) are written as \uHHHH too.
QString terminalText(const QString &text);

} // namespace quillet::installer
