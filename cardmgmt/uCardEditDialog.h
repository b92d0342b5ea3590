#pragma once
// What the template designer and the card making and editing dialogs share: the card editor
// frame above a bottom bar of buttons, the reset of the editor to a card XML, "背面" and
// "另存为", the height limit of the work area, and the start timer.
#include "core/uformBase.h"

#include <QString>

class QFrame;
class QPushButton;
class QScrollArea;
class QTimer;
class TfmCard;

class TCardEditDialog : public TBaseForm
{
    Q_OBJECT
  public:
    // ClearCard, zoom 1.2, then a blank card for "", else the card of the XML.
    void ResetEditor(const QString &xml);
    // A back side, only when the card has one side.
    void Button_createSideClick();
    // Saves the card, validated leniently, as a card file.
    void Button_saveClick();
    // Height limited to the work area.
    void FormShow();

    TfmCard *fmCard1 = nullptr;
    QFrame *Pane_bottom = nullptr;
    QFrame *GroupBox_floot = nullptr;
    QPushButton *Button_reset = nullptr;
    QPushButton *Button_createSide = nullptr;
    QPushButton *Button_save = nullptr;
    QPushButton *Button_submit = nullptr;
    QTimer *Timer1 = nullptr;

  protected:
    // The client size is the dialog's design; Timer1Timer runs once, 10 ms after creation.
    TCardEditDialog(QWidget *owner, int clientWidth, int clientHeight);

    // The editor frame filling the space above the bar (inside the scroll box when one is
    // given), and the bar with its group of buttons at the design place.
    void BuildLayout(const QRect &groupGeometry, QScrollArea *scrollBox = nullptr);
    QPushButton *AddButton(const char *name, const QString &caption, const QRect &geometry);

    virtual void Timer1Timer() = 0;
    void showEvent(QShowEvent *event) override;

  private:
    int clientWidth_;
};
