/*
 * Keeps the fonts the service knows in tblfont of font.mdb, downloads the missing ones into the
 * data folder's font/ folder, and registers the files with Qt's font database. SetFontStore must
 * run first; db() throws DatabaseError while no store is open. SynchroniseFonts runs the whole
 * sequence: it registers the files already on disk and merges the service's font list into the
 * table. It then compares the table with Qt's installed families, downloads each missing font's
 * style files, and refreshes KnownFonts. FindMissingFonts reads KnownFontMap as ListInstalledFonts
 * last reloaded it, so ListInstalledFonts must run first.
 */
#include "core/uFontManager.h"

#include "core/uFileNames.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "core/udm_transfer.h"
#include "platform/CodePage.h"
#include "platform/Database.h"
#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <algorithm>
#include <set>

// Holds the known families that Qt reports as installed, sorted case-insensitively.
QStringList KnownFonts;
std::vector<tagFontMap> KnownFontMap;

namespace
{

// Set by SetFontStore. ReleaseFontStore clears it only if it is passed this same database.
quillet::platform::Database *fontDb = nullptr;
QString dataFolder;
// Files already handed to the font database in this run.
std::set<QString> registeredFiles;

// Each bit set in a font's fnStyle stands for one file, named name_bit.ttf.
constexpr int kStyleBits[] = {1, 2, 4, 8};

quillet::platform::Database &db()
{
    if (!fontDb || !fontDb->isOpen())
        throw quillet::platform::DatabaseError(QStringLiteral("font.mdb is not open"));
    return *fontDb;
}

// Blanks and control characters off both ends.
QString trimControl(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Every code unit up to 0x20 counts, so tabs, line feeds and other C0 controls are trimmed
    // along with spaces.
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sorted, case-insensitive, duplicates ignored.
void addSorted(QStringList &list, const QString &name)
{
    const auto less = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    // An equal name at the insertion point is a duplicate, so "arial" is not added after "Arial".
    const auto at = std::lower_bound(list.begin(), list.end(), name, less);
    if (at != list.end() && sameName(*at, name))
        return;
    list.insert(at, name);
}

QString fontFileName(const QString &name, int bit)
{
    return name + QLatin1Char('_') + QString::number(bit) + QLatin1String(".ttf");
}

// A name from the service becomes part of a file name only when its files' names are plain
// names as they stand (the longest style number stands for all).
bool isPlainName(const QString &name)
{
    // Every style bit is a single digit, so bit 8 gives a name as long as any other. A name that
    // PlainFileName would change is refused, such as one with a separator, a control character, a
    // leading dot or more than 255 bytes.
    const QString file = fontFileName(name, 8);
    return !name.isEmpty() && PlainFileName(file) == file;
}

// TrueType, OpenType and collection files start with one of these.
bool looksLikeFont(const QByteArray &bytes)
{
    static const char *const magics[] = {"\x00\x01\x00\x00", "OTTO", "true", "typ1", "ttcf"};
    // Only the first four bytes are compared, and a reply shorter than four bytes never matches.
    return std::any_of(std::begin(magics), std::end(magics),
                       [&](const char *m) { return bytes.startsWith(QByteArray(m, 4)); });
}

void registerFile(const QString &path)
{
    // A path is added at most once per run, and only after Qt has accepted it; a rejected file is
    // tried again on a later call.
    if (registeredFiles.count(path) || !QFileInfo(path).isFile())
        return;
    if (QFontDatabase::addApplicationFont(path) >= 0)
        registeredFiles.insert(path);
}

// A font file, its extension in any case: fonts copied from Windows often end in ".TTF".
bool isFontFileName(const QString &file)
{
    return file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive);
}

// Every file of the font's styles is among `fonts` (font file names, each ending in ".ttf").
bool allStyleFilesPresent(const std::set<QString> &fonts, const QString &name, int style)
{
    // An unset bit needs no file. For style 5, both name_1.ttf and name_4.ttf must be present.
    return std::all_of(std::begin(kStyleBits), std::end(kStyleBits), [&](int bit) {
        return !(style & bit) || fonts.count(fontFileName(name, bit));
    });
}

} // namespace

namespace
{

// The font service's address is the caller's (BaseUrl), not one of the two services.
const quillet::api::MethodDesc<tagFontParam> kFontList{
    "getfontlist",
    quillet::api::Base::Main,
    "fontlist",
    {{"pageno", &tagFontParam::pageno}},
    {{"fontname", &tagFontParam::fontname},
     {"localname", &tagFontParam::localname},
     {"type", &tagFontParam::type}},
};

} // namespace

