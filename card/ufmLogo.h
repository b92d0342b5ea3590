#pragma once
// Property frame of logos and pictures: position and size in millimetres, the two fits, and the
// kind.
#include "card/uPropFrameParts.h"
#include "core/ufmP.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class TCarImage;
class TECard;
class TquNumberEdit;

class TfmLogo : public TfmP
{
  public:
    explicit TfmLogo(QWidget *owner);

    void BindItem(TCarImage *item, TECard *card);
    void RefreshGeometry();

    TquNumberEdit *quNumberEdit1 = nullptr;
    TquNumberEdit *quNumberEdit2 = nullptr;
    TquNumberEdit *quNumberEdit3 = nullptr;
    TquNumberEdit *quNumberEdit4 = nullptr;
    QCheckBox *CheckBox2 = nullptr; // hidden
    QPushButton *BitBtn1 = nullptr; // 按原比例显示
    QPushButton *BitBtn2 = nullptr; // 布满Tessel区域
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr; // the kind's name

    void BitBtn1Click();
    void BitBtn2Click();
    void CheckBox2Click();

  private:
    void Fit(int mode);

    QPointer<TCarImage> item_;
    QPointer<TECard> card_;
    TMmBoxes boxes_{};
};
