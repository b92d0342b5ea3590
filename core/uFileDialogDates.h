#pragma once
// The file dialog's "修改日期" column in the program's own locale. Qt's file model writes its
// dates in the system locale (LC_TIME), which is English on most machines here, while the rest
// of the dialog follows the program's Chinese texts.
#include <QStyledItemDelegate>

class QFileDialog;

namespace quillet::ui
{

// Draws the file model's date column with QLocale() (the default locale) in its short format;
// every other cell as the standard delegate does.
class TLocaleDateDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Gives the dialog's views the delegate above (owned by the dialog). A native dialog, which
// draws its own views, is left as it is.
void UseLocaleDates(QFileDialog &dialog);

} // namespace quillet::ui
