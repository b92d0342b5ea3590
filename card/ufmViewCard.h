#pragma once
// The read-only card viewer: a frame that windows embed to show one card from its card XML,
// centred on a background picture at a chosen resolution. A click on an item opens its address
// (mail, telephone, fax, web site, or the map page of an address) through the link service; a
// right-click on a text item offers to copy its text. It can save the front side as a JPEG file.
#include "card/uCard.h"
#include "card/uCardScrollBox.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class TCardSide;

class TfmViewCard : public QFrame
{
  public:
    explicit TfmViewCard(QWidget *owner = nullptr);
    ~TfmViewCard() override;

    // Shows the card read-only; the card shown before is freed. Every caller passes false for
    // horizontal (sides one below the other).
    void ShowCard(const QString &xml, bool horizontal);
    // Frees the card shown, if any.
    void ClearCard();
    // Resolution = trunc(factor x 96) dots per inch: 1.2 gives 115 (the default), 1.0 gives 96.
    void SetZoom(double factor);
    // The first side of the card shown, as a JPEG file at the path. False when no card with a
    // side is shown or the file could not be written.
    bool SaveFrontSideJpeg(const QString &path);

    // The card shown, or none.
    TECard *Card() const { return CardRecord ? CardRecord->Card.get() : nullptr; }

    int Zoom = 115;
    std::unique_ptr<tagECardList> CardRecord;

    QFrame *Panel5 = nullptr;
    QFrame *Panel7 = nullptr;
    TCardScrollBox *ScrollBox1 = nullptr;
    QLabel *Image2 = nullptr; // background picture behind the card
    QFrame *Panel1 = nullptr; // host panel of the card's sides
    QMenu *PopupMenu1 = nullptr;
    QAction *popmnu_copytext = nullptr;

    // Handlers, public so the embedding windows' tests can reach them.
    void ScrollBox1Resize();
    void OpenItemLink(QObject *sender, bool isItem);
    void ShowTextMenu(TCardSide *side, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                      int y);
    void popmnu_copytextClick();

  private:
    QPointer<TCardSide> menuSide_; // the side whose item the text menu copies
};
