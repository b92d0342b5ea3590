/*
 * Each template list row owns its tagMould through a unique_ptr, which is freed with the row. The
 * free functions find, select and clear rows, and show a row's template in a card viewer.
 */
#include "cardmgmt/uMouldList.h"

#include "card/ufmViewCard.h"

#include <QSignalBlocker>
#include <QTreeWidget>

TMouldItem::TMouldItem(tagMould mould)
    : QTreeWidgetItem(Type), mould_(std::make_unique<tagMould>(std::move(mould)))
{
    setText(0, mould_->name);
}

TMouldItem::~TMouldItem() = default;

tagMould *MouldOf(QTreeWidgetItem *item)
{
    // Checking the type guards the static_cast, so rows of any other type give null.
    return item && item->type() == TMouldItem::Type ? static_cast<TMouldItem *>(item)->Mould()
                                                    : nullptr;
}

QTreeWidgetItem *SelectedRow(const QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString SelectedTemplateData(const QTreeWidget *list)
{
    const tagMould *mould = MouldOf(SelectedRow(list));
    return mould ? mould->tempdata : QString();
}

TMouldItem *AppendMould(QTreeWidget *list, tagMould mould)
{
    auto *item = new TMouldItem(std::move(mould));
    list->addTopLevelItem(item);
    return item;
}

void SelectRow(QTreeWidget *list, QTreeWidgetItem *row)
{
    {
        // Clearing the current item is hidden from listeners. Setting the row afterwards therefore
        // always counts as a change and is announced, even when the row was already current.
        const QSignalBlocker quiet(list);
        list->setCurrentItem(nullptr);
    }
    list->setCurrentItem(row);
}

void ClearRows(QTreeWidget *list)
{
    const QSignalBlocker quiet(list);
    // clear deletes the rows, and with them their records, without emitting selection signals.
    list->clear();
}

void ShowTemplate(TfmViewCard *viewer, const tagMould &mould)
{
    // The viewer is cleared before the zoom is set and the template is shown.
    viewer->ClearCard();
    viewer->SetZoom(1.2);
    viewer->ShowCard(mould.tempdata, false);
}
