// Selection, hit testing, mouse and keyboard of a card side. A read-only side (the viewer) only
// selects the item under the pointer and reports clicks; an editable side (the editor) also
// selects several items, drags, resizes by the handles, draws a rubber band and takes keys.
#include "card/uCarImage.h"
#include "card/uCard.h"
#include "card/uCardSide.h"
#include "card/uCardSideView.h"
#include "card/uCardText.h"
#include "core/Udefinedata.h"
#include "platform/CodePage.h"

#include <cstdlib>

using quillet::platform::fromCodePage936;

namespace
{

// Read from DragSelection: handle 1 is top-left, 2 left, 3 bottom-left, 4 top, 5 bottom, 6
// top-right, 7 right and 8 bottom-right, while 0 is the body.
bool isCorner(int handle)
{
    return handle == 1 || handle == 3 || handle == 6 || handle == 8;
}

bool inSet(int handle, std::initializer_list<int> set)
{
    for (int h : set)
        if (h == handle)
            return true;
    return false;
}

// The three kind groups in which hits are looked for: texts, anything but background pictures,
// background pictures.
bool inPass(int pass, int kind)
{
    switch (pass) {
    case 0:
        return kind < 200;
    case 1:
        return kind != 203;
    default:
        return kind == 203;
    }
}

Qt::CursorShape handleCursor(int handle)
{
    switch (handle) {
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    case 2:
    case 7:
        return Qt::SizeHorCursor;
    case 3:
    case 6:
        return Qt::SizeBDiagCursor;
    case 4:
    case 5:
        return Qt::SizeVerCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool farFrom(const QPoint &from, int x, int y, int reach)
{
    // True once the point leaves the square of half-side reach around from; with reach 3, a move
    // of 3 pixels is still near and 4 is far.
    return std::abs(x - from.x()) > reach || std::abs(y - from.y()) > reach;
}

} // namespace

void TCardSide::SelectItem(TCardItem *item)
{
    // Selection is appended without a duplicate check, so callers either select unselected items
    // only or clear the selection first.
    if (item) {
        if (Card)
            Card->Selection.append(item);
        item->SetSelected(true);
        CurrentItem = item;
        if (OnSelectionChanged)
            OnSelectionChanged(item, true);
    } else if (OnSelectionChanged) {
        OnSelectionChanged(this, false);
    }
    if (Card)
        Card->Redraw(nullptr);
}

void TCardSide::ClearSelection(bool all)
{
    if (!Card)
        return;
    QList<TCardItem *> &sel = Card->Selection;
    // The loop walks backwards so removeAt never shifts entries not yet visited. With all false,
    // only items of other sides are dropped, which keeps the selection on this side.
    for (qsizetype i = sel.size() - 1; i >= 0; --i) {
        TCardItem *item = sel[i];
        if (all || item->Side != this) {
            item->SetSelected(false);
            // Other sides repaint because their buffers still show the old selection.
            if (item->Side)
                item->Side->Invalidate();
            sel.removeAt(i);
        }
    }
}

void TCardSide::UnselectItem(TCardItem *item)
{
    if (!Card)
        return;
    QList<TCardItem *> &sel = Card->Selection;
    for (qsizetype i = sel.size() - 1; i >= 0; --i) {
        if (sel[i] == item) {
            // Only the first match is removed; nothing repaints and OnSelectionChanged is not
            // fired.
            item->SetSelected(false);
            sel.removeAt(i);
            return;
        }
    }
}

TCardItem *TCardSide::ItemAt(int x, int y)
{
    // Items are scanned from the end of Items in three passes. A text is found before a logo that
    // covers the same point, and a background picture only when nothing else is there.
    for (int pass = 0; pass < 3; ++pass)
        for (qsizetype i = Items.size() - 1; i >= 0; --i)
            if (inPass(pass, Items[i]->Kind) && Items[i]->HitTest(x, y) >= 0)
                return Items[i];
    return nullptr;
}

int TCardSide::HitTestSelected(int x, int y)
{
    if (!Card)
        return -1;
    bool body = false;
    for (int pass = 0; pass < 3; ++pass) {
        for (TCardItem *item : Card->Selection) {
            // Items of the other side lie in other coordinates.
            if (item->Side != this || !inPass(pass, item->Kind))
                continue;
            const int hit = item->HitTest(x, y);
            // A handle hit (1 to 8) returns at once, while a body hit (0) is only remembered, so a
            // handle of any selected item wins over the body of another.
            if (hit > 0)
                return hit;
            body = body || hit == 0;
        }
    }
    return body ? 0 : -1;
}

void TCardSide::SetCursorShape(Qt::CursorShape shape)
{
    Cursor = shape;
    if (view_)
        view_->ShowCursor(shape);
}

void TCardSide::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    Pressed = true;
    DragOrigin = QPoint(x, y);
    // The handle comes from the last hover test in MouseMove; a press does not test handles again.
    PressedHandle = HoverHandle;
    CurrentItem = ItemAt(x, y);

    // In the viewer, the item under the pointer, or nothing, becomes the only selection, and
    // SelectItem reports it.
    if (ReadOnly) {
        ClearSelection(true);
        SelectItem(CurrentItem);
        return;
    }
    if (Card) {
        Card->SelectSide(this);
        Card->RedrawSides();
    }

    const bool ctrl = shift & Qt::ControlModifier;
    if (TCardItem *item = CurrentItem) {
        if (button == Qt::LeftButton) {
            // Ctrl toggles the item; adding it first drops the items of other sides so the
            // selection stays on one side.
            if (ctrl) {
                if (item->Selected) {
                    UnselectItem(item);
                } else {
                    ClearSelection(false);
                    SelectItem(item);
                }
                Invalidate();
            } else if (Card && Card->SelectionTest(this, item) != 0) {
                ClearSelection(true);
                SelectItem(item);
                PressedHandle = 0;
                Invalidate();
            }
            // Shift records the start of an area frame, which MouseMove extends while the button
            // stays down.
            if (shift & Qt::ShiftModifier) {
                AreaFrame.Rect.Left = x;
                AreaFrame.Rect.Top = y;
            }
        }
        // A press on an item never starts a rubber band.
        return;
    }

    // On empty area the band starts as a point at the press; with Ctrl the current selection is
    // kept, so the band adds to it.
    RubberBand = {x, y, x, y};
    if (ctrl)
        return;
    if (button == Qt::LeftButton) {
        ClearSelection(true);
        SelectItem(nullptr);
    }
    if (Card)
        Card->RedrawSides();
}

void TCardSide::ShowHoverHint(int x, int y)
{
    // Nothing is recomputed until the pointer is more than 3 pixels from HintPos, which moves only
    // when a hint is shown.
    if (!farFrom(HintPos, x, y, 3))
        return;
    TCardItem *item = ItemAt(x, y);
    // Only items whose InBackground is 1 get a hint and a hover frame.
    if (item && item->InBackground == 1) {
        HintPos = QPoint(x, y);
        if (item->Kind == 202) {
            HintText = QStringLiteral("LOGO");
        } else if (item->Kind == 205) {
            HintText = QStringLiteral("头像");
        } else {
            const auto *text = dynamic_cast<const TCardText *>(item);
            // The kind name and the item's text are converted from code page 936 for display.
            HintText = fromCodePage936(GetItemTypeName(item->Kind)) + QLatin1Char(':') +
                       (text ? fromCodePage936(text->Text) : QString());
        }
        HintShown = true;
        const int l = item->SyncLeftPx();
        const int t = item->SyncTopPx();
        HoverFrame = {true, {l, t, l + item->SyncWidthPx(), t + item->SyncHeightPx()}};
    } else {
        HintShown = false;
        HoverFrame.Shown = false;
    }
    if (view_)
        view_->ShowHint(HintShown ? HintText : QString());
    Invalidate();
}

void TCardSide::MouseMove(Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y)
{
    if (ReadOnly) {
        const TCardItem *item = ItemAt(x, y);
        // In the viewer, kinds 101 to 199 show a pointing hand and everything else the arrow.
        const bool link = item && item->Kind >= 101 && item->Kind <= 199;
        SetCursorShape(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    ShowHoverHint(x, y);

    AreaFrame.Shown = false;
    // A drag needs both a press on this side and the left button still held.
    const bool dragging = Pressed && (held & Qt::LeftButton);
    if (!CurrentItem) {
        // The band's start stays in Left and Top; Right and Bottom follow the pointer once it is
        // more than 3 pixels from the start.
        if (dragging && farFrom(QPoint(RubberBand.Left, RubberBand.Top), x, y, 3)) {
            RubberBand.Right = x;
            RubberBand.Bottom = y;
            Invalidate();
        }
        SetCursorShape(Qt::ArrowCursor);
    } else if ((shift & Qt::ShiftModifier) && dragging) {
        // Only pictures give an area; other items stay where they are while Shift is held.
        if (CurrentItem->Kind > 201) {
            AreaFrame.Shown = true;
            const QPoint start(AreaFrame.Rect.Left, AreaFrame.Rect.Top);
            // Example: with the start at (10, 10), the pointer at (12, 13) leaves the frame as it
            // is, while (14, 10) sets its end.
            if (std::abs(x - start.x()) >= 4 || std::abs(y - start.y()) >= 4) {
                AreaFrame.Rect.Right = x;
                AreaFrame.Rect.Bottom = y;
                Invalidate();
            }
        }
    } else if (dragging) {
        const int dx = x - DragOrigin.x();
        const int dy = y - DragOrigin.y();
        bool horizontal = false;
        bool vertical = false;
        // DragOrigin advances only on the axes that changed, so small moves add up: moves of 2 and
        // then 3 pixels reach 5 from the origin and trigger one 5-pixel step.
        DragSelection(dx, dy, horizontal, vertical);
        if (horizontal)
            DragOrigin.rx() += dx;
        if (vertical)
            DragOrigin.ry() += dy;
    } else {
        // With no button held, the hovered handle is stored for the next press and shown by the
        // cursor.
        HoverHandle = HitTestSelected(x, y);
        SetCursorShape(handleCursor(HoverHandle));
    }
}

void TCardSide::DragSelection(int dx, int dy, bool &horizontal, bool &vertical)
{
    if (ReadOnly || !Card || Card->Selection.isEmpty())
        return;
    const int h = PressedHandle;
    // The reference size is taken once per corner drag; MouseUp clears CornerDragStarted for the
    // next one.
    if (isCorner(h) && !CornerDragStarted) {
        // Pictures keep the proportions they had when the corner drag began.
        for (TCardItem *item : Card->Selection)
            if (item->Kind >= 202 && item->Kind <= 205)
                if (auto *picture = dynamic_cast<TCarImage *>(item))
                    picture->SetRefSize(item->SyncWidthPx(), item->SyncHeightPx());
        CornerDragStarted = true;
    }
    // Moves go in steps of at least 4 pixels; the right and bottom edges follow at once.
    if (inSet(h, {0, 1, 2, 3}) && std::abs(dx) >= 4) {
        Card->MoveSelectionX(dx);
        if (h > 0)
            Card->ResizeSelectionWidth(-dx);
        horizontal = true;
    }
    if (inSet(h, {0, 1, 4, 6}) && std::abs(dy) >= 4) {
        Card->MoveSelectionY(dy);
        if (h > 0)
            Card->ResizeSelectionHeight(-dy);
        vertical = true;
    }
    // Bottom and right edges have no threshold: each move resizes, and the origin on that axis
    // advances.
    if (inSet(h, {3, 5, 8})) {
        Card->ResizeSelectionHeight(dy);
        vertical = true;
    }
    if (inSet(h, {6, 7, 8})) {
        Card->ResizeSelectionWidth(dx);
        horizontal = true;
    }
    if (isCorner(h)) {
        // After each corner step every selected item gets Refit with the handle.
        for (TCardItem *item : Card->Selection)
            item->Refit(h);
        Invalidate();
    }
}

void TCardSide::SelectItemsInBand(int x, int y)
{
    // The band is normalised, so a drag up or left works too, and only items lying wholly inside
    // it, edges included, are added. Example: a band from (50, 40) back to (10, 10) takes an item
    // at (20, 15) sized 20x20, because 40 <= 50 and 35 <= 40.
    const int l = std::min(RubberBand.Left, x);
    const int r = std::max(RubberBand.Left, x);
    const int t = std::min(RubberBand.Top, y);
    const int b = std::max(RubberBand.Top, y);
    for (TCardItem *item : Items) {
        if (item->Selected)
            continue;
        const int il = item->SyncLeftPx();
        const int it = item->SyncTopPx();
        if (il >= l && it >= t && il + item->SyncWidthPx() <= r && it + item->SyncHeightPx() <= b)
            SelectItem(item);
    }
}

void TCardSide::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (ReadOnly) {
        if (const TSideMouseEvent handler = OnSideMouseUp)
            handler(this, button, shift, x, y);
        return;
    }
    Pressed = false;
    CornerDragStarted = false;
    // Only a left release after a press on empty area ends a band, and the items inside it join
    // the selection.
    if (!CurrentItem && button == Qt::LeftButton) {
        SelectItemsInBand(x, y);
        RubberBand = {};
        Invalidate();
    }
    // The handler may free this side (a new card loaded from a menu): nothing here after it
    // may rely on it without checking.
    QPointer<TCardSide> self(this);
    if (const TSideMouseEvent handler = OnSideMouseUp)
        handler(this, button, shift, x, y);
    if (self && Card) {
        Card->SelectSide(this);
        Card->RedrawSides();
    }
}

void TCardSide::Click()
{
    // A copy of the handler runs: it may free this side, and its handler with it.
    const TItemEvent handler = OnItemClick;
    // Nothing is reported when several items are selected; with none selected the side is
    // reported, otherwise the single selected item.
    if (!handler || !Card || Card->Selection.size() > 1)
        return;
    if (Card->Selection.isEmpty())
        handler(this, false);
    else
        handler(Card->Selection.first(), true);
}

void TCardSide::DblClick()
{
    if (ReadOnly || !OnItemDblClick || !Card)
        return;
    // With several items selected, a double click narrows the selection to the current item, or
    // does nothing when there is none.
    if (Card->Selection.size() > 1) {
        if (!CurrentItem)
            return;
        ClearSelection(true);
        SelectItem(CurrentItem);
        Invalidate();
    }
    const TItemEvent handler = OnItemDblClick;
    if (Card->Selection.isEmpty())
        handler(this, false);
    else if (CurrentItem)
        handler(CurrentItem, true);
    else
        handler(Card->Selection.first(), true);
}

bool TCardSide::KeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (ReadOnly || !Card)
        return false;
    // The keypad flag and any other flags are masked away, so keypad arrows count the same as
    // plain arrows.
    shift &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const int dx = key == Qt::Key_Left ? -1 : (key == Qt::Key_Right ? 1 : 0);
    const int dy = key == Qt::Key_Up ? -1 : (key == Qt::Key_Down ? 1 : 0);
    const bool arrow = dx != 0 || dy != 0;
    if (shift == Qt::NoModifier) {
        // Arrows move by one pixel, with Shift they resize by one.
        if (dx != 0)
            Card->MoveSelectionX(dx);
        else if (dy != 0)
            Card->MoveSelectionY(dy);
        else if (key == Qt::Key_Escape) {
            // Kept with nothing selected too: the dialog around the card must not close on it.
            ClearSelection(true);
            SelectItem(nullptr);
        } else if (key == Qt::Key_Delete) {
            Card->DeleteSelectedItems();
            Invalidate();
        } else {
            // Unhandled keys return false so the caller can pass them on.
            return false;
        }
        return true;
    }
    // Shift with Left or Right changes the width by one pixel, and Shift with Up or Down the
    // height; Left and Up shrink.
    if (shift == Qt::ShiftModifier && arrow) {
        if (dx != 0)
            Card->ResizeSelectionWidth(dx);
        else
            Card->ResizeSelectionHeight(dy);
        return true;
    }
    if (shift == Qt::ControlModifier && key == Qt::Key_A) {
        // Ctrl+A adds this side's unselected items; items selected on another side stay selected.
        for (TCardItem *item : Items)
            if (!item->Selected)
                SelectItem(item);
        return true;
    }
    return false;
}
