#pragma once
// "修改Tessel": edits the card of UpdateCardNode. The card's XML comes from its record, else the
// local card library, else the main service; it is kept in the record. "提交" validates the card
// and closes with Submitted set; the opener takes the card from fmCard1 and stores it.
#include "cardmgmt/uCardEditDialog.h"

class TfrmUpdateCard : public TCardEditDialog
{
    Q_OBJECT
  public:
    explicit TfrmUpdateCard(QWidget *owner);
    ~TfrmUpdateCard() override;

    void Timer1Timer() override;
    void Button_resetClick();
    void Button_openClick();
    void Button_submitClick();

    bool Submitted = false;
    // The card as loaded at the start; "重新制作" returns to it.
    QString LoadedXml;

    QPushButton *Button_open = nullptr;
};
