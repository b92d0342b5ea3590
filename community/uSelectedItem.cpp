/*
 * Keeps a square crop frame inside the canvas reached through Side. Draw paints the frame and
 * caches its rectangle in Bounds. HitTest maps a point to one of the eight handles, the inside or
 * the outside. The move and resize methods change Left, Top, Width and Height, clamped to the
 * canvas and kept at least minSide. Without a canvas, both limits read as 0.
 */
#include "community/uSelectedItem.h"

#include "community/uSetPhotoSide.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

namespace
{

const QColor kFrameColour(255, 0, 0);

} // namespace

TSelectedItem::TSelectedItem() = default;

int TSelectedItem::canvasWidth() const
{
    return Side ? Side->width() : 0;
}

int TSelectedItem::canvasHeight() const
{
    return Side ? Side->height() : 0;
}

// Example: a 400 by 30 canvas gives min(50, 400, 30) = 30. With no canvas both sides are 0, so the
// outer max returns 1.
int TSelectedItem::minSide() const
{
    // A picture narrower than the minimum keeps the frame inside it rather than at 50.
    return std::max(1, std::min({MinSide, canvasWidth(), canvasHeight()}));
}

void TSelectedItem::Draw(QPainter &canvas)
{
    // Right and bottom are inclusive: Left 10 and Width 110 give right 119 and midX (10 + 119) / 2
    // = 64.
    const int right = Left + Width - 1;
    const int bottom = Top + Height - 1;
    Bounds = QRect(QPoint(Left, Top), QPoint(right, bottom));
    const int midX = (Left + right) / 2;
    const int midY = (Top + bottom) / 2;
    const QPolygon outline({QPoint(Left, Top), QPoint(midX, Top), QPoint(right, Top),
                            QPoint(right, midY), QPoint(right, bottom), QPoint(midX, bottom),
                            QPoint(Left, bottom), QPoint(Left, midY)});
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(kFrameColour, 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPolygon(outline);
    const int h = HandleHalfSize;
    for (const QPoint &p : outline)
        canvas.fillRect(QRect(p.x() - h, p.y() - h, 2 * h, 2 * h), kFrameColour);
    canvas.restore();
}

int TSelectedItem::HitTest(int x, int y) const
{
    const int right = Left + Width - 1;
    const int bottom = Top + Height - 1;
    const int midX = (Left + right) / 2;
    const int midY = (Top + bottom) / 2;
    // The points are listed in enum order, so index i + 1 is the Part value. Handles are tested
    // before the rectangle, so they win where they overlap it.
    const QPoint points[8] = {{Left, Top},    {Left, midY}, {Left, bottom}, {midX, Top},
                              {midX, bottom}, {right, Top}, {right, midY},  {right, bottom}};
    for (int i = 0; i < 8; ++i)
        if (std::abs(x - points[i].x()) <= HandleHalfSize &&
            std::abs(y - points[i].y()) <= HandleHalfSize)
            return i + 1;
    if (x >= Left && x <= Left + Width && y >= Top && y <= Top + Height)
        return Inside;
    return Outside;
}

void TSelectedItem::MoveLeft(int dx)
{
    // With canvas 400, Width 110 and Left 280, dx 30 gives min(310, 290) = 290. A canvas narrower
    // than the frame makes the upper bound negative, and the outer max pins Left to 0.
    Left = std::max(0, std::min(Left + dx, canvasWidth() - Width));
}

void TSelectedItem::MoveTop(int dy)
{
    Top = std::max(0, std::min(Top + dy, canvasHeight() - Height));
}

// A delta that would leave the side at zero or below is ignored. Example: pos 300, side 80, limit
// 400 and delta 50 give 130, which is cut to 100. Other takes that value unless its own room is
// smaller. Only side is then raised to minSide.
void TSelectedItem::resize(int &side, int &other, int pos, int otherPos, int limit, int otherLimit,
                           int delta)
{
    if (side + delta > 0)
        side += delta;
    if (pos + side > limit)
        side = limit - pos;
    other = side;
    if (otherPos + other > otherLimit)
        other = otherLimit - otherPos;
    side = other;
    side = std::max(side, minSide());
}

void TSelectedItem::ResizeWidth(int delta)
{
    resize(Width, Height, Left, Top, canvasWidth(), canvasHeight(), delta);
}

void TSelectedItem::ResizeHeight(int delta)
{
    resize(Height, Width, Top, Left, canvasHeight(), canvasWidth(), delta);
}
