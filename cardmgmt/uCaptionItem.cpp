/*
 * Orders rows by the sort column's lower-cased text encoded as GBK bytes, using column 0 when the
 * item has no tree.
 */
#include "cardmgmt/uCaptionItem.h"

#include "platform/CodePage.h"

#include <QTreeWidget>

bool TCaptionItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return quillet::platform::toGbkLossy(text(column).toLower()) <
           quillet::platform::toGbkLossy(other.text(column).toLower());
}
