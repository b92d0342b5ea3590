/*
 * Owns a card's sides, lays them out one after another with a 10 px gap in a row or a column, and
 * keeps a hosted card's panel sized to hold them. It tracks the current side and one card-wide
 * list of selected items, and applies move and resize steps to every selected item. A side gets
 * the card's events, card and resolution before it is placed, because placing reads its pixel
 * size. Saving to XML checks picture size and required item kinds, and leaves the outcome in
 * ErrorCode.
 */
#include "card/uCard.h"

#include "card/uCarImage.h"
#include "card/uXMLCard.h"

#include <QWidget>
#include <algorithm>
#include <climits>

// A detached card (kind 1) starts read-only.
TECard::TECard(QObject *owner, int kind) : QObject(owner), Kind(kind), ReadOnly(kind == 1) {}

TECard::~TECard()
{
    // Selection only points at items the sides own, so it is emptied before Sides frees them.
    Selection.clear();
    Sides.clear();
}

void TECard::Fire(int code)
{
    if (OnChange)
        OnChange(this, code);
}

// The panel reaches the farthest right and bottom side edges. For example, sides at left 0 and
// 410, each 400 px wide, give a width of 810.
void TECard::FitHostPanel()
{
    if (Kind != 0 || !HostPanel)
        return;
    int right = 0;
    int bottom = 0;
    for (const TCardSide *s : Sides) {
        right = std::max(right, s->Left() + s->Width());
        bottom = std::max(bottom, s->Top() + s->Height());
    }
    HostPanel->resize(right, bottom);
}

TCardSide *TECard::AddSide(std::unique_ptr<TCardSide> owned)
{
    TCardSide *side = owned.get();
    // Only a hosted card passes its read-only state and events on, including OnChange to each item
    // the side already holds.
    if (Kind == 0) {
        side->SetReadOnly(ReadOnly);
        side->OnItemClick = OnItemClick;
        side->OnItemDblClick = OnItemDblClick;
        side->OnSideMouseUp = OnSideMouseUp;
        side->OnSelectionChanged = OnSelectionChanged;
        side->OnChange = OnChange;
        for (TCardItem *item : side->Items)
            item->OnChange = OnChange;
    }
    // Card and resolution come before PlaceSide, so the side's pixel size is the one at this
    // card's resolution.
    side->SetCard(this);
    side->SetDpi(Dpi);
    Sides.append(std::move(owned));
    PlaceSide(Sides.size() - 1);
    if (Kind == 0) {
        side->SetParentWindow(HostPanel);
        FitHostPanel();
        SelectSide(side);
    }
    Fire(2);
    return side;
}

void TECard::PlaceSide(qsizetype index)
{
    TCardSide *side = Sides[index];
    // The first side sits at 0, 0. In a row, a side after one at left 0 and 400 px wide goes to
    // left 410 at the same top.
    if (index == 0) {
        side->SetBounds(0, 0, side->Width(), side->Height());
        return;
    }
    const TCardSide *before = Sides[index - 1];
    if (HorizontalLayout)
        side->SetBounds(before->Left() + before->Width() + 10, before->Top(), side->Width(),
                        side->Height());
    else
        side->SetBounds(before->Left(), before->Top() + before->Height() + 10, side->Width(),
                        side->Height());
}

void TECard::DeleteSide(int index)
{
    // The last remaining side and any index out of range are left alone.
    if (Sides.size() < 2 || index < 0 || index >= Sides.size())
        return;
    // The side takes its items out of the selection as it is freed, and CurrentSide clears
    // itself; the front becomes current in its place.
    const bool wasCurrent = CurrentSide == Sides[index];
    Sides.takeAt(index).reset();
    if (wasCurrent) {
        if (Kind == 0)
            SelectSide(Sides.first());
        else
            CurrentSide = Sides.first();
    }
}

void TECard::SortSides()
{
    // A stable sort keeps sides with equal SideNo in their present order.
    Sides.stableSort([](const TCardSide *a, const TCardSide *b) { return a->SideNo < b->SideNo; });
    for (TCardSide *s : Sides)
        s->SortItems();
}

void TECard::SetHostPanel(QWidget *panel)
{
    // Only a hosted card takes a panel. Every side is moved onto it, even when it is null.
    if (Kind != 0)
        return;
    HostPanel = panel;
    for (TCardSide *s : Sides)
        s->SetParentWindow(panel);
}

void TECard::SetSideWidthMm(double w)
{
    for (TCardSide *s : Sides)
        s->SetWidthMm(w);
    FitHostPanel();
    Fire(2);
    if (OnLayout)
        OnLayout(this, 1);
}

void TECard::SetSideHeightMm(double h)
{
    for (TCardSide *s : Sides)
        s->SetHeightMm(h);
    FitHostPanel();
    Fire(2);
    if (OnLayout)
        OnLayout(this, 1);
}

// Only hosted cards select. Exactly one side ends marked current, and focus goes only to a
// visible, enabled window.
void TECard::SelectSide(TCardSide *side)
{
    if (Kind != 0 || !side)
        return;
    for (TCardSide *s : Sides)
        s->IsCurrent = false;
    side->IsCurrent = true;
    if (QWidget *w = side->Window(); w && w->isVisible() && w->isEnabled())
        w->setFocus();
    // All sides are redrawn only when the current side changes. Reselecting the same side still
    // fires OnSideSelected.
    if (CurrentSide != side) {
        CurrentSide = side;
        RedrawSides();
    }
    if (OnSideSelected)
        OnSideSelected(side, side->SideNo != 1);
}

