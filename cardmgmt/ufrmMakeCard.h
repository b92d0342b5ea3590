#pragma once
// "制作Tessel": makes new cards in the department of NewCardDeptNode. It starts from a template
// picked in the chooser (or a blank card) and stores each submitted card in the local card
// library with the status 3 (待审核) under the organisation's alias, then offers to make the
// next one from the same template. The opener reloads the department when CardsMade is set.
#include "cardmgmt/uCardEditDialog.h"

class QScrollArea;

class TfrmMakeCard : public TCardEditDialog
{
    Q_OBJECT
  public:
    explicit TfrmMakeCard(QWidget *owner);
    ~TfrmMakeCard() override;

    void Timer1Timer() override;
    void Button_resetClick();
    void Button_openClick();
    void Button_submitClick();

    // Set once a submitted card passed validation, whether or not it could be stored.
    bool CardsMade = false;
    // The chosen template's card XML; "" for a blank card.
    QString TemplateXml;

    QScrollArea *ScrollBox1 = nullptr;
    QPushButton *Button_open = nullptr;
};

// The alias of the cards made from this computer: the organisation's name followed by "的Tessel".
QString NewCardAlias();
