/*
 * An image button that swaps among three pictures as the mouse enters, leaves and presses, and
 * draws its caption centred over the picture.
 */
#include "cardmgmt/uImageLabel.h"

#include <QPainter>

TImageLabel::TImageLabel(QWidget *parent, const QString &caption, const QByteArray &on,
                         const QByteArray &def, const QByteArray &down)
    : TImage(parent), caption_(caption)
{
    BtnFilename = std::make_unique<tagImgBtnFilename>();
    BtnFilename->OnName = on;
    BtnFilename->DefName = def;
    BtnFilename->DownName = down;
    LoadPngToImage(this, def);
    // The size is fixed to the default picture, so the on and down pictures are shown in the same
    // box.
    setFixedSize(pixmap().size());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(caption);
    // The handlers read the picture names from the sender's BtnFilename record, so they capture
    // nothing from this object.
    OnMouseEnter = [](TImage *s) { LoadPngToImage(s, s->BtnFilename->OnName); };
    OnMouseLeave = [](TImage *s) { LoadPngToImage(s, s->BtnFilename->DefName); };
    OnMouseDown = [](TImage *s, Qt::MouseButton) { LoadPngToImage(s, s->BtnFilename->DownName); };
}

TImageLabel::~TImageLabel() = default;

void TImageLabel::SetCaption(const QString &caption)
{
    caption_ = caption;
    setAccessibleName(caption);
    // This repaints so the new caption replaces the old one.
    update();
}

void TImageLabel::paintEvent(QPaintEvent *event)
{
    // The picture is painted first and the caption on top, in the widget's font and WindowText
    // colour.
    TImage::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, caption_);
}
