#pragma once
// Base of everything placed on a card side: texts, lines and pictures.
#include "card/uCardControl.h"

#include <QByteArray>
#include <QPointer>
#include <functional>

class QPainter;
class QColor;
class TCardItem;
class TCardSide;
class TPropFragment;
class TPropValues;

// Card model events: the sender first. OnChange codes: 2 card changed, 3 items added to or
// removed from a side, 4 an item's content or geometry changed.
using TChangeEvent = std::function<void(QObject *sender, int code)>;
using TItemMoveEvent = std::function<void(TCardItem *item)>;

struct TRectI {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Colour in the blue-green-red encoding the card model keeps (red in the low byte).
QColor ColorFromBgr(int bgr);

class TCardItem : public TCardControl
{
  public:
    TCardItem();
    ~TCardItem() override = default;

    int Kind = 101;
    QPainter *Canvas = nullptr;
    TCardSide *Side = nullptr;
    // Links between a value and its label prefix; guarded, so they clear themselves when the
    // other item is freed.
    QPointer<TCardItem> LabelItem;
    QPointer<TCardItem> ValueItem;
    bool Selected = false;
    TRectI HandleRect;
    bool ReadOnly = false;
    TItemMoveEvent OnMove;
    QByteArray Text; // the value last given to SetText (code page 936)
    int Mode = 0;
    int Align = 0;
    int InBackground = 0;
    TChangeEvent OnChange;
    QByteArray Id;
    QByteArray ParentId;
    int HitResult = 0;
    int Tag = 0; // marks items that card generation has filled

    virtual void SetMode(int) {}
    virtual void PaintContent() {}
    virtual QByteArray GetText() const { return {}; }
    virtual void SetText(const QByteArray &) {}
    virtual void CloneTo(TCardSide *) const {}
    virtual bool HasContent() const { return true; }
    virtual bool LoadProps(const QByteArray &) { return true; }
    virtual void Refit(int) {}
    virtual QByteArray SaveProps() const { return {}; }

    // Position setters keep an item inside its side on an editable (hosted) card.
    void SetXMm(double x) override;
    void SetYMm(double y) override;
    void SetWidthMm(double w) override;
    void SetHeightMm(double h) override;

    static QByteArray NewItemId();
    int HitTest(int x, int y);
    static bool NearPoint(int hx, int hy, int x, int y);
    void UpdateHandleRect();
    void DrawHandle(int x, int y);
    void DrawHandles(const TRectI &rect);
    void PaintHandles();
    void Paint();
    void SetSelected(bool v) { Selected = v; }
    void SetReadOnly(bool v) { ReadOnly = v; }
    void SetCanvas(QPainter *canvas) { Canvas = canvas; }
    void RedrawSide();
    void MoveByX(int dx);
    void MoveByY(int dy);
    void ResizeByWidth(int dw);
    void ResizeByHeight(int dh);

  protected:
    void Changed() const;
    bool OnHostedCard() const;
    void Moved();
    // Pixel rectangle (left, top, right, bottom) through the synchronising getters.
    TRectI PixelRect();
    // The box elements shared by text and picture fragments: x, y, h, w (millimetres, two
    // decimals) and d (InBackground). Reading stores straight into the fields, no clamping.
    void SaveBoxProps(TPropFragment &fragment) const;
    void LoadBoxProps(const TPropValues &props);
};
