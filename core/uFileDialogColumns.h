#pragma once
// The file dialog's size and "修改日期" columns in the program's own locale. Qt's file model
// writes them in the system locale (LC_NUMERIC, LC_TIME), which is English on most machines
// here, while the rest of the dialog follows the program's Chinese texts.
#include <QStyledItemDelegate>

class QFileDialog;

namespace quillet::ui
{

// Draws the file model's size and date columns with QLocale() (the default locale): sizes as
// its data sizes, dates in its short format; every other cell as the standard delegate does.
class TLocaleFileDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Gives the dialog's views the delegate above (owned by the dialog) and makes the detail
// view's date column wide enough for a whole date. A native dialog, which draws its own
// views, is left as it is.
void UseLocaleFileColumns(QFileDialog &dialog);

} // namespace quillet::ui
