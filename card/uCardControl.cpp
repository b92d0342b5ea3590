/*
 * Keeps each rectangle both in millimetres and in whole pixels at Dpi. Millimetre setters store
 * the value and settle the cached pixels. Pixel setters store pixels and derive millimetres from
 * them. The control rectangle's width and height add GetExtraMm to the stored size.
 */
#include "card/uCardControl.h"

#include "core/Uutil.h"

#include <algorithm>
#include <cstdlib>

int TCardControl::MmToPx(double mm) const
{
    // Results stay within ±kMaxPx.
    return std::clamp(MmToPixel(mm, Dpi), -kMaxPx, kMaxPx);
}

double TCardControl::PxToMm(int px) const
{
    return PixelToMm(px, Dpi);
}

int TCardControl::Settle(int cached, double mm) const
{
    const int px = MmToPx(mm);
    // With cached 10, a new 11 keeps 10 and a new 12 replaces it. The long long difference cannot
    // overflow.
    return std::abs(static_cast<long long>(px) - cached) >= 2 ? px : cached;
}

void TCardControl::SetBounds(int left, int top, int width, int height)
{
    // An unchanged rectangle returns early, so BoundsChanged runs only on a real change.
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged();
}

void TCardControl::SetXMm(double x)
{
    XMm = x;
    LeftPx = Settle(LeftPx, x);
    SetLeft(LeftPx);
}

void TCardControl::SetYMm(double y)
{
    YMm = y;
    TopPx = Settle(TopPx, y);
    SetTop(TopPx);
}

void TCardControl::SetWidthMm(double w)
{
    WidthMm = w;
    WidthPx = Settle(WidthPx, w);
    // The control width comes straight from w plus the extra, not from the settled WidthPx.
    SetControlWidth(MmToPx(w + GetExtraMm()));
}

void TCardControl::SetHeightMm(double h)
{
    HeightMm = h;
    HeightPx = Settle(HeightPx, h);
    SetControlHeight(MmToPx(h + GetExtraMm()));
}

void TCardControl::SetWidthPx(int px)
{
    WidthMm = PxToMm(px);
    WidthPx = px;
    SetControlWidth(px + MmToPx(GetExtraMm()));
}

void TCardControl::SetHeightPx(int px)
{
    HeightMm = PxToMm(px);
    HeightPx = px;
    SetControlHeight(px + MmToPx(GetExtraMm()));
}

void TCardControl::SetLeftPx(int px)
{
    XMm = PxToMm(px);
    LeftPx = px;
    SetLeft(px);
}

void TCardControl::SetTopPx(int px)
{
    YMm = PxToMm(px);
    TopPx = px;
    SetTop(px);
}

int TCardControl::SyncLeftPx()
{
    LeftPx = Settle(LeftPx, XMm);
    SetLeft(LeftPx);
    return LeftPx;
}

int TCardControl::SyncTopPx()
{
    TopPx = Settle(TopPx, YMm);
    SetTop(TopPx);
    return TopPx;
}

int TCardControl::SyncWidthPx()
{
    WidthPx = Settle(WidthPx, WidthMm);
    SetControlWidth(WidthPx + MmToPx(GetExtraMm()));
    return WidthPx;
}

int TCardControl::SyncHeightPx()
{
    HeightPx = Settle(HeightPx, HeightMm);
    SetControlHeight(HeightPx + MmToPx(GetExtraMm()));
    return HeightPx;
}