TFontListMethod::TFontListMethod() : TableMethod(kFontList) {}

void SetFontStore(quillet::platform::Database *fontDatabase, const QString &dataDir)
{
    fontDb = fontDatabase;
    dataFolder = dataDir;
}

void ReleaseFontStore(quillet::platform::Database *fontDatabase)
{
    if (fontDb == fontDatabase)
        fontDb = nullptr;
}

QString FontFolder()
{
    return dataFolder + QLatin1String("font/");
}

void SyncFontTable(const QByteArray &fontUrl)
{
    tagFontParam param;
    TFontListMethod method;
    method.Param = &param;
    method.BaseUrl = fontUrl;
    // A failed call or a non-zero result code leaves the table unchanged.
    if (!method.Execute() || method.GetCode() != 0)
        return;
    for (int i = 0; i < method.GetCount(); ++i)
        if (const auto *font = method.GetItemAs<tagFontParam>(i))
            InsertFontIfMissing(font->fontname, font->localname, font->type);
}

void InsertFontIfMissing(const QString &enName, const QString &localName, int style)
{
    auto &d = db();
    // fsEnName acts as the key: an existing row keeps its local name and style, and no second row
    // is added.
    if (d.countRows(QStringLiteral("select * from tblfont where fsEnName=?"), {enName}) > 0)
        return;
    d.execute(QStringLiteral("insert into tblfont (fsEnName,fsLocalName,fnStyle)values(?,?,?)"),
              {enName, localName, style});
}

void LoadKnownFontTable()
{
    KnownFontMap.clear();
    auto rows = db().query(QStringLiteral("select *  from tblfont"));
    const int en = rows.columnIndex(QStringLiteral("fsEnName"));
    const int local = rows.columnIndex(QStringLiteral("fsLocalName"));
    while (rows.next())
        KnownFontMap.push_back({rows.text(en), rows.text(local)});
}

bool IsKnownFont(const QString &name)
{
    // Both sides are trimmed and compared without regard to case, so a match on either the English
    // name or the local name makes the font known.
    const QString wanted = trimControl(name);
    return std::any_of(KnownFontMap.begin(), KnownFontMap.end(), [&](const tagFontMap &row) {
        return sameName(trimControl(row.EnName), wanted) ||
               sameName(trimControl(row.LocalName), wanted);
    });
}

void ListInstalledFonts(QStringList &list)
{
    // The table is reloaded first, so fonts that SyncFontTable has just inserted are counted.
    LoadKnownFontTable();
    list.clear();
    for (const QString &family : QFontDatabase::families()) {
        const QString name = trimControl(family);
        if (!name.isEmpty() && IsKnownFont(name))
            addSorted(list, name);
    }
}

void FindMissingFonts(const QStringList &installed, QStringList &missing)
{
    missing.clear();
    // A row counts as installed when either of its names is in the list. A missing font is listed
    // by its English name, which DownloadFont sends to the service.
    for (const tagFontMap &row : KnownFontMap) {
        if (installed.contains(row.EnName, Qt::CaseInsensitive) ||
            installed.contains(row.LocalName, Qt::CaseInsensitive))
            continue;
        missing.append(row.EnName);
    }
}

int GetFontStyle(const QString &name)
{
    auto rows =
        db().query(QStringLiteral("select * from tblfont where fsEnName=?"), QVariantList{name});
    // A font not in the table has style 0, so DownloadFont fetches nothing for it.
    if (!rows.next())
        return 0;
    return static_cast<int>(rows.integer(rows.columnIndex(QStringLiteral("fnStyle"))));
}

void DownloadFont(const QString &name, const QByteArray &fontUrl)
{
    const int style = GetFontStyle(name);
    if (!isPlainName(name))
        return;
    const QString folder = FontFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        throw FontError("Cannot create font directory.");
    // Downloading stops at the first style file that fails, before anything is registered. Files
    // already written stay on disk, and RegisterLocalFonts leaves the incomplete font
    // unregistered.
    for (int bit : kStyleBits)
        if ((style & bit) && !DownloadFontFile(name, folder, bit, fontUrl))
            return;
    // All four possible paths are offered; registerFile ignores the ones that do not exist.
    for (int bit : kStyleBits)
        registerFile(folder + fontFileName(name, bit));
}

