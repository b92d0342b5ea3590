#pragma once
// The installer's work: puts the client, its spreadsheet reader and its web view module under the
// user's own data folder and adds the client, with its icon, to the desktop's application menu.
// Needs no root; a second run replaces the first.
#include <QByteArray>
#include <QString>
#include <functional>

namespace quillet::installer
{

struct InstallResult {
    bool installed = false;
    QString folder;          // the folder the client is installed in
    QString why;             // what failed, when nothing was installed
    bool earlierKept = true; // no file of an earlier installation has been replaced
};

// Told, from the installing thread, how many of all the bytes to write are written, and the name
// of the file being written.
using InstallProgress = std::function<void(qint64 written, qint64 total, const QString &file)>;

// Installs the files found in `source` (the unpacked archive). Every file is written completely
// beside its final name before the first one replaces an old one, so a failure while writing
// leaves an earlier installation as it was. An installed name is replaced, never written
// through: a symbolic link there gives way to the file and what it pointed to stays untouched.
// Runs in any thread.
InstallResult installClient(const QString &source, const InstallProgress &progress = {});

// The menu entry that starts the client at `program` and shows the icon at `icon`. The paths may
// hold no control character but a tab or a carriage return.
QByteArray desktopEntry(const QString &program, const QString &icon);

// `text` with the backslash and every control character written as an escape: \\, \t, \r and \n
// as a desktop entry's string values take them, any other as \xHH. For the menu entry, and for
// a line printed on a terminal, which must not act on a control character of a folder's name.
QString escapedText(const QString &text);

} // namespace quillet::installer
