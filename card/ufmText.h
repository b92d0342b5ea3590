#pragma once
// Property frame of text items: position and size in millimetres, font, size, colour, bold, and
// the kind. Style changes reach every selected text item; geometry only the item clicked last.
#include "card/uPropFrameParts.h"
#include "core/ufmP.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class TCardText;
class TECard;
class TquColorGrid;
class TquNumberEdit;

class TfmText : public TfmP
{
  public:
    explicit TfmText(QWidget *owner);

    // Binds one text item; the Bold box follows it without firing a change. A selection bound
    // before stays bound.
    void BindItem(TCardText *item, TECard *card);
    // Binds the card's live selection (all text items) after BindItem bound the item clicked.
    void BindSelection(TECard *card);

    // The boxes follow the bound item while it is dragged or resized.
    void RefreshGeometry();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr; // the kind's name
    QLabel *Label10 = nullptr;
    TquNumberEdit *quNumberEdit1 = nullptr;
    TquNumberEdit *quNumberEdit2 = nullptr;
    TquNumberEdit *quNumberEdit3 = nullptr;
    TquNumberEdit *quNumberEdit4 = nullptr;
    QComboBox *ComboBox1 = nullptr; // font
    QComboBox *ComboBox2 = nullptr; // size
    QComboBox *ComboBox3 = nullptr; // orientation (hidden)
    TquColorGrid *quColorGrid1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // bold
    QCheckBox *CheckBox2 = nullptr; // content in the background picture (hidden)

    void ComboBox1Change();
    void ComboBox2Change();
    void quColorGrid1Change();
    void ComboBox3Change();
    void CheckBox1Click();
    void CheckBox2Click();

  private:
    void FillFontList();
    void EnableStyle();
    // The bound item and, when a selection is bound, every text item in it.
    template <class Step> void ForStyleTargets(Step step);

    QPointer<TCardText> item_;
    QPointer<TECard> card_;
    bool selectionBound_ = false;
    TMmBoxes boxes_{};
};
