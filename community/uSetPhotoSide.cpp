/*
 * Paints the picture and the crop frame into a 400 by 400 image, then copies the part that fits
 * the widget to the screen. A press records the frame part under the pointer in DownHit and starts
 * a drag. Later moves pass their distance from LastX and LastY to DragFrame, which moves or
 * resizes the frame by that part. A release ends the drag. Moves without a pressed button only
 * update HoverHit and the cursor.
 */
#include "community/uSetPhotoSide.h"

#include "community/uPhotoImageItem.h"
#include "community/uSelectedItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

TSetPhotoSide::TSetPhotoSide(QWidget *parent)
    : QWidget(parent), Buffer(400, 400, QImage::Format_RGB32)
{
    setGeometry(0, 0, 400, 400);
    // Tracking delivers moves without a pressed button, which the hover cursor needs.
    setMouseTracking(true);
    // The canvas paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TSetPhotoSide::~TSetPhotoSide() = default;

void TSetPhotoSide::SetFrame(std::unique_ptr<TSelectedItem> frame)
{
    Frame = std::move(frame);
    // The frame reads its limits from this canvas.
    if (Frame)
        Frame->Side = this;
}

void TSetPhotoSide::SetPictureItem(std::unique_ptr<TPhotoImageItem> item)
{
    PictureItem = std::move(item);
}

void TSetPhotoSide::paintEvent(QPaintEvent *)
{
    // Only the overlap of the widget and the buffer is repainted. The buffer's painter ends with
    // the inner block, before the image is copied to the screen.
    const QRect area(0, 0, qMin(width(), Buffer.width()), qMin(height(), Buffer.height()));
    {
        QPainter buffer(&Buffer);
        const QWidget *owner = parentWidget();
        buffer.fillRect(area, owner ? owner->palette().color(owner->backgroundRole()) : Qt::white);
        if (PictureItem)
            PictureItem->Draw(buffer);
        if (Frame)
            Frame->Draw(buffer);
    }
    QPainter screen(this);
    screen.drawImage(area.topLeft(), Buffer, area);
}

void TSetPhotoSide::updateCursor()
{
    switch (HoverHit) {
    case TSelectedItem::Inside:
        setCursor(Qt::SizeAllCursor);
        break;
    case TSelectedItem::TopLeft:
    case TSelectedItem::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TSelectedItem::MiddleLeft:
    case TSelectedItem::MiddleRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case TSelectedItem::BottomLeft:
    case TSelectedItem::TopRight:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case TSelectedItem::TopMiddle:
    case TSelectedItem::BottomMiddle:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void TSetPhotoSide::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!Dragging) {
        HoverHit = Frame ? Frame->HitTest(pos.x(), pos.y()) : TSelectedItem::Outside;
        updateCursor();
        return;
    }
    const int dx = pos.x() - LastX;
    const int dy = pos.y() - LastY;
    // LastX and LastY advance only on an applied axis, so small moves add up. With threshold 4,
    // two 2-pixel moves give dx 2 and then dx 4, and the second one moves the frame.
    const auto [xApplied, yApplied] = DragFrame(dx, dy);
    if (xApplied)
        LastX += dx;
    if (yApplied)
        LastY += dy;
    if (xApplied || yApplied)
        update();
}

void TSetPhotoSide::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The part under the press, also when no move came before it.
    HoverHit = Frame ? Frame->HitTest(pos.x(), pos.y()) : TSelectedItem::Outside;
    DownHit = HoverHit;
    Dragging = true;
    LastX = pos.x();
    LastY = pos.y();
}

void TSetPhotoSide::mouseReleaseEvent(QMouseEvent *)
{
    Dragging = false;
}

std::pair<bool, bool> TSetPhotoSide::DragFrame(int dx, int dy)
{
    bool xApplied = false;
    bool yApplied = false;
    if (!Frame)
        return {false, false};
    TSelectedItem &f = *Frame;
    const int part = DownHit;
    auto isOneOf = [part](std::initializer_list<int> parts) {
        for (int p : parts)
            if (p == part)
                return true;
        return false;
    };
    // Left-edge parts move Left and shrink the width by the same amount, so the right edge stays
    // put; Inside only moves the frame. Each corner belongs to two of the four groups.
    if (isOneOf({0, 1, 2, 3}) && std::abs(dx) >= DragThreshold) {
        f.MoveLeft(dx);
        if (part != TSelectedItem::Inside) {
            f.ResizeWidth(-dx);
            f.Height = f.Width;
        }
        xApplied = true;
    }
    if (isOneOf({0, 1, 4, 6}) && std::abs(dy) >= DragThreshold) {
        f.MoveTop(dy);
        if (part != TSelectedItem::Inside) {
            f.ResizeHeight(-dy);
            f.Width = f.Height;
        }
        yApplied = true;
    }
    // Bottom and right handles resize without the threshold, so their axis counts as applied on
    // every move.
    if (isOneOf({3, 5, 8})) {
        f.ResizeHeight(dy);
        f.Width = f.Height;
        yApplied = true;
    }
    if (isOneOf({6, 7, 8})) {
        f.ResizeWidth(dx);
        f.Height = f.Width;
        xApplied = true;
    }
    // The rectangle is reported on every call that has a frame, even when nothing changed.
    if (OnFrameChanged)
        OnFrameChanged(f.Left, f.Top, f.Left + f.Width, f.Top + f.Height);
    return {xApplied, yApplied};
}
