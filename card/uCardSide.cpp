/*
 * Implements a card face's items, counts, ordering, properties, cloning and off-screen rendering.
 * Adding or removing an item wires it to or unwires it from the side and raises OnChange with code
 * 3. RenderBuffer lends the painter to every item, paints the layers into Buffer and takes the
 * painter back. The visible TCardSideView is created, placed and dropped by SetParentWindow and
 * BoundsChanged, and Invalidate only asks it to repaint.
 */
#include "card/uCardSide.h"

#include "card/uCard.h"
#include "card/uCardSideView.h"
#include "card/uPropFragment.h"
#include "core/Uutil.h"
#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <cmath>

TCardSide::TCardSide()
{
    // A new side sits 10 mm from the origin and measures 90 by 55 mm until LoadProps or a caller
    // changes it.
    SetXMm(10);
    SetYMm(10);
    SetWidthMm(90);
    SetHeightMm(55);
}

TCardSide::~TCardSide()
{
    // The card's selection must not keep pointing at the items freed with the side.
    if (Card)
        for (const TCardItem *item : Items)
            DropFromSelection(item);
    Items.clear();
    // Passing null hides the view and schedules its deletion.
    SetParentWindow(nullptr);
}

void TCardSide::AddOwnedItem(std::unique_ptr<TCardItem> item)
{
    TCardItem *raw = Items.append(std::move(item));
    raw->Side = this;
    // The item takes the side's read-only state and change handler; Canvas stays null until
    // RenderBuffer lends it the painter.
    raw->Canvas = nullptr;
    raw->SetReadOnly(ReadOnly);
    raw->OnChange = OnChange;
    if (OnChange)
        OnChange(this, 3);
}

void TCardSide::DropFromSelection(const TCardItem *item)
{
    if (Card)
        Card->Selection.removeAll(item);
}

void TCardSide::RemoveItem(TCardItem *item)
{
    // take gives null when the item is not in Items; then nothing is freed or reported.
    std::unique_ptr<TCardItem> owned = Items.take(item);
    if (!owned)
        return;
    // Label links and CurrentItem are guarded pointers: they clear themselves when it is freed.
    DropFromSelection(item);
    if (OnSelectionChanged)
        OnSelectionChanged(this, false);
    if (OnChange)
        OnChange(this, 3);
}

void TCardSide::SetReadOnly(bool readOnly)
{
    ReadOnly = readOnly;
    for (TCardItem *item : Items)
        item->SetReadOnly(readOnly);
}

int TCardSide::CountKind(int kind) const
{
    // KindCounts covers kinds 100 to 299 at indices 0 to 199, so kind 203 is at index 103; any
    // other kind counts 0.
    return kind >= 100 && kind <= 299 ? KindCounts[static_cast<size_t>(kind - 100)] : 0;
}

void TCardSide::RecountKinds()
{
    KindCounts.fill(0);
    for (const TCardItem *item : Items)
        if (item->Kind >= 100 && item->Kind <= 299 && item->HasContent())
            ++KindCounts[static_cast<size_t>(item->Kind - 100)];
}

void TCardSide::SetDpi(int dpi)
{
    Dpi = dpi;
    // Dpi is stored before the millimetre setters are re-applied with their current values; then
    // each item gets the same DPI, the last item first.
    SetXMm(XMm);
    SetYMm(YMm);
    SetWidthMm(WidthMm);
    SetHeightMm(HeightMm);
    for (qsizetype i = Items.size() - 1; i >= 0; --i)
        Items[i]->SetDpi(dpi);
}

int TCardSide::ComparePosition(const TCardItem *a, const TCardItem *b)
{
    if (a->Kind != b->Kind)
        return a->Kind < b->Kind ? -1 : 1;
    // Only kinds 101 to 200 are ordered by position; two items of the same kind outside that range
    // compare equal and keep their relative order.
    if (a->Kind < 101 || a->Kind > 200)
        return 0;
    // Positions less than 3 mm apart count as equal on that axis.
    const auto axis = [](double va, double vb) {
        // Example: XMm 12.9 against 10.0 gives trunc(2.9) = 2, so the x positions count as equal;
        // 13.1 against 10.0 gives 3, so a sorts after b.
        const double d = std::trunc(va - vb);
        if (std::fabs(d) > 2)
            return d > 0 ? 1 : -1;
        return 0;
    };
    if (const int x = axis(a->XMm, b->XMm))
        return x;
    return axis(a->YMm, b->YMm);
}

