#pragma once
// Font synchronisation: the fonts the font service knows (tblfont of font.mdb), the download of
// the files of every known font that is not installed, and their registration with the font
// database, so that a card looks the same on every computer.
#include "core/uMethodTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace quillet::platform
{
class Database;
}

// One tblfont row held in memory.
struct tagFontMap {
    QString EnName;
    QString LocalName;
};

// Parameter and item record of "getfontlist".
struct tagFontParam {
    int pageno = 0;
    QString fontname;
    QString localname;
    int type = 0; // style bits
};

// "getfontlist" on the font service; the caller sets BaseUrl to the service's address.
class TFontListMethod : public quillet::api::TableMethod<tagFontParam>
{
  public:
    TFontListMethod();
};

// Raised when the font folder cannot be made.
class FontError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Installed font families that tblfont knows: sorted, case-insensitive, no duplicates.
extern QStringList KnownFonts;
// tblfont rows as LoadKnownFontTable read them.
extern std::vector<tagFontMap> KnownFontMap;

// The font database and data folder (ending with "/") the operations work on; set by the data
// module when it starts. Database errors reach the caller as quillet::platform::DatabaseError.
void SetFontStore(quillet::platform::Database *fontDb, const QString &dataDir);
// Forgets the database when it is the one in use (its owner is going away).
void ReleaseFontStore(quillet::platform::Database *fontDb);
QString FontFolder();

void SyncFontTable(const QByteArray &fontUrl);
void InsertFontIfMissing(const QString &enName, const QString &localName, int style);
void LoadKnownFontTable();
bool IsKnownFont(const QString &name);
void ListInstalledFonts(QStringList &list);
void FindMissingFonts(const QStringList &installed, QStringList &missing);
int GetFontStyle(const QString &name);
void DownloadFont(const QString &name, const QByteArray &fontUrl);
bool DownloadFontFile(const QString &name, const QString &folder, int bit,
                      const QByteArray &fontUrl);
void RegisterLocalFonts();

// The synchronisation once the font service URL is known: register the earlier downloads,
// update tblfont, download what is missing (progress: how many fonts, how many done), and
// refill KnownFonts. Errors of font.mdb or the font folder reach the caller; KnownFonts is
// refilled in any case when the database can be read.
void SynchroniseFonts(const QByteArray &fontUrl, const std::function<void(int)> &setMax = {},
                      const std::function<void(int)> &setPosition = {});
