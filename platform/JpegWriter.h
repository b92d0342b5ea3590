#pragma once
// JPEG files written by libjpeg itself, so the settings and the bytes are the encoder's own.
#include <QByteArray>

class QImage;

namespace quillet::platform
{

// The picture as a baseline JPEG with libjpeg's default settings (quality 75, 4:2:0 chroma),
// alpha dropped. Empty for a null picture or when libjpeg reports an error.
QByteArray encodeJpegDefault(const QImage &picture);

} // namespace quillet::platform