void TCardSide::SortItems()
{
    // The tolerance of ComparePosition gives no strict weak ordering, so no std::sort here.
    Items.insertionSort(&TCardSide::ComparePosition);
}

QByteArray TCardSide::SaveProps() const
{
    TPropFragment f;
    f.Add("h", FloatToFixed2(HeightMm) + ' ');
    f.Add("w", FloatToFixed2(WidthMm));
    f.Add("c", ColorToRgbHex(BackColor));
    return f.Text();
}

void TCardSide::LoadProps(const QByteArray &fragment)
{
    const TPropValues props(fragment);
    const QByteArray h = props.Get("h");
    const QByteArray w = props.Get("w");
    const QByteArray c = props.Get("c").trimmed();
    SetWidthMm(TextToFloat(w));
    SetHeightMm(TextToFloat(h));
    // A missing or blank colour loads as white, 0xFFFFFF, the same as a new side's default.
    BackColor = c.isEmpty() ? 0xFFFFFF : RgbHexToColor(c);
}

void TCardSide::CloneTo(TECard *card) const
{
    // The copy gets the size, side number and colour, but not the position or read-only state; the
    // items clone themselves onto the side that AddSide returns.
    auto copy = std::make_unique<TCardSide>();
    copy->SetHeightMm(HeightMm);
    copy->SetWidthMm(WidthMm);
    copy->SideNo = SideNo;
    copy->BackColor = BackColor;
    TCardSide *side = card->AddSide(std::move(copy));
    for (const TCardItem *item : Items)
        item->CloneTo(side);
}

bool TCardSide::SaveJpegFile(const QString &path)
{
    // Clearing the selection first renders every item unselected in the file.
    ClearSelection(true);
    RenderBuffer();
    if (Buffer.isNull())
        return false;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    // Exactly Width() by Height() pixels of the buffer are written, at JPEG quality 90.
    if (!writer.write(Buffer.copy(0, 0, Width(), Height())))
        return false;
    using namespace quillet::platform;
    // The permissions come from keptPermissions for the path, with kDocumentMode given to it.
    return writeFileSafely(path, bytes, keptPermissions(path, kDocumentMode));
}

void TCardSide::Invalidate()
{
    if (view_)
        view_->update();
}

void TCardSide::SetParentWindow(QWidget *parent)
{
    if (!parent) {
        // Later, not now: the window may be in the middle of one of its own events (a click
        // whose handler shows another card).
        if (view_) {
            view_->hide();
            view_->deleteLater();
            view_ = nullptr;
        }
        return;
    }
    // An existing view is moved to another parent only when the parent differs; either way it is
    // placed at the side's bounds and shown.
    if (!view_)
        view_ = new TCardSideView(this, parent);
    else if (view_->parentWidget() != parent)
        view_->setParent(parent);
    view_->setGeometry(Left(), Top(), Width(), Height());
    view_->show();
}

QWidget *TCardSide::Window() const
{
    return view_.data();
}

void TCardSide::BoundsChanged()
{
    if (view_)
        view_->setGeometry(Left(), Top(), Width(), Height());
}

QColor TCardSide::HostColor() const
{
    // The area around the face takes the host panel's background colour, so the shadow strip sits
    // on the panel's colour; without a host it is a light grey.
    if (Card && Card->HostPanel)
        return Card->HostPanel->palette().color(Card->HostPanel->backgroundRole());
    return QColor(0xF0, 0xF0, 0xF0);
}

