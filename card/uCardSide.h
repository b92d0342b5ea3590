#pragma once
// One face of a card: a size in millimetres, a background colour and an ordered list of items.
// It renders itself into an image buffer of its own, so a card can be drawn without any window;
// on a hosted card a thin widget shows that buffer on the host panel and hands the side its mouse
// and key events.
#include "card/uCardItem.h"
#include "card/uOwnedList.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class TECard;
class TCardSideView;
class QWidget;

using TItemEvent = std::function<void(QObject *sender, bool isItem)>;
using TSideMouseEvent = std::function<void(TCardSide *side, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;

class TCardSide : public TCardControl
{
  public:
    TCardSide();
    ~TCardSide() override;

    TOwnedList<TCardItem> Items; // painting order within each group and the order of card XML
    int BackColor = 0xFFFFFF;
    bool ReadOnly = false;
    int SideNo = 0;
    std::array<int, 200> KindCounts{};
    // The item under the last press, or the item last selected; clears itself when it is freed.
    QPointer<TCardItem> CurrentItem;
    TECard *Card = nullptr;
    bool IsCurrent = false;
    QImage Buffer;

    TItemEvent OnItemClick;
    TItemEvent OnItemDblClick;
    TSideMouseEvent OnSideMouseUp;
    TItemEvent OnSelectionChanged;
    TChangeEvent OnChange;

    // Frames drawn over the items while the pointer works on the side. A rectangle here runs
    // from a start (Left, Top) to an end (Right, Bottom), not necessarily in that order.
    struct Frame {
        bool Shown = false;
        TRectI Rect;
    };
    Frame HoverFrame;
    TRectI RubberBand; // drawn while the button is held after a press on empty area
    Frame AreaFrame;   // dragged with Shift over a picture; the editor reads Rect

    // Mouse tracking.
    bool Pressed = false;
    QPoint DragOrigin;
    int HoverHandle = 0;
    int PressedHandle = 0;
    QPoint HintPos;
    bool CornerDragStarted = false;
    QString HintText; // shown as the side's tool tip while HintShown
    bool HintShown = false;
    Qt::CursorShape Cursor = Qt::ArrowCursor;

    // Adds the item (the side owns it from now on) and returns it.
    template <class T> T *AddItem(std::unique_ptr<T> item)
    {
        T *raw = item.get();
        AddOwnedItem(std::unique_ptr<TCardItem>(std::move(item)));
        return raw;
    }
    // Takes the item out of the side and of the card's selection and frees it.
    void RemoveItem(TCardItem *item);
    bool ContainsItem(const TCardItem *item) const { return Items.contains(item); }
    int GetItemCount() const { return static_cast<int>(Items.size()); }
    void SetReadOnly(bool readOnly);
    void SetCard(TECard *card) { Card = card; }
    int CountKind(int kind) const;
    void RecountKinds();

    void SetDpi(int dpi) override;
    double GetExtraMm() const override { return 1.0; }

    void SortItems();
    static int ComparePosition(const TCardItem *a, const TCardItem *b);

    QByteArray SaveProps() const;
    void LoadProps(const QByteArray &fragment);

    void CloneTo(TECard *card) const;
    // Renders the side without selection into a JPEG file as large as its window.
    bool SaveJpegFile(const QString &path);

    // Selection of the card, seen from this side.
    void SelectItem(TCardItem *item);
    void ClearSelection(bool all);
    void UnselectItem(TCardItem *item);

    // Hit testing in side pixels. ItemAt prefers texts, then anything but background pictures.
    TCardItem *ItemAt(int x, int y);
    // The handle (1-8) of a selected item of this side under the point, 0 on the body of one,
    // -1 elsewhere.
    int HitTestSelected(int x, int y);

    // Mouse and keyboard, in side pixels; the side's window calls these, and the editor forwards
    // presses beside the card to them. `held` is the set of buttons down during a move.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Click();
    void DblClick();
    // True when the key was one of the side's.
    bool KeyDown(int key, Qt::KeyboardModifiers shift);

    // Rendering.
    void RenderBuffer();
    void Invalidate();
    void SetParentWindow(QWidget *parent);
    QWidget *Window() const;

  protected:
    void BoundsChanged() override;

  private:
    void AddOwnedItem(std::unique_ptr<TCardItem> item);
    void DropFromSelection(const TCardItem *item);
    void ShowHoverHint(int x, int y);
    void SetCursorShape(Qt::CursorShape shape);
    // One drag step of the pressed handle; reports which axes changed.
    void DragSelection(int dx, int dy, bool &horizontal, bool &vertical);
    void SelectItemsInBand(int x, int y);

    void PaintBackground(QPainter &p);
    void PaintGuides(QPainter &p);
    void PaintItems(QPainter &p);
    void PaintKind(QPainter &p, const std::function<bool(int)> &kinds);
    void PaintOutline(QPainter &p, const TRectI &r, int bgr);
    void PaintBorder(QPainter &p);
    QColor HostColor() const;

    QPointer<TCardSideView> view_;
};