void TECard::SetDpi(int dpi)
{
    Dpi = dpi;
    // A side's own resolution change puts its window where its millimetres say; on the card the
    // sides keep their layout, one after the other, and the host panel fits them again, so a
    // zoom neither piles the sides on each other nor cuts them off.
    for (qsizetype i = 0; i < Sides.size(); ++i) {
        Sides[i]->SetDpi(dpi);
        PlaceSide(i);
    }
    if (!Sides.isEmpty())
        FitHostPanel();
}

void TECard::SetReadOnly(bool readOnly)
{
    // A detached card stays read-only whatever is passed.
    ReadOnly = Kind == 1 ? true : readOnly;
    for (TCardSide *s : Sides)
        s->SetReadOnly(readOnly);
}

void TECard::RedrawSides()
{
    for (TCardSide *s : Sides)
        s->Invalidate();
}

void TECard::Redraw(TCardSide *control)
{
    if (control)
        control->Invalidate();
    else
        RedrawSides();
}

int TECard::CountKindOnSide(int n, int kind) const
{
    // n counts from 1, so n = 1 reads Sides[0]. Any n out of range counts 0.
    if (n < 1 || n > Sides.size())
        return 0;
    return Sides[n - 1]->CountKind(kind);
}

qint64 TECard::GetImageBytes() const
{
    qint64 total = 0;
    for (const TCardSide *s : Sides)
        for (const TCardItem *item : s->Items)
            if (item->Kind >= 202 && item->Kind <= 204)
                if (const auto *img = dynamic_cast<const TCarImage *>(item))
                    total += img->GetDataSize();
    return total;
}

int TECard::SelectionTest(const TCardSide *side, const TCardItem *item) const
{
    // Walks the selection from last to first. It gives 0 when the item is met first, 1 as soon as
    // an item on another side comes up, and 2 when the list runs out. For [x on T, a on S],
    // testing (S, c) passes a, meets x and gives 1.
    for (qsizetype i = Selection.size() - 1; i >= 0; --i) {
        if (Selection[i]->Side != side)
            return 1;
        if (Selection[i] == item)
            return 0;
    }
    return 2;
}

void TECard::ForSelection(void (TCardItem::*step)(int), int delta)
{
    for (TCardItem *item : Selection)
        (item->*step)(delta);
    // Only the current side is repainted.
    Redraw(CurrentSide);
}

void TECard::MoveSelectionX(int dx)
{
    ForSelection(&TCardItem::MoveByX, dx);
}

void TECard::MoveSelectionY(int dy)
{
    ForSelection(&TCardItem::MoveByY, dy);
}

void TECard::ResizeSelectionWidth(int dw)
{
    ForSelection(&TCardItem::ResizeByWidth, dw);
}

void TECard::ResizeSelectionHeight(int dh)
{
    ForSelection(&TCardItem::ResizeByHeight, dh);
}

void TECard::DeleteSelectedItems()
{
    if (Selection.isEmpty())
        return;
    // Fires before anything is removed. Each round shrinks the list by one, either through
    // RemoveItem or by dropping an item that has no side.
    Fire(2);
    while (!Selection.isEmpty()) {
        TCardItem *item = Selection.last();
        if (item->Side)
            item->Side->RemoveItem(item); // also takes it out of the selection
        else
            Selection.removeLast();
    }
}

QPoint TECard::GetSelectionOrigin() const
{
    int left = INT_MAX;
    int top = INT_MAX;
    // The Sync getters may refresh cached pixels. Items at left 30 and 12 with tops 5 and 40 give
    // (12, 5).
    for (TCardItem *item : Selection) {
        left = std::min(left, item->SyncLeftPx());
        top = std::min(top, item->SyncTopPx());
    }
    // An empty selection gives (0, 0), not INT_MAX.
    return Selection.isEmpty() ? QPoint() : QPoint(left, top);
}

std::unique_ptr<TECard> TECard::CloneDetached() const
{
    // No owner and kind 1, so the copy is read-only and has no panel.
    auto copy = std::make_unique<TECard>(nullptr, 1);
    for (const TCardSide *s : Sides)
        s->CloneTo(copy.get());
    return copy;
}

bool TECard::LoadFromXml(const QString &xml, bool horizontal)
{
    // Set first, so sides added during loading are placed in this direction.
    HorizontalLayout = horizontal;
    const bool ok = TXMLCard().LoadCard(xml, this);
    // Fires even when loading failed.
    Fire(2);
    return ok;
}

QString TECard::SaveToXml(bool strict)
{
    // Codes: -201 picture bytes over the limit, checked before any text is built; 100 empty writer
    // output; 101 no kind 101 item on any side; 104 strict and neither kind 133 nor 179; 0
    // success.
    if (GetImageBytes() > CardPictureByteLimit) {
        ErrorCode = -201;
        return {};
    }
    ErrorCode = 0;
    QString text = TXMLCard().SaveCard(this);
    if (text.isEmpty()) {
        ErrorCode = 100;
        return {};
    }
    const auto anySide = [this](int kind) {
        for (TCardSide *s : Sides) {
            // Counts are recounted before being read. The search stops at the first side that
            // matches.
            s->RecountKinds();
            if (s->CountKind(kind) > 0)
                return true;
        }
        return false;
    };
    if (!anySide(101)) {
        ErrorCode = 101;
        return {};
    }
    if (strict && !anySide(133) && !anySide(179)) {
        ErrorCode = 104;
        return {};
    }
    return text;
}
