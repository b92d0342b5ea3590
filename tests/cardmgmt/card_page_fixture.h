#pragma once
// The card page as the main window makes it, against the seeded organisation, with helpers to
// find and select tree nodes and read the card list.
#include "cardmgmt/uCardList.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt_test_support.h"
#include "common/UiWait.h"
#include "core/udm.h"
#include "platform/IniFile.h"

#include <QStringList>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quillet::test
{

class CardPageTest : public CardMgmtTest
{
  public:
    void TearDown() override
    {
        page.reset();
        CardMgmtTest::TearDown();
    }

    void setWorkflow(int openPrimaryFunc)
    {
        quillet::platform::IniFile(ConfigIniPath())
            .writeInteger(QStringLiteral("SETTINGS"), QStringLiteral("OPENPRIMARYFUNC"),
                          openPrimaryFunc);
    }

    // The page as the main window makes it, once its first timer tick has built the tree.
    void open()
    {
        page = std::make_unique<TfmQuilletMain>(nullptr);
        page->show();
        ASSERT_TRUE(waitUntil([this] { return page->RootNode() && !page->WaitForm; }));
        ASSERT_TRUE(waitUntil(
            [this] { return page->RootNode()->childCount() > 0 || page->Panel15->isVisible(); }));
    }

    TCardTreeNode *child(TCardTreeNode *node, const QString &text)
    {
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == text)
                return AsCardNode(node->child(i));
        ADD_FAILURE() << "no node " << text.toStdString();
        return nullptr;
    }

    // The texts of the node's children, in order.
    QStringList children(TCardTreeNode *node)
    {
        QStringList texts;
        for (int i = 0; node && i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }

    void select(TCardTreeNode *node) { page->TreeView1->setCurrentItem(node); }

    QStringList row(int r)
    {
        QStringList texts;
        for (int c = TCardListModel::ColName; c < TCardListModel::ColumnCount; ++c)
            texts << rows()->Text(r, c);
        return texts;
    }

    TCardListModel *rows() { return page->ListView1->Model(); }

    QStringList column(int c)
    {
        QStringList texts;
        for (int r = 0; r < rows()->Count(); ++r)
            texts << rows()->Text(r, c);
        return texts;
    }

    QPoint rowPoint(int r, int x)
    {
        const QRect rect = page->ListView1->visualRect(rows()->index(r, 1));
        return {x, rect.center().y()};
    }

    std::unique_ptr<TfmQuilletMain> page;
};

} // namespace quillet::test
