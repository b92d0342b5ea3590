/*
 * Paints its over or down picture only while hovered or pressed and enabled; entering and leaving
 * repaint it so the picture follows the mouse.
 */
#include "card/uImageButton.h"

#include <QPainter>

TsuiImageButton::TsuiImageButton(QWidget *parent, const tagItemBinding &binding)
    : QAbstractButton(parent), Binding(binding)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TsuiImageButton::paintEvent(QPaintEvent *)
{
    // While pressed the down picture, otherwise the over picture; a null one draws nothing.
    const QPixmap &picture = isDown() ? DownPicture : OverPicture;
    if ((isDown() || underMouse()) && isEnabled() && !picture.isNull()) {
        QPainter p(this);
        p.drawPixmap(rect(), picture);
    }
}

void TsuiImageButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void TsuiImageButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}
