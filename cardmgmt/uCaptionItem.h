#pragma once
// A row of the pickers' one-column lists that keeps its list sorted by caption: by the captions'
// code page 936 bytes with Latin letters folded to lower case, which puts common Chinese names
// in pinyin order as the original code page's collation did.
#include <QTreeWidgetItem>

class TCaptionItem : public QTreeWidgetItem
{
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override;
};
