#pragma once
// Property frame of lines: position, stroke width and length in millimetres, and colour.
#include "card/uPropFrameParts.h"
#include "core/ufmP.h"

#include <QPointer>

class QComboBox;
class QLabel;
class TCarLine;
class TECard;
class TquColorGrid;
class TquNumberEdit;

class TfmLine : public TfmP
{
  public:
    explicit TfmLine(QWidget *owner);

    void BindItem(TCarLine *item, TECard *card);
    void RefreshGeometry();

    TquNumberEdit *quNumberEdit1 = nullptr; // x
    TquNumberEdit *quNumberEdit2 = nullptr; // y
    TquNumberEdit *quNumberEdit3 = nullptr; // stroke width
    TquNumberEdit *quNumberEdit4 = nullptr; // length
    QLabel *Label10 = nullptr;
    QComboBox *ComboBox3 = nullptr; // orientation (hidden)
    QLabel *Label3 = nullptr;
    TquColorGrid *quColorGrid1 = nullptr;

    void quColorGrid1Change();
    void ComboBox3Change();

  private:
    void Apply(int which, double mm);

    QPointer<TCarLine> item_;
    QPointer<TECard> card_;
};
