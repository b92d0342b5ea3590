#pragma once
// The template designer ("制作模板"): the card editor frame with commands to start again, add a
// back side, open a card or template file, save the drawing as a card file, and submit it under
// a name. It starts from TemplateText ("" a blank card) and calls no server method; its opener
// uploads what was submitted.
#include "cardmgmt/uCardEditDialog.h"

class QLabel;
class QLineEdit;

class TfrmMakeTemp : public TCardEditDialog
{
    Q_OBJECT
  public:
    explicit TfrmMakeTemp(QWidget *owner);
    ~TfrmMakeTemp() override;

    void Timer1Timer() override;
    void Button_resetClick();
    void Button1Click(); // "打开"
    void Button_submitClick();

    // Set by "提交", which also closes the dialog.
    bool Submitted = false;
    // The template the designer started from, or the file opened last.
    QString TemplateXml;

    QPushButton *Button1 = nullptr;
    QFrame *Panel_Top = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *editTempName = nullptr;
};

// What the designer gave back: whether it was submitted, then the validation code of the card
// (strict) with, when 0, the card XML and the name.
struct TDesignedTemplate {
    bool Submitted = false;
    int Code = 0;
    QString Xml;
    QString Name;
};

// Runs the designer modally over the owner, starting from TemplateText.
TDesignedTemplate RunTemplateDesigner(QWidget *owner);
