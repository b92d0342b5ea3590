#pragma once
// "审核Tessel": steps through the cards of one department of the card page's tree (the pair
// CheckCardNode / CheckCardIndex) like the viewer. A card waiting for review (status 3) can be
// passed (status 4) or rejected (status 11); the change is made in the local card library only.
// Cards in any other status show as reviewed and cannot be changed.
#include "cardmgmt/uCardStepDialog.h"

class QLabel;

class TfrmCheckCard : public TCardStepDialog
{
    Q_OBJECT
  public:
    explicit TfrmCheckCard(QWidget *owner);
    ~TfrmCheckCard() override;

    // Enables or disables "通过" and "不通过" together.
    void SetReviewButtons(bool enabled);
    void Button_passClick();
    void Button_unpassClick();

    QPushButton *Button_pass = nullptr;
    QPushButton *Button_unpass = nullptr;
    QLabel *Panel1 = nullptr; // the status box

  protected:
    void ShowReviewState(const tagCARDINFO &card) override;
    QString FetchCardData(tagCARDINFO &card) override;
    QString FetchFailedText() const override;

  private:
    void Review(int targetStatus);
};
