#pragma once
// The card editor: a frame that holds one editable card and everything needed to design it. From
// left to right: the palette of item buttons, the card area (a scroll box in which the card's
// sides lie on a host panel) and the property panel showing the frame of what is selected.
// Right-clicking an item opens its menu, double-clicking edits its text or replaces its picture,
// and a Shift-drag over a picture offers to turn that area into an item.
//
// The card and template dialogs embed it and drive it through ClearCard, SetZoom, NewCard or
// LoadCard, GetCardXml and AddBackSide. The frame owns the card.
#include "card/uCard.h"
#include "card/uImageButton.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class TCarImage;
class TCardScrollBox;
class TCardText;
class TImage;
class TfmLine;
class TfmLogo;
class TfmSide;
class TfmText;

class TfmCard : public QFrame
{
  public:
    explicit TfmCard(QWidget *owner = nullptr);
    ~TfmCard() override;

    // --- Driven by the hosting dialogs ---
    // Detaches and frees the card, if any.
    void ClearCard();
    // A new editable card with one front side, 90 x 55 mm, white.
    void NewCard();
    // A new editable card read from card XML, its sides one below the other.
    void LoadCard(const QString &xml);
    // 0 with the card XML in xml; otherwise the validation code (-201 pictures over the limit,
    // 100 nothing written or no card, 101 no name, 104 strict and neither mobile nor e-mail),
    // xml left as it was. Strict when a card is submitted, not when it is saved to a file.
    int GetCardXml(bool strict, QString &xml);
    // A back side, only when the card has exactly one side.
    void AddBackSide();
    // Deletes the back side of a two-sided card.
    void DeleteBackSide();
    // Drawing resolution = trunc(factor x 96) dots per inch (1.2 gives 115), applied to the card.
    void SetZoom(double factor);

    // The card being edited, or none.
    TECard *Card() const { return CardRecord ? CardRecord->Card.get() : nullptr; }

    // Fired with (frame, 1) after an edit made through the frame; the card made by the next
    // NewCard or LoadCard also reports its own changes here (the closure as it is then).
    TChangeEvent OnChange;
    // The card's side changes, for cards made by NewCard.
    TSideSelectedEvent OnSideSelected;

    QPointer<QWidget> CurrentFrame; // the property frame shown, or none
    std::unique_ptr<tagECardList> CardRecord;
    double Zoom = 1.2;
    int Dpi = 115;
    QString MoreCaption;

    // --- Components ---
    QLabel *Label2 = nullptr; // the line along the top
    QFrame *Panel1 = nullptr; // the palette
    QFrame *Panel9 = nullptr; // first palette column
    QLabel *Image1 = nullptr;
    TImage *Label1 = nullptr; // ">>更多" / "<<更多"
    int Label1Tag = 0;
    QFrame *Panel8 = nullptr; // second palette column
    QLabel *Image4 = nullptr;
    std::vector<TsuiImageButton *> PaletteButtons;
    QFrame *Panel5 = nullptr;
    QFrame *Panel7 = nullptr;
    TCardScrollBox *ScrollBox1 = nullptr;
    QLabel *Image2 = nullptr;  // background of the card area
    QFrame *Panel10 = nullptr; // host panel of the card's sides
    QFrame *Panel2 = nullptr;
    QFrame *suiPanel2 = nullptr; // the property panel
    TfmText *fmText1 = nullptr;
    TfmLogo *fmLogo1 = nullptr;
    TfmLine *fmLine1 = nullptr;
    TfmSide *fmSide1 = nullptr;
    QMenu *PopupMenu1 = nullptr; // pictures
    QAction *N11 = nullptr;
    QAction *N21 = nullptr;
    QAction *N1 = nullptr;
    int N1Tag = 0;
    QMenu *PopupMenu2 = nullptr; // the area menu
    QMenu *PopupMenu3 = nullptr; // texts: reset the kind

    // --- Handlers, public so that the hosting dialogs' tests can reach them ---
    TCardSide *GetActiveSide() const;
    void SideMouseUp(TCardSide *side, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                     int y);
    void EditItem(QObject *control, bool isItem);
    void SelectionChanged(QObject *control, bool isItem);
    void CardLayout(QObject *card, int code);
    void SideSelected(TCardSide *side, bool isBack);
    void ShowSideFrame(TCardSide *side);
    void ShowItemFrame(TCardItem *item);
    void ShowSelectionFrame(TCardItem *item);
    void PopupMenu1Popup();
    void N11Click();
    void N21Click();
    void N1Click();
    void MenuItem2Click(QAction *entry);
    void ScrollBox1Resize();
    void Label1Click();
    void suiImageButton5Click(TsuiImageButton *button);
    void mnuPop5PositionClick(QAction *entry);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void BuildPalette();
    void BuildCardArea();
    void BuildPropertyPanel();
    void BuildMenus();
    // Frees the card and its record; the property frame shown is hidden, as it no longer has an
    // object to act on.
    void ReleaseCard();
    // A hosted, editable card with the frame's resolution and events, on the host panel.
    TECard *StartCard(bool withSideSelected);
    void ShowFrame(QWidget *frame);
    void FireChange();
    // The item of the menus: the current item of the side the menu was opened for.
    TCardItem *MenuItem() const;
    void PopupAt(QMenu *menu, TCardSide *side, int x, int y);
    void ForwardMouse(QEvent *event);

    void EditTextItem(TCardText *item);
    void ReplacePicture(TCarImage *item);

    // Adding items (the palette and the area menu).
    void AddTextItem(int kind, int left, int top, TCardSide *side);
    void AddLabelledItem(int kind, int left, int top, TCardSide *side);
    void AddLineItem(int left, int top, TCardSide *side);
    void AddPictureItem(int kind, int left, int top, TCardSide *side);
    TCardText *MakeTextItem(int kind, int left, int top, TCardSide *side, const QByteArray &text,
                            bool fit);
    void AddAreaText(int kind, TCardSide *side);
    void AddAreaLogo(int kind, TCardSide *side);

    QPointer<TCardSide> menuSide_; // the tag of the item menus
};
