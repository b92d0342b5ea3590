#include "card/uCardSideView.h"

#include "card/uCardSide.h"

#include <QPainter>

TCardSideView::TCardSideView(TCardSide *side, QWidget *parent) : QWidget(parent), side_(side)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

void TCardSideView::paintEvent(QPaintEvent *)
{
    if (!side_)
        return;
    side_->RenderBuffer();
    QPainter p(this);
    p.drawImage(0, 0, side_->Buffer);
}
