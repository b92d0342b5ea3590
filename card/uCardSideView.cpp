#include "card/uCardSideView.h"

#include "card/uCardSide.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TCardSideView::TCardSideView(TCardSide *side, QWidget *parent) : QWidget(parent), side_(side)
{
    setObjectName(QStringLiteral("CardSide"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void TCardSideView::ShowCursor(Qt::CursorShape shape)
{
    if (cursor().shape() != shape)
        setCursor(shape);
}

void TCardSideView::ShowHint(const QString &text)
{
    setToolTip(text);
}

void TCardSideView::paintEvent(QPaintEvent *)
{
    if (!side_)
        return;
    side_->RenderBuffer();
    QPainter p(this);
    p.drawImage(0, 0, side_->Buffer);
}

void TCardSideView::mousePressEvent(QMouseEvent *event)
{
    if (!side_)
        return;
    clicked_ = event->button() == Qt::LeftButton;
    const QPoint pos = event->position().toPoint();
    side_->MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCardSideView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!side_)
        return;
    // The second press of a double click: the double click first, then the press itself; its
    // release gives no click.
    clicked_ = false;
    if (event->button() == Qt::LeftButton)
        side_->DblClick();
    const QPoint pos = event->position().toPoint();
    if (side_)
        side_->MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCardSideView::mouseMoveEvent(QMouseEvent *event)
{
    if (!side_)
        return;
    const QPoint pos = event->position().toPoint();
    side_->MouseMove(event->buttons(), event->modifiers(), pos.x(), pos.y());
}

void TCardSideView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!side_)
        return;
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && clicked_) {
        clicked_ = false;
        if (rect().contains(pos))
            side_->Click();
    }
    // The click's handler may have replaced the card.
    if (side_)
        side_->MouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCardSideView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool own = side_ && side_->KeyDown(key, event->modifiers());
    // Arrow keys and Tab belong to the side even when it did nothing with them, so they neither
    // scroll the card area nor move the focus.
    if (own || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
        key == Qt::Key_Down || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool TCardSideView::focusNextPrevChild(bool)
{
    return false;
}
