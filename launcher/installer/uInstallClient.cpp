#include "launcher/installer/uInstallClient.h"

#include "launcher/uSetupFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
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
    std::unique_ptr<QSaveFile> written;
};

// Exec takes the path in double quotes: " ` $ \ are escaped inside them, then every backslash is
// doubled by the file's string rule, and % is doubled by the field-code rule.
QString execValue(const QString &program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

} // namespace

QByteArray desktopEntry(const QString &program, const QString &icon)
{
    // Icon is a plain string: only the backslash is escaped.
    QString iconValue = icon;
    iconValue.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\n"
                          "Terminal=false\nCategories=Office;\n")
        .arg(menuName(), execValue(program), iconValue)
        .toUtf8();
}

InstallResult installClient(const QString &source, const InstallProgress &progress)
{
    const QString data = launcher::applicationDataFolder();
    InstallResult result;
    result.folder = data + QStringLiteral("/quillet");
    const QString apps = data + QStringLiteral("/applications");
    const QString icons = data + QStringLiteral("/icons/hicolor/256x256/apps");
    const QString program = result.folder + QStringLiteral("/QuilletClient");
    // It would end the menu entry's Exec line early.
    if (program.contains(u'\n')) {
        result.why = QStringLiteral("文件夹名称中含有换行符：%1").arg(result.folder);
        return result;
    }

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

    for (const QString &folder : {result.folder, apps, icons}) {
        if (!launcher::makePath(folder, 0777, &result.why))
            return result;
    }

    qint64 total = 0;
    for (const Piece &piece : pieces)
        total += piece.source->size();
    qint64 before = 0;
    for (Piece &piece : pieces) {
        const QString name = QFileInfo(piece.target).fileName();
        const auto written = [&](qint64 bytes) {
            if (progress)
                progress(before + bytes, total, name);
        };
        written(0);
        QString why;
        piece.written =
            launcher::writeReplacement(piece.target, *piece.source, piece.mode, &why, written);
        if (!piece.written) {
            result.why = QStringLiteral("无法写入“%1”：%2").arg(piece.target, why);
            return result;
        }
        before += piece.source->size();
    }
    for (Piece &piece : pieces) {
        if (!piece.written->commit()) {
            result.why =
                QStringLiteral("无法替换“%1”：%2").arg(piece.target, piece.written->errorString());
            return result;
        }
        result.earlierKept = false;
    }
    result.installed = true;
    return result;
}

} // namespace quillet::installer
