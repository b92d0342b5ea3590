#pragma once
// Shown when the capture database cannot be opened at start; the program goes on.
inline constexpr char kCaptureDbMissingText[] = "找不到本地数据库文件capturedb.mdb";

// The third data module (global dmOther): the connection to the capture database
// "capturedb.mdb", and the normaliser that turns the server's compact card layout into card XML.
#include "card/uCardItem.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

namespace pugi
{
class xml_node;
}

// One item of the compact layout.
struct tagOutCardItem {
    TRectI Bounds; // left = x, top = y, right = x + w, bottom = y + h
    int Kind = 0;
    QByteArray Text; // code page 936
};

// One side of the compact layout.
struct tagImageParam {
    int SideNo = 1;
    int Width = 90;
    int Height = 55;
    QByteArray Background; // Base64 text of the picture file
    QList<tagOutCardItem> Items;
};

class TdmOther : public QObject
{
  public:
    explicit TdmOther(QObject *owner = nullptr);
    ~TdmOther() override;

    QList<tagImageParam> AltSides; // filled only during one NormalizeCardXml call

    // Card XML made from compact-layout XML: each side becomes a background picture covering
    // it, with the items on top marked as part of the background. Empty when the text is not
    // well-formed XML.
    QString NormalizeCardXml(const QString &xml);
    // First non-empty "T" of an item whose "TP" is exactly kind, sides in document order; reads
    // card XML of either layout. Empty when there is none or the text is not well-formed.
    static QString GetItemText(const QString &xml, const QByteArray &kind);

    // The capture list's connection (table usercard); its queries run on it.
    quillet::platform::Database ADOConnection1;
    // Opens DataDir + "capturedb.mdb"; when that fails the user is warned and the connection
    // stays closed for the rest of the run.
    bool OpenCaptureDb();

  private:
    void ReadAltSide(const pugi::xml_node &s);
    static tagOutCardItem ReadAltItem(const pugi::xml_node &i);
    QString WriteNormalized();
    static void CollectItemTexts(const pugi::xml_node &s, const QByteArray &kind,
                                 QList<QByteArray> &out);
};

extern TdmOther *dmOther;
