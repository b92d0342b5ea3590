#pragma once
// A row (or column) of exclusive choices, read and set by index like the class library's radio
// group. The group dialogs send a setting as the chosen index (or index + 1).
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QWidget
{
    Q_OBJECT
  public:
    // The items side by side in `columns` columns (one column: one item per line).
    TRadioGroup(QWidget *parent, const QStringList &items, int columns);
    ~TRadioGroup() override;

    // The chosen item; -1 when none is.
    int ItemIndex() const;
    // Chooses the item; an index outside the items chooses none.
    void SetItemIndex(int index);
    int Count() const;
    QRadioButton *Button(int index) const;

  private:
    QButtonGroup *group_;
};
