/*
 * Gives a QFileDialog a delegate that shows file sizes and modification dates in the default
 * QLocale. It also widens the detail view's date column so a long short-format date fits. The
 * delegate rewrites only the display text; the data in the model is unchanged.
 */
#include "core/uFileDialogColumns.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace quillet::ui
{

namespace
{

// QFileSystemModel's "Size" and "Date Modified"
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

} // namespace

void TLocaleFileDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *files = qobject_cast<const QFileSystemModel *>(index.model());
    if (!files)
        return;
    if (index.column() == kDateColumn)
        option->text = QLocale().toString(files->lastModified(index), QLocale::ShortFormat);
    else if (index.column() == kSizeColumn && !files->isDir(index))
        option->text = QLocale().formattedDataSize(files->size(index));
}

void UseLocaleFileColumns(QFileDialog &dialog)
{
    dialog.setItemDelegate(new TLocaleFileDelegate(&dialog));
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    // If there is no tree view named "treeView", there is no Qt-drawn detail view to widen.
    if (!details)
        return;
    // The widest date of the short format: two-digit month and day, an afternoon hour.
    const QString widest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    // The width is the text's width plus four focus-frame margins and 16 pixels. The qMax below
    // only ever widens the column, never narrows it.
    const int width =
        details->fontMetrics().horizontalAdvance(widest) +
        4 * details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 16;
    details->header()->resizeSection(kDateColumn,
                                     qMax(details->header()->sectionSize(kDateColumn), width));
}

} // namespace quillet::ui
