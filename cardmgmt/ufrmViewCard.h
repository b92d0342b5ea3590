#pragma once
// "查看Tessel": steps through the cards of one department of the card page's tree (the pair
// ViewCardNode / ViewCardIndex) and shows each read-only. A card whose XML the tree does not hold
// yet is fetched on the card job thread, from the local library or else from the main service.
#include "cardmgmt/uCardStepDialog.h"

class TfrmViewCard : public TCardStepDialog
{
    Q_OBJECT
  public:
    explicit TfrmViewCard(QWidget *owner);
    ~TfrmViewCard() override;

  protected:
    QString FetchCardData(tagCARDINFO &card) override;
    QString FetchFailedText() const override;
    void AtLastCard() override;
};

// The viewer open at the moment (the card page sets it while the dialog is shown), or null.
extern TfrmViewCard *frmViewCard;
