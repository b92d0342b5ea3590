/*
 * Gives a QFileDialog a delegate that shows the modification-date column in the default QLocale's
 * short format.
 */
#include "core/uFileDialogDates.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace quillet::ui
{

namespace
{

constexpr int kDateColumn = 3; // QFileSystemModel's "Date Modified"

} // namespace

void TLocaleDateDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Other columns, and cells of any model that is not a QFileSystemModel, keep the text the base
    // class set.
    if (index.column() != kDateColumn)
        return;
    if (const auto *files = qobject_cast<const QFileSystemModel *>(index.model()))
        option->text = QLocale().toString(files->lastModified(index), QLocale::ShortFormat);
}

void UseLocaleDates(QFileDialog &dialog)
{
    dialog.setItemDelegate(new TLocaleDateDelegate(&dialog));
}

} // namespace quillet::ui
