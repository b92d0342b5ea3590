/*
 * Prepares the per-user data folder, restores any missing default file from resources embedded in
 * the program, and loads the service URLs into globals. Tdm's constructor runs these steps in a
 * fixed order: folder, files, configuration, service URLs, then DataModuleCreate. A write failure
 * throws TdmCreateError before the later steps run.
 */
#include "core/udm.h"

#include "core/Ulog.h"
#include "core/uFontManager.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"
#include "platform/SafeWrite.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
// Each default file with its resource number. MemberList.xls goes to DataDir and, through
// kMemberListResource, also to the sample path.
constexpr DefaultFile kDefaultFiles[] = {{"config.ini", 106},
                                         {"font.mdb", 107},
                                         {"mp.mdb", 108},
                                         {"capturedb.mdb", 109},
                                         {"MemberList.xls", 110}};
constexpr int kMemberListResource = 110;

// Never a half-made file that a later start would take for a good one.
void writeResourceIfMissing(const QString &path, int resourceId, bool ownerOnly)
{
    // An existing file is never overwritten, so a user's edited config.ini or databases survive
    // every start.
    if (QFile::exists(path))
        return;
    const auto bytes = loadResource(kResourceType, resourceId);
    if (!bytes)
        throw TdmCreateError(QStringLiteral("程序中缺少内嵌文件 %1").arg(resourceId));
    QString reason;
    // Owner-only files get kOwnerReadWrite and the sample gets kDocumentMode; the reason
    // writeFileSafely reports goes into the error message.
    if (!writeFileSafely(path, *bytes, ownerOnly ? kOwnerReadWrite : kDocumentMode, &reason))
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

QString MemberListSamplePath()
{
    return documentsFolder() + QStringLiteral("/Quillet/Files/MemberList.xls");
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
    // ReadConfig fills ServerUrl and ExhibitionUrl, so it must run before SetServiceUrls.
    ReadConfig();
    SetServiceUrls(ServerUrl, ExhibitionUrl);
    DataModuleCreate();
}

Tdm::~Tdm()
{
    ReleaseFontStore(&FontDb);
    // The global is cleared only when it still points here, so deleting some other Tdm leaves dm
    // alone.
    if (dm == this)
        dm = nullptr;
}

void Tdm::ExtractEmbeddedFiles()
{
    for (const DefaultFile &f : kDefaultFiles)
        ExtractResourceFile(QString::fromLatin1(f.name), f.resourceId);

    // The member template also goes where the spreadsheet chooser opens.
    const QString sample = MemberListSamplePath();
    // The sample's folder gets default rights, unlike DataDir; the trailing slash matches
    // DataDir's form.
    makeFolder(QFileInfo(sample).path() + u'/', false);
    writeResourceIfMissing(sample, kMemberListResource, false);
}

void Tdm::ExtractResourceFile(const QString &fileName, int resourceId)
{
    writeResourceIfMissing(DataDir + fileName, resourceId, true);
}

void Tdm::ReadConfig()
{
    // The URLs are kept as code-page 936 bytes.
    ServerUrl = toCodePage936(quillet::config::MainServiceUrl.get());
    ExhibitionUrl = toCodePage936(quillet::config::ExhibitionServiceUrl.get());
    PrintLog = quillet::config::PrintLog.get();
}
