#pragma once
// The logo of a group in the creation and settings dialogs. A picture the user offers replaces
// the dialog's logo only when it is small enough and of a kind that can be shown (BMP, JPEG,
// GIF, PNG); otherwise the user is told why and the logo held before stays, so a refused or
// unsupported picture never reaches the service and never wipes the stored one.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class QLabel;
class QWidget;

// Size limits in bytes: the creation dialogs and the settings dialog.
inline constexpr qint64 kCreateLogoLimit = 40960;
inline constexpr qint64 kSettingsLogoLimit = 614400;

enum class TLogoVerdict { Accepted, TooLarge, Unsupported };

// Judges the bytes against the limit; an accepted picture is decoded into *picture.
TLogoVerdict CheckLogoBytes(const QByteArray &bytes, qint64 limit, QImage *picture);

// "图片大小不能超过 40 K" for the limit.
QString LogoTooLargeText(qint64 limit);

// Offers the bytes: when accepted they become `held` and are drawn into `image`, stretched;
// otherwise the message goes to the user (with the caption) and nothing changes.
bool OfferLogo(QWidget *owner, const QByteArray &bytes, qint64 limit, const QString &caption,
               QByteArray &held, QLabel *image);

// Draws the logo stretched into the label; false (the label unchanged) when it cannot be
// decoded.
bool ShowLogo(QLabel *image, const QByteArray &bytes);

// A picture from the logo cropper over the owner; nothing when the user did not confirm one.
std::optional<QByteArray> CropLogo(QWidget *owner);

// The logo as it is sent: the Base64 text of the bytes, "" for none.
QString LogoWireText(const QByteArray &bytes);