bool DownloadFontFile(const QString &name, const QString &folder, int bit,
                      const QByteArray &fontUrl)
{
    TdmTransfer *transfer = CurrentTransfer();
    if (!transfer || !isPlainName(name))
        return false;
    // JSON quoting escapes any quotes and backslashes in the name.
    std::string quoted = quillet::json::writeCompact(quillet::json::text(name));
    quoted.pop_back(); // the line feed
    const QString body = QLatin1String("{\"fontname\":") + QString::fromStdString(quoted) +
                         QLatin1String(",\"type\":") + QString::number(bit) + QLatin1Char('}');
    QBuffer reply;
    reply.open(QIODevice::ReadWrite);
    try {
        // The body is sent in code page 936, and only status 200 is accepted. The transfer's
        // maxFileBytes is passed as the reply limit.
        if (transfer->PostToStream("download", quillet::platform::toCodePage936(body), fontUrl,
                                   reply, transfer->Limits().maxFileBytes) != 200)
            return false;
    } catch (const std::exception &) {
        // A transfer exception counts as a failed file rather than ending the whole
        // synchronisation.
        return false;
    }
    // Only a font file replaces what is on disk; an error page or a cut-short reply does not.
    if (!looksLikeFont(reply.data()))
        return false;
    return quillet::platform::writeFileSafely(folder + fontFileName(name, bit), reply.data());
}

void RegisterLocalFonts()
{
    const QString folder = FontFolder();
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    std::set<QString> fonts;
    for (const QFileInfo &info : files)
        if (isFontFileName(info.fileName()))
            fonts.insert(info.fileName().chopped(4) + QLatin1String(".ttf"));
    for (const QFileInfo &info : files) {
        const QString file = info.fileName();
        if (!isFontFileName(file))
            continue;
        // A font whose style files did not all arrive stays unregistered, so it is fetched again.
        const qsizetype cut = file.lastIndexOf(QLatin1Char('_'));
        // A file with no underscore after its first character is registered without a check, and
        // so is a font whose style is 0.
        if (cut > 0) {
            const QString name = file.left(cut);
            const int style = GetFontStyle(name);
            if (style && !allStyleFilesPresent(fonts, name, style))
                continue;
        }
        registerFile(info.filePath());
    }
}

void SynchroniseFonts(const QByteArray &fontUrl, const std::function<void(int)> &setMax,
                      const std::function<void(int)> &setPosition)
{
    try {
        RegisterLocalFonts();
        SyncFontTable(fontUrl);
        QStringList installed;
        QStringList missing;
        ListInstalledFonts(installed);
        FindMissingFonts(installed, missing);
        if (setMax)
            setMax(static_cast<int>(missing.size()));
        for (qsizetype i = 0; i < missing.size(); ++i) {
            // Events are processed between downloads. setPosition then receives the number of
            // fonts handled so far, starting at 1.
            QCoreApplication::processEvents();
            DownloadFont(missing.at(i), fontUrl);
            if (setPosition)
                setPosition(static_cast<int>(i + 1));
        }
    } catch (...) {
        // On any failure, KnownFonts is still refreshed and any error from that refresh is
        // swallowed; the original exception is then rethrown.
        try {
            ListInstalledFonts(KnownFonts);
        } catch (...) {
        }
        throw;
    }
    ListInstalledFonts(KnownFonts);
}

void Tdm::DataModuleCreate()
{
    KnownFonts.clear();
    // The database is closed before the store is set and reopened, so a second call starts from a
    // freshly opened database.
    FontDb.close();
    SetFontStore(&FontDb, DataDir);
    QString error;
    try {
        // SetFontStore has already run, so ListInstalledFonts can reach this database through
        // db().
        if (!FontDb.open(DataDir + QLatin1String("font.mdb"), {QStringLiteral("tblfont")}, &error))
            throw quillet::platform::DatabaseError(error);
        ListInstalledFonts(KnownFonts);
    } catch (const quillet::platform::DatabaseError &e) {
        // Start-up goes on; the font features then find no known font.
        KnownFonts.clear();
        quillet::ui::messageBoxes().show({nullptr, e.message(), QString(),
                                          quillet::ui::MsgIcon::Error,
                                          quillet::ui::MsgButtons::Ok});
    }
}
