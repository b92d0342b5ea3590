#include "launcher/installer/uInstallClient.h"

#include "platform/Product.h"
#include "platform/SafeWrite.h"
#include "platform/StandardFolders.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <thread>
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

// Where an installation goes, below the user's data folder.
struct Targets {
    QString folder; // the client's own folder
    QString apps;   // the application menu's entries
    QString icons;  // the icon theme's folder for the client's icon
    QStringList all() const { return {folder, apps, icons}; }
};

// An exclusive lock on a folder, held while it lives, taken without waiting.
class FolderLock
{
  public:
    enum class State { Held, Busy, Failed };

    explicit FolderLock(const QString &folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Busy while another holds it.
    State tryToTake()
    {
        if (fd_ < 0)
            return State::Failed;
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return State::Held;
            if (errno != EINTR)
                return errno == EWOULDBLOCK ? State::Busy : State::Failed;
        }
    }

  private:
    int fd_;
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

// The characters that reorder how a terminal shows the text around them.
bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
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

QString terminalText(const QString &text)
{
    QString shown;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBidiControl(text[i]))
            continue;
        shown += escapedText(text.mid(from, i - from)) +
                 QStringLiteral("\\u%1").arg(int{text[i].unicode()}, 4, 16, QChar(u'0'));
        from = i + 1;
    }
    return shown + escapedText(text.mid(from));
}

QByteArray desktopEntry(const QString &program, const QString &icon)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\n"
                          "Terminal=false\nCategories=Office;\n")
        .arg(platform::productName(), execValue(program), escapedText(icon))
        .toUtf8();
}

namespace
{

// The folders to install into, or nullopt with the reason when their names cannot be used.
std::optional<Targets> checkedTargets(QString *why)
{
    const QString data = platform::exactApplicationDataFolder(why);
    if (data.isEmpty())
        return std::nullopt;
    Targets targets{data + QStringLiteral("/quillet"), data + QStringLiteral("/applications"),
                    data + QStringLiteral("/icons/hicolor/256x256/apps")};
    *why = unwritableInEntry(targets.folder);
    if (!why->isEmpty())
        return std::nullopt;
    return targets;
}

// Every file of the archive, opened before anything is written, and the menu entry. The
// spreadsheet reader and the web view module go first: the client is never there without them.
bool openPieces(const QString &source, const Targets &targets, std::vector<Piece> &pieces,
                QString *why)
{
    const struct {
        QString name;
        const QString &folder;
        Mode mode;
    } files[] = {
        {QStringLiteral("quillet-xlsreader"), targets.folder, kProgramMode},
        {QStringLiteral("libquillet_webview.so"), targets.folder, kDataMode},
        {QStringLiteral("QuilletClient"), targets.folder, kProgramMode},
        {QStringLiteral("quillet-client.png"), targets.icons, kDataMode},
    };
    for (const auto &f : files) {
        auto file = std::make_unique<QFile>(source + u'/' + f.name);
        if (!file->open(QIODevice::ReadOnly)) {
            *why =
                QStringLiteral("安装包中的文件“%1”无法读取：%2").arg(f.name, file->errorString());
            return false;
        }
        pieces.push_back({std::move(file), f.folder + u'/' + f.name, f.mode, nullptr});
    }
    auto entry = std::make_unique<QBuffer>();
    entry->setData(desktopEntry(targets.folder + QStringLiteral("/QuilletClient"),
                                targets.icons + QStringLiteral("/quillet-client.png")));
    entry->open(QIODevice::ReadOnly);
    pieces.push_back({std::move(entry), targets.apps + QStringLiteral("/quillet-client.desktop"),
                      kDataMode, nullptr});
    return true;
}

// A name no file can replace fails before anything is written, not halfway through the renames;
// then the folders are made.
bool namesReady(const std::vector<Piece> &pieces, const Targets &targets, QString *why)
{
    for (const Piece &piece : pieces) {
        QString reason;
        if (!platform::StagedFile::canReplace(piece.target, &reason)) {
            *why = QStringLiteral("无法替换“%1”：%2").arg(piece.target, reason);
            return false;
        }
    }
    for (const QString &folder : targets.all()) {
        if (!platform::makePath(folder, 0777, why))
            return false;
    }
    return true;
}

// One run at a time puts files in place; only then are a killed run's leftovers known to be
// leftovers. Where the folder cannot be locked they stay. False when the caller gave up waiting
// for another run.
bool takeTurn(FolderLock &lock, const std::vector<Piece> &pieces, const KeepWaiting &keepWaiting,
              QString *why)
{
    const auto givenUp = [&] {
        if (!keepWaiting ||
            keepWaiting(QStringLiteral("另一个安装程序正在运行，等它结束后继续安装。")))
            return false;
        *why = QStringLiteral("安装已取消：另一个安装程序仍在运行。");
        return true;
    };
    bool waited = false;
    FolderLock::State state = lock.tryToTake();
    while (state == FolderLock::State::Busy) {
        waited = true;
        if (givenUp())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state = lock.tryToTake();
    }
    // A user who gave up as the other ended is heard too: the turn is taken only now.
    if (waited && givenUp())
        return false;
    if (state == FolderLock::State::Held) {
        for (const Piece &piece : pieces)
            platform::StagedFile::removeLeftovers(piece.target);
    }
    return true;
}

// Writes every piece whole beside its target.
bool stagePieces(std::vector<Piece> &pieces, const InstallProgress &progress, QString *why)
{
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
        QString reason;
        piece.written = platform::StagedFile::write(piece.target, copy, piece.mode, &reason);
        if (!piece.written) {
            *why = QStringLiteral("无法写入“%1”：%2")
                       .arg(piece.target, readError.isEmpty() ? reason : readError);
            return false;
        }
        before += piece.source->size();
    }
    return true;
}

// Puts every piece in place, then syncs the folders. Once every name is replaced the client is
// installed; a folder that cannot be synced then is a warning, not a failure, and the others are
// synced all the same.
void commitAndSync(std::vector<Piece> &pieces, const Targets &targets, InstallResult &result)
{
    for (Piece &piece : pieces) {
        QString why;
        if (!piece.written->commit(&why)) {
            result.why = QStringLiteral("无法替换“%1”：%2").arg(piece.target, why);
            return;
        }
        result.earlierKept = false;
    }
    result.installed = true;
    for (const QString &folder : targets.all()) {
        QString why;
        if (!platform::syncFolder(folder, &why))
            result.warnings.append(
                QStringLiteral("文件夹“%1”未能同步到磁盘，突然断电可能使安装不完整：%2")
                    .arg(folder, why));
    }
}

} // namespace

InstallResult installClient(const QString &source, const InstallProgress &progress,
                            const KeepWaiting &keepWaiting)
{
    InstallResult result;
    const std::optional<Targets> targets = checkedTargets(&result.why);
    if (!targets)
        return result;
    result.folder = targets->folder;
    std::vector<Piece> pieces;
    if (!openPieces(source, *targets, pieces, &result.why) ||
        !namesReady(pieces, *targets, &result.why))
        return result;
    FolderLock lock(targets->folder);
    if (!takeTurn(lock, pieces, keepWaiting, &result.why) ||
        !stagePieces(pieces, progress, &result.why))
        return result;
    commitAndSync(pieces, *targets, result);
    return result;
}

} // namespace quillet::installer
