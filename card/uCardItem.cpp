/*
 * Base behaviour of card items: keeping position and size inside the side on hosted editable
 * cards, and pixel nudges clipped to the side. It also covers the eight selection handles around
 * HandleRect, which Paint refreshes after the content, hit tests against those handles, and the
 * shared box fragment fields.
 */
#include "card/uCardItem.h"

#include "card/uCard.h"
#include "card/uCardSide.h"
#include "card/uPropFragment.h"
#include "core/Uutil.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QUuid>

#include <cstdlib>

QColor ColorFromBgr(int bgr)
{
    // 0x0000FF gives pure red.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

TCardItem::TCardItem() : Id(NewItemId())
{
    // Both sizes are set through the pixel setters, so millimetres are derived at the default
    // resolution.
    SetHeightPx(45);
    SetWidthPx(100);
}

QByteArray TCardItem::NewItemId()
{
    return QUuid::createUuid().toByteArray(QUuid::WithBraces).toUpper();
}

void TCardItem::Changed() const
{
    if (OnChange)
        OnChange(const_cast<TCardItem *>(this), 4);
}

bool TCardItem::OnHostedCard() const
{
    return Side && Side->Card && Side->Card->Kind == 0;
}

namespace
{

// Both tests look at the value as passed in: a negative start becomes 0, and a span reaching
// past the limit ends on it.
double clampInto(double v, double reach, double limit)
{
    // A negative value starts at 0. When the span overshoots, the result is limit minus (reach
    // minus v): v 50, reach 90, limit 80 gives 40.
    double c = v < 0 ? 0 : v;
    if (reach > limit)
        c = limit - (reach - v);
    return c;
}

} // namespace

void TCardItem::SetXMm(double x)
{
    if (OnHostedCard()) {
        // An item at least as wide as its side is pinned to left 0 and returns without firing
        // Changed or storing x.
        if (SyncWidthPx() >= Side->SyncWidthPx()) {
            SetLeftPx(0);
            return;
        }
        if (!ReadOnly)
            x = clampInto(x, x + WidthMm, Side->WidthMm);
    }
    Changed();
    TCardControl::SetXMm(x);
}

void TCardItem::SetYMm(double y)
{
    if (OnHostedCard()) {
        if (SyncHeightPx() >= Side->SyncHeightPx()) {
            SetTopPx(0);
            return;
        }
        if (!ReadOnly)
            y = clampInto(y, y + HeightMm, Side->HeightMm);
    }
    Changed();
    TCardControl::SetYMm(y);
}

void TCardItem::SetWidthMm(double w)
{
    if (OnHostedCard() && !ReadOnly)
        w = clampInto(w, XMm + w, Side->WidthMm);
    Changed();
    TCardControl::SetWidthMm(w);
}

void TCardItem::SetHeightMm(double h)
{
    if (OnHostedCard() && !ReadOnly)
        h = clampInto(h, YMm + h, Side->HeightMm);
    Changed();
    TCardControl::SetHeightMm(h);
}

bool TCardItem::NearPoint(int hx, int hy, int x, int y)
{
    // Within 2 px on both axes, a 5 by 5 square.
    return std::abs(x - hx) <= 2 && std::abs(y - hy) <= 2;
}

namespace
{

// The eight handle points of a rectangle in handle-number order.
void handlePoints(const TRectI &r, int xs[8], int ys[8])
{
    const int mx = (r.Left + r.Right) / 2;
    const int my = (r.Top + r.Bottom) / 2;
    // Handle numbers (index + 1) run: 1 to 3 down the left edge, 4 top middle, 5 bottom middle, 6
    // to 8 down the right edge.
    const int px[8] = {r.Left, r.Left, r.Left, mx, mx, r.Right, r.Right, r.Right};
    const int py[8] = {r.Top, my, r.Bottom, r.Top, r.Bottom, r.Top, my, r.Bottom};
    for (int i = 0; i < 8; ++i) {
        xs[i] = px[i];
        ys[i] = py[i];
    }
}

} // namespace

int TCardItem::HitTest(int x, int y)
{
    // Handles win over the body. The result is 1 to 8 for a handle, 0 inside the control rectangle
    // (edges included) and -1 elsewhere, and it also stays in HitResult.
    HitResult = -1;
    int xs[8], ys[8];
    handlePoints(HandleRect, xs, ys);
    for (int i = 0; i < 8; ++i)
        if (NearPoint(xs[i], ys[i], x, y))
            return HitResult = i + 1;
    if (Left() <= x && x <= Left() + Width() && Top() <= y && y <= Top() + Height())
        HitResult = 0;
    return HitResult;
}

void TCardItem::UpdateHandleRect()
{
    const TRectI r = PixelRect();
    // Handles sit 2 px inside the pixel rectangle.
    HandleRect = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
}

void TCardItem::DrawHandle(int x, int y)
{
    if (Canvas)
        Canvas->fillRect(x - 2, y - 2, 4, 4, Canvas->brush());
}

void TCardItem::DrawHandles(const TRectI &rect)
{
    if (!Canvas)
        return;
    Canvas->setBrush(ColorFromBgr(0xFF0000));
    int xs[8], ys[8];
    handlePoints(rect, xs, ys);
    for (int i = 0; i < 8; ++i)
        DrawHandle(xs[i], ys[i]);
}

void TCardItem::PaintHandles()
{
    if (Selected && !ReadOnly)
        DrawHandles(HandleRect);
}

void TCardItem::Paint()
{
    if (!Canvas)
        return;
    // Save and restore keep pen and brush changes from content or handles away from the next item.
    Canvas->save();
    PaintContent();
    UpdateHandleRect();
    PaintHandles();
    Canvas->restore();
}

void TCardItem::RedrawSide()
{
    if (Side)
        Side->Invalidate();
}

void TCardItem::Moved()
{
    if (OnMove)
        OnMove(this);
    Changed();
}

void TCardItem::MoveByX(int dx)
{
    // The item is first clipped to left 0, then to the side's right edge. On a 400 px side, a 100
    // px item at 350 moved by 20 ends at 300.
    SetLeftPx(SyncLeftPx() + dx);
    if (SyncLeftPx() < 0)
        SetLeftPx(0);
    if (Side && Side->SyncWidthPx() < SyncLeftPx() + SyncWidthPx())
        SetLeftPx(Side->SyncWidthPx() - SyncWidthPx());
    Moved();
}

void TCardItem::MoveByY(int dy)
{
    SetTopPx(SyncTopPx() + dy);
    if (SyncTopPx() < 0)
        SetTopPx(0);
    if (Side && Side->SyncHeightPx() < SyncTopPx() + SyncHeightPx())
        SetTopPx(Side->SyncHeightPx() - SyncHeightPx());
    Moved();
}

void TCardItem::ResizeByWidth(int dw)
{
    // A step that would leave the width at zero or less is skipped, but the side clip still runs.
    if (SyncWidthPx() + dw > 0)
        SetWidthPx(SyncWidthPx() + dw);
    if (Side && Side->SyncWidthPx() < SyncLeftPx() + SyncWidthPx())
        SetWidthPx(Side->SyncWidthPx() - SyncLeftPx());
    Moved();
}

void TCardItem::ResizeByHeight(int dh)
{
    if (SyncHeightPx() + dh > 0)
        SetHeightPx(SyncHeightPx() + dh);
    if (Side && Side->SyncHeightPx() < SyncTopPx() + SyncHeightPx())
        SetHeightPx(Side->SyncHeightPx() - SyncTopPx());
    Moved();
}

void TCardItem::SaveBoxProps(TPropFragment &f) const
{
    f.Add("x", FloatToFixed2(XMm));
    f.Add("y", FloatToFixed2(YMm));
    f.Add("h", FloatToFixed2(HeightMm));
    f.Add("w", FloatToFixed2(WidthMm));
    f.Add("d", InBackground);
}

void TCardItem::LoadBoxProps(const TPropValues &props)
{
    // An empty or missing d reads as 0. The pixel fields are not refreshed here.
    const QByteArray d = props.Get("d").trimmed();
    InBackground = d.isEmpty() ? 0 : TextToInt(d, 10);
    XMm = TextToFloat(props.Get("x"));
    YMm = TextToFloat(props.Get("y"));
    HeightMm = TextToFloat(props.Get("h"));
    WidthMm = TextToFloat(props.Get("w"));
}

TRectI TCardItem::PixelRect()
{
    const int l = SyncLeftPx();
    const int t = SyncTopPx();
    return {l, t, l + SyncWidthPx(), t + SyncHeightPx()};
}
