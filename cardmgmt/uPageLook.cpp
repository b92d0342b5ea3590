/*
 * Builds the shared look of the main window's pages: colour-filled panels, and the left-hand tree
 * with its fixed sizes, font and palette. A right click on the tree is routed to the caller's
 * popup.
 */
#include "cardmgmt/uPageLook.h"

#include "core/uListRows.h"
#include "core/uLook.h"
#include "core/uformBase.h"

#include <QFrame>
#include <QTreeWidget>

QFrame *PagePanel(QWidget *parent, const char *name, TColor color)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    FillWithColor(p, color);
    return p;
}

QTreeWidget *MakePageTree(QWidget *parent, TColor background, int fontPixels,
                          std::function<void(const QPoint &global)> popup)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIndentation(35);
    tree->setIconSize(QSize(32, 32));
    tree->setUniformRowHeights(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FitRowsToFont(tree);
    tree->setMouseTracking(true);
    tree->setFont(yaHeiFont(fontPixels));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Base, TColorToQColor(background));
    // The active highlight colours are copied into the inactive group, so the selection looks the
    // same when the tree loses focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    tree->setPalette(pal);
    QObject::connect(tree, &QWidget::customContextMenuRequested, tree,
                     [tree, popup = std::move(popup)](const QPoint &pos) {
                         // A right click on a node other than the current one makes that node
                         // current first. A click on empty space leaves the current node as it is,
                         // and the popup still opens.
                         if (QTreeWidgetItem *item = tree->itemAt(pos);
                             item && item != tree->currentItem())
                             tree->setCurrentItem(item);
                         // The context-menu position is in viewport coordinates, so it is mapped
                         // to global coordinates through the viewport, not the tree.
                         popup(tree->viewport()->mapToGlobal(pos));
                     });
    return tree;
}
