#pragma once
// One face of a card: a size in millimetres, a background colour and an ordered list of items.
// It renders itself into an image buffer of its own, so a card can be drawn without any window;
// on a hosted card a thin widget shows that buffer on the host panel.
#include "card/uCardItem.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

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

    QList<TCardItem *> Items; // painting order within each group and the order of card XML
    int BackColor = 0xFFFFFF;
    bool ReadOnly = false;
    int SideNo = 0;
    std::array<int, 200> KindCounts{};
    TCardItem *CurrentItem = nullptr;
    TECard *Card = nullptr;
    bool IsCurrent = false;
    QImage Buffer;

    TItemEvent OnItemClick;
    TItemEvent OnItemDblClick;
    TSideMouseEvent OnSideMouseUp;
    TItemEvent OnSelectionChanged;
    TChangeEvent OnChange;

    // Frames drawn over the items while the pointer works on the side.
    struct Frame {
        bool Shown = false;
        TRectI Rect;
    };
    Frame HoverFrame;
    Frame RubberBand;
    Frame AreaFrame;

    void AddItem(TCardItem *item);
    void RemoveItem(TCardItem *item);
    bool ContainsItem(TCardItem *item) const { return Items.contains(item); }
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
    bool SaveJpegFile(const QString &path);

    // Selection of the card, seen from this side.
    void SelectItem(TCardItem *item);
    void ClearSelection(bool all);
    void UnselectItem(TCardItem *item);

    // Rendering.
    void RenderBuffer();
    void Invalidate();
    void SetParentWindow(QWidget *parent);
    QWidget *Window() const;

  protected:
    void BoundsChanged() override;

  private:
    void PaintBackground(QPainter &p);
    void PaintGuides(QPainter &p);
    void PaintItems(QPainter &p);
    void PaintKind(QPainter &p, const std::function<bool(int)> &kinds);
    void PaintOutline(QPainter &p, const TRectI &r, int bgr);
    void PaintBorder(QPainter &p);
    QColor HostColor() const;

    QPointer<TCardSideView> view_;
};
