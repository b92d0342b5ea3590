#pragma once
// The QR code of a group's link, shown in a small dialog that can save it as a bitmap. The group
// page and the exhibition groups build the link text with the functions below and open the
// dialog with ShowGroupQrCode.
#include "core/uformBase.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TQREncode;

// The QR page of the service's web site: the scheme, host and port of the main service.
QByteArray QrWebAddress();
// The link of a group on the group page: ".../qr.html?action=3&groupid=<id>&cardremark=".
QByteArray GroupQrLinkText(const QString &groupId);
// The link of an exhibition group: ".../qr.htm?action=3&groupid=<id>&cardremark=<name>", the
// name in code page 936 and per-cent encoded.
QByteArray ExhibitionGroupQrLinkText(const QString &groupId, const QString &groupName);
// Per-cent encoding of a QR link's values: letters, digits and @ ! $ ' ( ) * - . _ stay, a space
// becomes "+", every other byte "%" and two lower-case hexadecimal digits.
QByteArray QrLinkEncode(const QByteArray &bytes);

// Opens the dialog for the text (code page 936 bytes) modally over the owner.
void ShowGroupQrCode(QWidget *owner, const QByteArray &text);

class TfrmGroup2DQRCode : public TBaseForm
{
    Q_OBJECT
  public:
    // Encodes the text, writes "qrcode.bmp" into the data folder and shows the picture.
    TfrmGroup2DQRCode(QWidget *owner, const QByteArray &text);
    ~TfrmGroup2DQRCode() override;

    void EncodeText();
    // Makes the picture and writes "qrcode.bmp"; false (and said to the user) when the file
    // cannot be written. The picture is shown from memory either way, never from an older file.
    bool WriteBitmapFile();
    void LoadPicture();
    void Button1Click();

    QByteArray Text;
    QString Folder;
    bool Encoded = false;
    std::unique_ptr<TQREncode> Encoder;

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *Panel2 = nullptr;
    QPushButton *Button1 = nullptr;

    // The picture shown and its bitmap file, the same bytes as "qrcode.bmp".
    QImage Picture;
    QByteArray BitmapBytes;
};
