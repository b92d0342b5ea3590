#include "launcher/installer/uInstallClient.h"

#include "platform/Product.h"
#include "platform/SafeWrite.h"
#include "platform/StandardFolders.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace quillet::installer
{

namespace
{

using Mode = QFileDevice::Permissions;
const Mode kProgramMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
const Mode kDataMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther;

// One file to install: its bytes, its final path and mode, and its new file until it is put in
// place.
struct Piece {
    std::unique_ptr<QIODevice> source;
    QString target;
    Mode mode;
    std::unique_ptr<platform::StagedFile> written;
};

// Holds an exclusive lock on a folder while it lives; waits for another holder to let go.
class FolderLock
{
  public:
    explicit FolderLock(const QString &folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int locked = -1;
        while (fd_ >= 0 && (locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        held_ = locked == 0;
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

// Exec takes the path in double quotes: " ` $ \ are escaped inside them, then the file's string
// rule escapes the backslashes (and tabs, carriage returns), and % is doubled by the field-code
// rule. GLib looks for the program before it undoes the doubling, and finds none at a path with
// "%": such a path is handed to env, which GLib finds.
QString execValue(const QString &program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    const QString value = escapedText(u'"' + quoted + u'"').replace(u'%', QStringLiteral("%%"));
    return program.contains(u'%') ? QStringLiteral("env ") + value : value;
}

// Why a folder cannot be named in the menu entry, or an empty string when it can.
QString unwritableInEntry(const QString &folder)
{
    // It would end the entry's line early.
    if (folder.contains(u'\n'))
        return QStringLiteral("文件夹名称中含有换行符：%1").arg(folder);
    for (const QChar c : folder) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\r')
            return QStringLiteral("文件夹名称中含有控制字符：%1").arg(folder);
    }
    return QString();
}

} // namespace

QString escapedText(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(int{c.unicode()}, 2, 16, QChar(u'0'));
        else
            escaped += c;
    }
    return escaped;
}

QByteArray desktopEntry(const QString &program, const QString &icon)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\n"
                          "Terminal=false\nCategories=Office;\n")
        .arg(platform::productName(), execValue(program), escapedText(icon))
        .toUtf8();
}

InstallResult installClient(const QString &source, const InstallProgress &progress)
{
    InstallResult result;
    const QString data = platform::exactApplicationDataFolder(&result.why);
    if (data.isEmpty())
        return result;
    result.folder = data + QStringLiteral("/quillet");
    const QString apps = data + QStringLiteral("/applications");
    const QString icons = data + QStringLiteral("/icons/hicolor/256x256/apps");
    const QString program = result.folder + QStringLiteral("/QuilletClient");
    result.why = unwritableInEntry(result.folder);
    if (!result.why.isEmpty())
        return result;

    // The spreadsheet reader and the web view module go first: the client is never there
    // without them. Every file of the archive is opened before anything is written.
    const struct {
        QString name;
        const QString &folder;
        Mode mode;
    } files[] = {
        {QStringLiteral("quillet-xlsreader"), result.folder, kProgramMode},
        {QStringLiteral("libquillet_webview.so"), result.folder, kDataMode},
        {QStringLiteral("QuilletClient"), result.folder, kProgramMode},
        {QStringLiteral("quillet-client.png"), icons, kDataMode},
    };
    std::vector<Piece> pieces;
    for (const auto &f : files) {
        auto file = std::make_unique<QFile>(source + u'/' + f.name);
        if (!file->open(QIODevice::ReadOnly)) {
            result.why =
                QStringLiteral("安装包中的文件“%1”无法读取：%2").arg(f.name, file->errorString());
            return result;
        }
        pieces.push_back({std::move(file), f.folder + u'/' + f.name, f.mode, nullptr});
    }
    auto entry = std::make_unique<QBuffer>();
    entry->setData(desktopEntry(program, icons + QStringLiteral("/quillet-client.png")));
    entry->open(QIODevice::ReadOnly);
    pieces.push_back(
        {std::move(entry), apps + QStringLiteral("/quillet-client.desktop"), kDataMode, nullptr});

    // A name no file can replace fails before anything is written, not halfway through the
    // renames.
    for (const Piece &piece : pieces) {
        QString why;
        if (!platform::StagedFile::canReplace(piece.target, &why)) {
            result.why = QStringLiteral("无法替换“%1”：%2").arg(piece.target, why);
            return result;
        }
    }
    const QStringList folders = {result.folder, apps, icons};
    for (const QString &folder : folders) {
        if (!platform::makePath(folder, 0777, &result.why))
            return result;
    }
    // One run at a time puts files in place; only then are a killed run's leftovers known to be
    // leftovers. Where the folder cannot be locked they stay.
    const FolderLock lock(result.folder);
    if (lock.held()) {
        for (const Piece &piece : pieces)
            platform::StagedFile::removeLeftovers(piece.target);
    }

    qint64 total = 0;
    for (const Piece &piece : pieces)
        total += piece.source->size();
    qint64 before = 0;
    for (Piece &piece : pieces) {
        const QString name = QFileInfo(piece.target).fileName();
        if (progress)
            progress(before, total, name);
        QString readError;
        const auto copy = [&](QIODevice &out) {
            constexpr qsizetype kChunk = qsizetype{256} * 1024;
            QByteArray buffer(kChunk, Qt::Uninitialized);
            qint64 written = 0;
            for (;;) {
                const qint64 n = piece.source->read(buffer.data(), buffer.size());
                if (n == 0)
                    return true;
                if (n < 0) {
                    readError = piece.source->errorString();
                    return false;
                }
                if (out.write(buffer.constData(), n) != n)
                    return false;
                written += n;
                if (progress)
                    progress(before + written, total, name);
            }
        };
        QString why;
        piece.written = platform::StagedFile::write(piece.target, copy, piece.mode, &why);
        if (!piece.written) {
            result.why = QStringLiteral("无法写入“%1”：%2")
                             .arg(piece.target, readError.isEmpty() ? why : readError);
            return result;
        }
        before += piece.source->size();
    }
    for (Piece &piece : pieces) {
        QString why;
        if (!piece.written->commit(&why)) {
            result.why = QStringLiteral("无法替换“%1”：%2").arg(piece.target, why);
            return result;
        }
        result.earlierKept = false;
    }
    for (const QString &folder : folders) {
        QString why;
        if (!platform::syncFolder(folder, &why)) {
            result.why = QStringLiteral("无法写入“%1”：%2").arg(folder, why);
            return result;
        }
    }
    result.installed = true;
    return result;
}

} // namespace quillet::installer
