#include "core/udm.h"

#include "core/Ulog.h"
#include "core/uFontManager.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Resources.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

using namespace quillet::platform;

QString DataDir;
QByteArray ServerUrl;
QByteArray ExhibitionUrl;
Tdm *dm = nullptr;

namespace
{

const QString kResourceType = QStringLiteral("QLTDATA");

// The default files and their resource numbers.
struct DefaultFile {
    const char *name;
    int resourceId;
};
constexpr DefaultFile kDefaultFiles[] = {{"config.ini", 106},
                                         {"font.mdb", 107},
                                         {"mp.mdb", 108},
                                         {"capturedb.mdb", 109},
                                         {"MemberList.xls", 110}};
constexpr int kMemberListResource = 110;

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes the resource under a temporary name and renames it into place, so an interrupted or
// failed write never leaves a half-made file that a later start would take for a good one.
void writeResourceIfMissing(const QString &path, int resourceId, bool ownerOnly)
{
    if (QFile::exists(path))
        return;
    const auto bytes = loadResource(kResourceType, resourceId);
    if (!bytes)
        throw TdmCreateError(QStringLiteral("程序中缺少内嵌文件 %1").arg(resourceId));
    // Unbuffered, so a short write (disk full, file size limit) shows in write()'s result: a
    // buffered QSaveFile can commit a cut-off file when the final flush falls short.
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        (ownerOnly && !file.setPermissions(kOwnerOnly)))
        reason = file.errorString();
    else if (file.write(*bytes) != bytes->size())
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (!file.commit())
        reason = file.errorString();
    if (!reason.isNull())
        throw TdmCreateError(QStringLiteral("无法创建文件“%1”：%2").arg(path, reason));
}

void makeFolder(const QString &path, bool ownerOnly)
{
    if (!(ownerOnly ? makePrivatePath(path) : QDir().mkpath(path)))
        throw TdmCreateError(QStringLiteral("无法创建文件夹“%1”").arg(path));
}

} // namespace

TdmCreateError::TdmCreateError(const QString &message) : std::runtime_error(message.toStdString())
{
}

QString ConfigIniPath()
{
    return DataDir + QStringLiteral("config.ini");
}

Tdm::Tdm(QObject *owner) : QObject(owner)
{
    DataDir = applicationDataFolder() + QStringLiteral("/quilletData/vivedirov/");
    makeFolder(DataDir, true);
    // The folder holds the account and the local card library: owner only, also when an
    // earlier program made it with wider rights.
    QFile::setPermissions(DataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ExtractEmbeddedFiles();
    ReadConfig();
    SetServiceUrls(ServerUrl, ExhibitionUrl);
    DataModuleCreate();
}

Tdm::~Tdm()
{
    ReleaseFontStore(&FontDb);
    if (dm == this)
        dm = nullptr;
}

void Tdm::ExtractEmbeddedFiles()
{
    for (const DefaultFile &f : kDefaultFiles)
        ExtractResourceFile(QString::fromLatin1(f.name), f.resourceId);

    // The member template also goes where the spreadsheet chooser opens.
    const QString files = documentsFolder() + QStringLiteral("/Quillet/Files/");
    makeFolder(files, false);
    writeResourceIfMissing(files + QStringLiteral("MemberList.xls"), kMemberListResource, false);
}

void Tdm::ExtractResourceFile(const QString &fileName, int resourceId)
{
    writeResourceIfMissing(DataDir + fileName, resourceId, true);
}

void Tdm::ReadConfig()
{
    const IniFile ini(ConfigIniPath());
    ServerUrl = toCodePage936(
        ini.readString(QStringLiteral("SERVER"), QStringLiteral("URL"), kDefaultServerUrl));
    ExhibitionUrl = toCodePage936(ini.readString(
        QStringLiteral("SERVER"), QStringLiteral("URLZHANHUI"), kDefaultExhibitionUrl));
    PrintLog = ini.readInteger(QStringLiteral("SETTINGS"), QStringLiteral("PRINTLOG"), 0);
}
