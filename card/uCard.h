#pragma once
// One card as a document: its sides with their items, the card-wide selection, the current
// side, the drawing resolution and the events the editor and the viewer follow. Hosted cards
// (kind 0) show their sides on a host panel; detached cards (kind 1) are invisible working copies.
#include "card/uCardSide.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The pictures of kinds 202 to 204 on one card hold at most this many bytes together.
inline constexpr qint64 CardPictureByteLimit = 204800;

using TLayoutEvent = std::function<void(QObject *sender, int code)>;
using TSideSelectedEvent = std::function<void(TCardSide *side, bool isBack)>;

class TECard : public QObject
{
  public:
    explicit TECard(QObject *owner = nullptr, int kind = 0);
    ~TECard() override;

    const int Kind;
    bool ReadOnly = false;
    bool HorizontalLayout = false;
    int Dpi = 115;
    QPointer<QWidget> HostPanel;
    // Not owning: a side takes its items out of it when it frees them.
    QList<TCardItem *> Selection;
    QPointer<TCardSide> CurrentSide; // clears itself when the side is freed
    int ErrorCode = 0;
    TOwnedList<TCardSide> Sides;

    TItemEvent OnItemClick;
    TItemEvent OnItemDblClick;
    TSideMouseEvent OnSideMouseUp;
    TItemEvent OnSelectionChanged;
    TChangeEvent OnChange;
    TLayoutEvent OnLayout;
    TSideSelectedEvent OnSideSelected;

    // Adds the side (the card owns it from now on) and returns it.
    TCardSide *AddSide(std::unique_ptr<TCardSide> side);
    void DeleteSide(int index);
    int GetSideCount() const { return static_cast<int>(Sides.size()); }
    void SortSides();
    void SetHostPanel(QWidget *panel);
    void SetSideWidthMm(double w);
    void SetSideHeightMm(double h);
    void SelectSide(TCardSide *side);
    void SetDpi(int dpi);
    void SetReadOnly(bool readOnly);
    void RedrawSides();
    void Redraw(TCardSide *control);
    int CountKindOnSide(int n, int kind) const;
    qint64 GetImageBytes() const;

    int SelectionTest(const TCardSide *side, const TCardItem *item) const;
    void MoveSelectionX(int dx);
    void MoveSelectionY(int dy);
    void ResizeSelectionWidth(int dw);
    void ResizeSelectionHeight(int dh);
    void DeleteSelectedItems();
    // Smallest left and smallest top pixel edge among the selected items.
    QPoint GetSelectionOrigin() const;

    std::unique_ptr<TECard> CloneDetached() const;

    // Card XML: reading reports whether the whole text was read; writing validates first and
    // leaves the result code in ErrorCode.
    bool LoadFromXml(const QString &xml, bool horizontal);
    QString SaveToXml(bool strict);

    // Sizes a hosted card's host panel to hold its sides.
    void FitHostPanel();

  private:
    // Puts the side's window after the one before it (or at 0, 0), as the layout says.
    void PlaceSide(qsizetype index);
    void ForSelection(void (TCardItem::*step)(int), int delta);
    void Fire(int code);
};

// A card shown by the editor or the viewer, with the text that goes with it (always empty).
struct tagECardList {
    std::unique_ptr<TECard> Card;
    QString Text;
};
