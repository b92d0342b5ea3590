/*
 * Builds the link texts for group QR codes and shows a code in a dialog. The constructor stores
 * the text and the data folder, then runs EncodeText, WriteBitmapFile and LoadPicture in that
 * order. The encoder's result gates the other two steps, and the picture made for the file is the
 * one displayed. "保存二维码" writes the same bitmap bytes to a path the user picks.
 */
#include "community/ufrmGroup2DQRCode.h"

#include "community/Uqrencode.h"
#include "community/uQrBitmap.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/udm.h"
#include "platform/CodePage.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

using namespace quillet;
using namespace quillet::community;

namespace
{

const QString kCaption = QStringLiteral("提示");

} // namespace

QByteArray QrWebAddress()
{
    // Strips user info, path, query and fragment, so only scheme, host and port remain for the
    // link builders to append to.
    const QUrl url(QString::fromUtf8(ServerUrl));
    return url
        .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                  QUrl::RemoveFragment)
        .toEncoded();
}

QByteArray QrLinkEncode(const QByteArray &bytes)
{
    static const char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // The cast keeps bytes of 0x80 and above non-negative, so the shifts index kHex within
        // 0..15.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            QByteArrayView("@!$'()*-._").contains(ch)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Every other byte becomes three characters, hence the reserve of three per byte. For
            // example, '/' (0x2F) gives "%2f": high nibble 2, low nibble 15.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

QByteArray GroupQrLinkText(const QString &groupId)
{
    // The id is converted to code page 936 before per-cent encoding, and cardremark is left empty.
    return QrWebAddress() +
           "/qr.html?action=3&groupid=" + QrLinkEncode(platform::toCodePage936(groupId)) +
           "&cardremark=";
}

QByteArray ExhibitionGroupQrLinkText(const QString &groupId, const QString &groupName)
{
    return QrWebAddress() +
           "/qr.htm?action=3&groupid=" + QrLinkEncode(platform::toCodePage936(groupId)) +
           "&cardremark=" + QrLinkEncode(platform::toCodePage936(groupName));
}

void ShowGroupQrCode(QWidget *owner, const QByteArray &text)
{
    TfrmGroup2DQRCode dialog(owner, text);
    dialog.exec();
}

TfrmGroup2DQRCode::TfrmGroup2DQRCode(QWidget *owner, const QByteArray &text)
    : TBaseForm(owner, 266, 278)
{
    setObjectName(QStringLiteral("frmGroup2DQRCode"));
    setWindowTitle(QStringLiteral("二维码"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    Panel1 = new QFrame(body);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(35, 18, 200, 200);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 200, 200);
    Image1->setAlignment(Qt::AlignCenter);

    Panel2 = new QFrame(body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 278 - 41, 266, 41);
    FillWithColor(Panel2, kBarGreyColor);
    Button1 = new QPushButton(QStringLiteral("保存二维码"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(88, 6, 88, 32);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Folder and Text must be set before the three steps below, which read them. Image1's 200×200
    // size, set above, fixes the picture's side.
    Folder = DataDir;
    Text = text;
    EncodeText();
    WriteBitmapFile();
    LoadPicture();
}

TfrmGroup2DQRCode::~TfrmGroup2DQRCode() = default;

void TfrmGroup2DQRCode::EncodeText()
{
    Encoder = std::make_unique<TQREncode>();
    // Level L, the smallest version, the encoder's mask; the text ends at its first zero byte.
    Encoded = Encoder->Encode(0, 0, true, -1, Text.constData(), 0);
}

bool TfrmGroup2DQRCode::WriteBitmapFile()
{
    if (!Encoded)
        return false;
    // The picture is scaled to the smaller side of Image1, 200 pixels here.
    const int side = qMin(Image1->width(), Image1->height());
    Picture = stretchMono(qrModuleImage(*Encoder), side);
    BitmapBytes = monoBitmapFile(Picture);
    const QString path = Folder + QStringLiteral("qrcode.bmp");
    // Picture and BitmapBytes are already set when the write fails, so LoadPicture and "保存二维码"
    // still work from memory.
    if (platform::writeFileSafely(path, BitmapBytes,
                                  platform::keptPermissions(path, platform::kOwnerReadWrite)))
        return true;
    ui::messageBox(this, QStringLiteral("二维码文件写入失败：") + path, kCaption,
                   ui::MsgIcon::Warning);
    return false;
}

void TfrmGroup2DQRCode::LoadPicture()
{
    if (Encoded)
        Image1->setPixmap(QPixmap::fromImage(Picture));
}

void TfrmGroup2DQRCode::Button1Click()
{
    // Without an encoding BitmapBytes was never filled, so nothing is offered for saving.
    if (!Encoded)
        return;
    const QString path =
        ui::saveFileName(this, QStringLiteral("选择保存路径"), QString(), QStringLiteral("二维码"),
                         QStringLiteral("bmp|*.bmp|All File|*.*"), QStringLiteral("bmp"));
    // An empty path means the chooser was cancelled; declining the overwrite question also leaves
    // the file as it was.
    if (path.isEmpty())
        return;
    if (QFile::exists(path) &&
        ui::messageBox(this, QStringLiteral("文件已经存在！是否覆盖？"), kCaption,
                       ui::MsgIcon::None, ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    if (!platform::writeFileSafely(path, BitmapBytes,
                                   platform::keptPermissions(path, platform::kDocumentMode)))
        ui::messageBox(this, QStringLiteral("文件保存失败：") + path, kCaption,
                       ui::MsgIcon::Warning);
}
