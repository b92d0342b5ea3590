#pragma once
// The options dialog: two switches of config.ini [SETTINGS], stored as soon as a box is clicked.
#include "core/uformBase.h"

class QCheckBox;
class QFrame;
class QGroupBox;

class TfrmSettings : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmSettings(QWidget *owner);
    ~TfrmSettings() override;

    void CheckBox1Click();
    void CheckBox2Click();

    QFrame *Panel1 = nullptr;
    TImage *Imageusual = nullptr;
    QFrame *Panel2 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
};
