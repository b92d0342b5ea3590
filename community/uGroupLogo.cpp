/*
 * Checks logo bytes against a size limit and a recognised, decodable format, draws an accepted
 * picture into a label, and turns the bytes into Base64 text for sending. CheckLogoBytes is the
 * one gate: OfferLogo and ShowLogo both decode through it, so held bytes and the drawn picture
 * come from the same accepted data.
 */
#include "community/uGroupLogo.h"

#include "community/ufrmSetPhoto.h"
#include "core/Ubase64.h"
#include "core/Uutil.h"
#include "core/uUiServices.h"

#include <QBuffer>
#include <QLabel>
#include <QPixmap>

namespace ui = quillet::ui;

TLogoVerdict CheckLogoBytes(const QByteArray &bytes, qint64 limit, QImage *picture)
{
    // The size test comes first, so an oversized file is refused without being read. A size equal
    // to the limit passes.
    if (bytes.size() > limit)
        return TLogoVerdict::TooLarge;
    // QBuffer needs a non-const array, so a copy backs the read-only stream used for sniffing the
    // format.
    QByteArray copy = bytes;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    static constexpr struct {
        int code;
        const char *format;
    } drawable[] = {{ifBmp, "BMP"}, {ifJpeg, "JPEG"}, {ifGif, "GIF"}, {ifPng, "PNG"}};
    const int code = GetImageFormat(stream);
    // Only the four formats in the table are decoded, each with its format forced. Bytes that
    // sniff as one kind but fail to decode as it count as Unsupported.
    for (const auto &kind : drawable)
        if (kind.code == code) {
            QImage decoded;
            if (!decoded.loadFromData(bytes, kind.format))
                return TLogoVerdict::Unsupported;
            if (picture)
                *picture = decoded;
            return TLogoVerdict::Accepted;
        }
    return TLogoVerdict::Unsupported;
}

QString LogoTooLargeText(qint64 limit)
{
    // Integer division rounds down: the creation limit 40960 gives 40 K and the settings limit
    // 614400 gives 600 K.
    return QStringLiteral("图片大小不能超过 ") + QString::number(limit / 1024) +
           QStringLiteral(" K");
}

bool OfferLogo(QWidget *owner, const QByteArray &bytes, qint64 limit, const QString &caption,
               QByteArray &held, QLabel *image)
{
    QImage picture;
    switch (CheckLogoBytes(bytes, limit, &picture)) {
    case TLogoVerdict::TooLarge:
        ui::messageBox(owner, LogoTooLargeText(limit), caption);
        return false;
    case TLogoVerdict::Unsupported:
        ui::messageBox(owner, QStringLiteral("不支持的图片格式"), caption);
        return false;
    case TLogoVerdict::Accepted:
        break;
    }
    held = bytes;
    image->setPixmap(QPixmap::fromImage(picture));
    return true;
}

bool ShowLogo(QLabel *image, const QByteArray &bytes)
{
    QImage picture;
    // The limit is the bytes' own size, so only the format check can refuse them here.
    if (CheckLogoBytes(bytes, bytes.size(), &picture) != TLogoVerdict::Accepted)
        return false;
    image->setPixmap(QPixmap::fromImage(picture));
    return true;
}

std::optional<QByteArray> CropLogo(QWidget *owner)
{
    TTfrmSetPhoto cropper(owner);
    if (cropper.exec() != QDialog::Accepted)
        return std::nullopt;
    return cropper.ResultStream;
}

QString LogoWireText(const QByteArray &bytes)
{
    // Empty bytes give a null QString instead of an encoding of nothing.
    return bytes.isEmpty() ? QString() : QString::fromLatin1(Base64Encode(bytes));
}