void TCardSide::RenderBuffer()
{
    // The buffer is as large as the side's window: the face plus the shadow strip.
    SyncWidthPx();
    SyncHeightPx();
    const int bw = Width();
    const int bh = Height();
    if (bw <= 0 || bh <= 0) {
        Buffer = QImage();
        return;
    }
    // The image is reallocated only on a size change; otherwise the old pixels are painted over,
    // because PaintBackground fills the whole buffer first.
    if (Buffer.width() != bw || Buffer.height() != bh)
        Buffer = QImage(bw, bh, QImage::Format_RGB32);
    QPainter p(&Buffer);
    // Every item draws through its Canvas, so each one gets the painter for this pass and loses it
    // at the end, before the painter is destroyed.
    for (TCardItem *item : Items)
        item->SetCanvas(&p);
    PaintBackground(p);
    PaintGuides(p);
    PaintItems(p);
    if (HoverFrame.Shown)
        PaintOutline(p, HoverFrame.Rect, 0x0000FF);
    // The rubber band shows only in edit mode while the button is held after a press on empty
    // area.
    if (!ReadOnly && Pressed && !CurrentItem)
        PaintOutline(p, RubberBand, 0x00FF00);
    if (!ReadOnly && Pressed && AreaFrame.Shown)
        PaintOutline(p, AreaFrame.Rect, 0x800080);
    PaintBorder(p);
    for (TCardItem *item : Items)
        item->SetCanvas(nullptr);
}

void TCardSide::PaintBackground(QPainter &p)
{
    const int w = SyncWidthPx();
    const int h = SyncHeightPx();
    const int e = MmToPx(1.0);
    // The order matters: the host colour first, then the grey shadow offset by 1 mm, then the face
    // on top, leaving a 1 mm shadow strip visible at the right and bottom.
    p.fillRect(0, 0, Width(), Height(), HostColor());
    p.fillRect(e, e, w, h, ColorFromBgr(0x808080));
    p.fillRect(0, 0, w, h, ColorFromBgr(BackColor));
}

void TCardSide::PaintGuides(QPainter &p)
{
    // Guides cross at the selection origin and appear only on the current editable side while
    // something is selected.
    if (ReadOnly || !IsCurrent || !Card || Card->Selection.isEmpty())
        return;
    const QPoint origin = Card->GetSelectionOrigin();
    p.save();
    p.setPen(QPen(ColorFromBgr(0x808080), 1, Qt::DotLine));
    p.drawLine(origin.x(), 0, origin.x(), SyncHeightPx());
    p.drawLine(0, origin.y(), SyncWidthPx(), origin.y());
    p.restore();
}

void TCardSide::PaintKind(QPainter &, const std::function<bool(int)> &kinds)
{
    // Items are painted from the end of Items backwards, so within a kind group an earlier item
    // ends up on top.
    for (qsizetype i = Items.size() - 1; i >= 0; --i)
        if (kinds(Items[i]->Kind))
            Items[i]->Paint();
}

void TCardSide::PaintItems(QPainter &p)
{
    // The layers from bottom to top are kind 203, kind 204, the guides, then 201, 202, 205 and
    // finally every kind below 200; kind 200 and kinds above 205 are not painted.
    PaintKind(p, [](int k) { return k == 203; });
    PaintKind(p, [](int k) { return k == 204; });
    PaintGuides(p);
    PaintKind(p, [](int k) { return k == 201; });
    PaintKind(p, [](int k) { return k == 202; });
    PaintKind(p, [](int k) { return k == 205; });
    PaintKind(p, [](int k) { return k < 200; });
}

void TCardSide::PaintOutline(QPainter &p, const TRectI &r, int bgr)
{
    p.save();
    p.setPen(QPen(ColorFromBgr(bgr), 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    // The four edges are separate lines, so a rectangle whose end lies left of or above its start
    // is drawn the same.
    p.drawLine(r.Left, r.Top, r.Right, r.Top);
    p.drawLine(r.Right, r.Top, r.Right, r.Bottom);
    p.drawLine(r.Right, r.Bottom, r.Left, r.Bottom);
    p.drawLine(r.Left, r.Bottom, r.Left, r.Top);
    p.restore();
}

void TCardSide::PaintBorder(QPainter &p)
{
    // Only the current editable side gets a coloured border; every other side gets black, drawn on
    // the face's last row and column of pixels.
    const int bgr = IsCurrent && !ReadOnly ? 0xFF0000 : 0x000000;
    PaintOutline(p, {0, 0, SyncWidthPx() - 1, SyncHeightPx() - 1}, bgr);
}
