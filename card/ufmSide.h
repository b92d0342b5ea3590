#pragma once
// Property frame of a side: its size in millimetres (set on every side of the card), its
// background colour, and the delete button of the back side.
#include "core/ufmP.h"

#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class TCardSide;
class TquColorGrid;
class TquNumberEdit;

class TfmSide : public TfmP
{
  public:
    explicit TfmSide(QWidget *owner);

    void BindSide(TCardSide *side);
    TCardSide *BoundSide() const { return side_.data(); }

    // The editor's DeleteBackSide, run by the delete button.
    std::function<void()> OnDeleteBackSide;

    TquNumberEdit *quNumberEdit1 = nullptr; // width
    TquNumberEdit *quNumberEdit2 = nullptr; // height
    QLabel *Label3 = nullptr;
    TquColorGrid *quColorGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // 删除, back side only

    void quColorGrid1Change();
    void Button1Click();

  private:
    void ApplyWidth(double mm);
    void ApplyHeight(double mm);

    QPointer<TCardSide> side_;
};
