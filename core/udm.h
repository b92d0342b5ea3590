#pragma once
// The data module of configuration and transport (global `dm`). Its creation prepares the
// per-user data folder, restores every missing default file from the copies embedded in the
// program, and reads the configuration file.
#include "core/uSettings.h"
#include "core/udm_transfer.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <stdexcept>

// The per-user data folder, ending with "/": the application data folder followed by
// "quilletData/vivedirov/". config.ini, the local databases and the font folder lie there.
extern QString DataDir;
// Base URLs of the main service and of the exhibition service, read once at start.
extern QByteArray ServerUrl;
extern QByteArray ExhibitionUrl;

// DataDir + "config.ini".
QString ConfigIniPath();

// Where the data module puts the sample member list for the user to fill in: the documents
// folder's "Quillet/Files/MemberList.xls".
QString MemberListSamplePath();

// The data folder or a default file could not be written: the module is not created, and the
// program shows the message and stops.
class TdmCreateError : public std::runtime_error
{
  public:
    explicit TdmCreateError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The module also carries the transport and the font database.
class Tdm : public QObject, public TdmTransfer
{
    Q_OBJECT
  public:
    // Throws TdmCreateError when the data folder or a missing default file cannot be written.
    explicit Tdm(QObject *owner = nullptr);
    ~Tdm() override;

    // Writes each default file that is missing; files that exist stay as they are.
    void ExtractEmbeddedFiles();
    // Writes resource "QLTDATA" resourceId to DataDir + fileName when that file does not exist.
    void ExtractResourceFile(const QString &fileName, int resourceId);
    // Reads the service URLs and the log switch; later changes count from the next start.
    void ReadConfig();
    // The module's creation event: the font database and the installed-font list (a failure to
    // open font.mdb is shown, and start-up goes on with no known font).
    void DataModuleCreate();

    quillet::platform::Database FontDb; // font.mdb
};

// The one instance, made first by the program's entry; it lives until the program ends.
extern Tdm *dm;
