/*
 * A line item, horizontal in mode 0 and vertical in mode 1. Its length is the item's width or
 * height, by mode, and its thickness, kept in millimetres and synced to pixels, is the other
 * extent. Setters mark the item changed, and SaveProps and LoadProps carry position, thickness,
 * length, mode and colour in a property fragment.
 */
#include "card/uCarLine.h"

#include "card/uCardSide.h"
#include "card/uPropFragment.h"
#include "core/Uutil.h"

#include <QPainter>
#include <QPen>

TCarLine::TCarLine()
{
    SetMode(0);
    Kind = 201;
    SetLineWidthMm(0.2);
    SetHeightPx(0);
    SetWidthPx(0);
}

void TCarLine::SetMode(int m)
{
    // A change of mode swaps width and height, so the length moves to the other axis.
    if (m != Mode) {
        const double oldWidth = WidthMm;
        const double oldHeight = HeightMm;
        SetWidthMm(oldHeight);
        SetHeightMm(oldWidth);
    }
    Mode = m;
    Changed();
}

int TCarLine::SyncLineWidthPx()
{
    LineWidthPx = MmToPx(LineWidthMm);
    return LineWidthPx;
}

void TCarLine::SetLineWidthMm(double mm)
{
    LineWidthMm = mm;
    SyncLineWidthPx();
    Changed();
}

void TCarLine::SetLengthMm(double mm)
{
    if (Mode == 1)
        SetHeightMm(mm);
    else
        SetWidthMm(mm);
    Changed();
}

void TCarLine::MoveToXMm(double mm)
{
    SetXMm(mm);
    Changed();
}

void TCarLine::MoveToYMm(double mm)
{
    SetYMm(mm);
    Changed();
}

void TCarLine::SetColor(int color)
{
    Color = color;
    Changed();
}

void TCarLine::PaintContent()
{
    // The cross extent is set before PixelRect, so the rectangle matches the thickness just
    // converted to pixels.
    const int thickness = SyncLineWidthPx();
    // The thickness is the extent across the line; the other extent is its length.
    if (Mode == 1)
        SetWidthPx(thickness);
    else
        SetHeightPx(thickness);
    const TRectI r = PixelRect();
    if (!Canvas)
        return;
    // One-pixel strokes without antialiasing keep the line on whole pixels; Color is held as
    // blue-green-red.
    Canvas->setRenderHint(QPainter::Antialiasing, false);
    Canvas->setPen(QPen(ColorFromBgr(Color), 1, Qt::SolidLine));
    // One-pixel strokes; the end point of each stroke is not drawn.
    for (int i = 0; i < thickness; ++i) {
        if (Mode == 1) {
            if (r.Bottom > r.Top)
                Canvas->drawLine(r.Left + i, r.Top, r.Left + i, r.Bottom - 1);
        } else if (r.Right > r.Left) {
            Canvas->drawLine(r.Left, r.Top + i, r.Right - 1, r.Top + i);
        }
    }
}

void TCarLine::CloneTo(TCardSide *side) const
{
    auto *l = side->AddItem(std::make_unique<TCarLine>());
    l->Kind = Kind;
    l->MoveToXMm(XMm);
    l->MoveToYMm(YMm);
    // The clone is still in mode 0 here, so the length goes to its width; SetMode below swaps it
    // onto the height for a vertical line.
    l->SetLengthMm(GetLengthMm());
    l->SetLineWidthMm(LineWidthMm);
    l->SetColor(Color);
    l->Align = Align;
    l->SetMode(Mode);
    l->InBackground = InBackground;
    l->Id = Id;
    l->ParentId = ParentId;
}

QByteArray TCarLine::SaveProps() const
{
    TPropFragment f;
    f.Add("x", FloatToFixed2(XMm));
    f.Add("y", FloatToFixed2(YMm));
    f.Add("w", FloatToFixed2(LineWidthMm));
    f.Add("l", FloatToFixed2(GetLengthMm()));
    f.Add("m", Mode);
    f.Add("c", ColorToRgbHex(Color));
    return f.Text();
}

bool TCarLine::LoadProps(const QByteArray &fragment)
{
    const TPropValues props(fragment);
    const QByteArray x = props.Get("x");
    const QByteArray y = props.Get("y");
    const QByteArray l = props.Get("l");
    const QByteArray w = props.Get("w");
    const QByteArray c = props.Get("c");
    const QByteArray m = props.Get("m");
    Color = c.isEmpty() ? 0 : RgbHexToColor(c);
    // Mode is assigned directly, without SetMode's swap, and SetLengthMm then puts the length on
    // that mode's axis. A missing colour or mode reads as 0.
    Mode = m.isEmpty() ? 0 : TextToInt(m, 10);
    MoveToXMm(TextToFloat(x));
    MoveToYMm(TextToFloat(y));
    SetLengthMm(TextToFloat(l));
    SetLineWidthMm(TextToFloat(w));
    Changed();
    return true;
}
