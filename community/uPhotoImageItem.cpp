#include "community/uPhotoImageItem.h"

#include "core/Uutil.h"

#include <QBuffer>
#include <QPainter>

TPhotoImageItem::TPhotoImageItem() = default;

bool TPhotoImageItem::LoadFromStream(const QByteArray &stream)
{
    Stream = stream;
    scaled_ = QImage();
    QBuffer buffer(&Stream);
    buffer.open(QIODevice::ReadOnly);
    const int format = GetImageFormat(buffer);
    static const char *const kReaders[] = {"BMP", "JPEG", "GIF", "PNG"};
    if (format < ifBmp || format > ifPng) {
        Picture = QImage();
        return false;
    }
    Picture = QImage::fromData(Stream, kReaders[format]);
    return !Picture.isNull();
}

void TPhotoImageItem::Draw(QPainter &canvas)
{
    if (Picture.isNull() || Width <= 0 || Height <= 0)
        return;
    // Smooth stretching of a large photo on every repaint would make dragging the frame lag.
    if (scaled_.size() != QSize(Width, Height)) {
        scaled_ = QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
        scaled_.fill(Qt::transparent);
        QPainter p(&scaled_);
        StretchDrawHalftone(p, 0, 0, Width, Height, Picture);
    }
    canvas.drawImage(Left, Top, scaled_);
}
