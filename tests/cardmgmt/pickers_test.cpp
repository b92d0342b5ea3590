// The department picker ("移动到") and the card-holder picker ("邀请加入") against the seeded
// organisation.
#include "card_page_fixture.h"
#include "cardmgmt/ufrmNewDept.h"
#include "cardmgmt/ufrmSelectCardUser.h"
#include "cardmgmt/ufrmSelectDept.h"
#include "core/udm_com.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Shared helpers for both pickers: open one as its opener would and wait for its first load, then
// find nodes and read item texts in tree order.
class PickersTest : public CardMgmtTest
{
  public:
    // The picker as an opener shows it, once its first load has run.
    template <class T> std::unique_ptr<T> shown(const std::function<bool(T *)> &loaded)
    {
        // No parent, so the test owns the picker through the unique_ptr and destroys it at the end
        // of the test.
        auto picker = std::make_unique<T>(nullptr);
        picker->show();
        // EXPECT rather than ASSERT because gtest's fatal assertions need a void function. It
        // waits for Timer1 to stop and for the caller's check of the first load.
        EXPECT_TRUE(waitUntil([&] { return !picker->Timer1->isActive() && loaded(picker.get()); }));
        return picker;
    }
    std::unique_ptr<TfrmSelectDept> deptPicker()
    {
        return shown<TfrmSelectDept>(
            [](TfrmSelectDept *p) { return p->TreeView1->topLevelItemCount() > 0; });
    }
    static QTreeWidgetItem *node(TfrmSelectDept *picker, const QString &name)
    {
        const auto found =
            picker->TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        // Null unless the name is unique anywhere in the tree, so a duplicate fails the test
        // instead of matching silently.
        return found.size() == 1 ? found[0] : nullptr;
    }
    static QStringList texts(QTreeWidget *list, QTreeWidgetItem *parent = nullptr)
    {
        QStringList out;
        // With no parent it reads the top-level items, otherwise that parent's children, always
        // column 0 in their order.
        const int n = parent ? parent->childCount() : list->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            out << (parent ? parent->child(i) : list->topLevelItem(i))->text(0);
        return out;
    }
};

TEST_F(PickersTest, TheDepartmentPickerFetchesEachLevelOnce)
{
    auto picker = deptPicker();
    QTreeWidgetItem *root = picker->TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), "示例科技有限公司");
    EXPECT_EQ(picker->TreeView1->currentItem(), root);
    EXPECT_EQ(texts(picker->TreeView1, root),
              (QStringList{QStringLiteral("研发部"), QStringLiteral("市场部")}));
    EXPECT_EQ(picker->GetSelectedDeptId().toStdString(), "org-demo");
    // Opening sends exactly one department load, which fills the root's children and leaves the
    // root current with id org-demo.
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"enumchargedepart_c"});

    forgetRequests();
    picker->TreeView1->setCurrentItem(node(picker.get(), QStringLiteral("市场部")));
    // Selecting 市场部 fetches its children once; neither the root nor 市场部 is fetched again when
    // selected later.
    picker->TreeView1->setCurrentItem(root); // the root is never fetched again
    picker->TreeView1->setCurrentItem(node(picker.get(), QStringLiteral("市场部")));
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"enumchargedepart_c"})
        << "a department without sub-departments is fetched once";
    // 研发部 is fetched the first time it is selected, and this fills in 网页组.
    picker->TreeView1->setCurrentItem(node(picker.get(), QStringLiteral("研发部")));
    EXPECT_EQ(texts(picker->TreeView1, node(picker.get(), QStringLiteral("研发部"))),
              QStringList{QStringLiteral("网页组")});
    EXPECT_EQ(picker->GetSelectedDeptId().toStdString(), "d-rd");

    // "确定" with nothing selected.
    picker->TreeView1->setCurrentItem(nullptr);
    QTest::mouseClick(picker->Button2, Qt::LeftButton);
    // OK is accepted even with nothing selected, and the id is then empty. Callers must check for
    // that.
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(picker->GetSelectedDeptId(), QString());
}

TEST_F(PickersTest, ADepartmentShowsTheExpandArrowUntilItIsFetchedEmpty)
{
    auto picker = deptPicker();
    QTreeWidget *tree = picker->TreeView1;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QTreeWidgetItem *rd = node(picker.get(), QStringLiteral("研发部"));
    QTreeWidgetItem *sales = node(picker.get(), QStringLiteral("市场部"));
    EXPECT_TRUE(root->isExpanded());
    // A department not yet fetched shows the expand arrow even though it has no child items yet.
    EXPECT_TRUE(showsExpandArrow(tree, rd));
    EXPECT_TRUE(showsExpandArrow(tree, sales));
    EXPECT_FALSE(rd->isExpanded());

    forgetRequests();
    // Opening with the arrow fetches and expands, but leaves the current item on the root.
    clickExpandArrow(tree, rd);
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"enumchargedepart_c"});
    EXPECT_EQ(texts(tree, rd), QStringList{QStringLiteral("网页组")});
    EXPECT_TRUE(rd->isExpanded());
    EXPECT_EQ(tree->currentItem(), root);
    // The newly loaded 网页组 has not been fetched, so it also shows the arrow.
    EXPECT_TRUE(showsExpandArrow(tree, node(picker.get(), QStringLiteral("网页组"))));

    tree->setCurrentItem(sales);
    EXPECT_EQ(sales->childCount(), 0);
    // Once fetched with no children, 市场部 loses its arrow; that fetch is the second request.
    EXPECT_FALSE(showsExpandArrow(tree, sales));
    EXPECT_EQ(methodsSent().size(), 2u);
    clickExpandArrow(tree, rd); // closing fetches nothing
    // Collapsing and expanding again use the children already loaded; the count stays at 2.
    clickExpandArrow(tree, rd);
    EXPECT_EQ(methodsSent().size(), 2u);
}

TEST_F(PickersTest, ADepartmentAddedInThePickerFollowsTheLastSibling)
{
    // Gives 市场部, the root's last child, the sort value 301.
    reseed([](Json::Value &doc) { doc["departments"][1]["sort"] = 301; });
    auto picker = deptPicker();
    QTreeWidgetItem *root = picker->TreeView1->topLevelItem(0);
    // Answers the new-department dialog, clicks "add" (Button1) and returns the sort request the
    // picker sends afterwards, or null if none was sent.
    const auto add = [&](const QString &name) {
        whenModal<TfrmNewDept>([name](TfrmNewDept *d) {
            d->Edit_deptName->setText(name);
            QTest::mouseClick(d->Button_save, Qt::LeftButton);
        });
        forgetRequests();
        QTest::mouseClick(picker->Button1, Qt::LeftButton);
        const auto bodies = bodiesOf("sortchargedepart_c");
        return bodies.empty() ? Json::Value() : bodies[0];
    };
    // Under the root, whose last child (市场部) has 301.
    Json::Value sort = add(QStringLiteral("测试组"));
    EXPECT_TRUE(picker->DeptAdded);
    EXPECT_EQ(sort["departid"].asString(), "org-demo");
    // 301 + 100 = 401: the new department follows the last sibling.
    EXPECT_EQ(sort["childs"][0]["sort"].asInt(), 401);
    QTreeWidgetItem *added = picker->TreeView1->currentItem();
    EXPECT_EQ(added->parent(), root);
    EXPECT_EQ(root->indexOfChild(added), 2);
    EXPECT_EQ(picker->GetSelectedDeptId().toStdString(),
              sort["childs"][0]["childdepartid"].asString());
    EXPECT_EQ(ListChildDepartments(QStringLiteral("org-demo"))->size(), 1)
        << "recorded in the local library";

    // The last child counts, also when an earlier one has a larger value.
    TfrmSelectDept::Department(node(picker.get(), QStringLiteral("研发部")))->sort = 900;
    picker->TreeView1->setCurrentItem(root);
    // The last sibling is now 测试组 with 401, so 501, even though 研发部 was raised to 900.
    EXPECT_EQ(add(QStringLiteral("第二组"))["childs"][0]["sort"].asInt(), 501);

    // Under a department not opened yet: its children are fetched first.
    {
        // Blocks the tree's signals so selecting 研发部 does not fetch it. The add must then fetch
        // the children itself before it places the new department.
        const QSignalBlocker block(picker->TreeView1);
        picker->TreeView1->setCurrentItem(node(picker.get(), QStringLiteral("研发部")));
    }
    EXPECT_EQ(add(QStringLiteral("第三组"))["childs"][0]["sort"].asInt(), 200)
        << "after 网页组 (100)";
    EXPECT_EQ(texts(picker->TreeView1, node(picker.get(), QStringLiteral("研发部"))),
              (QStringList{QStringLiteral("网页组"), QStringLiteral("第三组")}));
}

TEST_F(PickersTest, ADepartmentThePickerCannotAddLeavesTheTree)
{
    auto picker = deptPicker();
    // The next newdepart call fails, so nothing is added and no sort is sent.
    organisation->failNext("newdepart", 1);
    whenModal<TfrmNewDept>([](TfrmNewDept *d) {
        d->Edit_deptName->setText(QStringLiteral("测试组"));
        QTest::mouseClick(d->Button_save, Qt::LeftButton);
    });
    QTest::mouseClick(picker->Button1, Qt::LeftButton);
    EXPECT_FALSE(picker->DeptAdded);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "添加部门失败");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "提示");
    // The root still has only its two seeded children.
    EXPECT_EQ(picker->TreeView1->topLevelItem(0)->childCount(), 2);
    QTest::mouseClick(picker->Button3, Qt::LeftButton);
    EXPECT_EQ(picker->result(), QDialog::Rejected);
}

class CardUserPickerTest : public PickersTest
{
  public:
    void SetUp() override
    {
        PickersTest::SetUp();
        // Distributed cards in two departments, and some that are not.
        reseed([](Json::Value &doc) {
            // Five more cards. With the counter raised before use, odd numbers (王五 c-1, 阿九 c-3, 白露
            // c-5) go to d-rd-web and even ones to d-sales. The tests expect only the status-0
            // cards to be offered.
            const std::pair<const char *, int> cards[] = {
                {"王五", 0}, {"李雷", 0}, {"阿九", 0}, {"韩梅梅", 30}, {"白露", 21}};
            int i = 0;
            for (const auto &[name, status] : cards) {
                Json::Value c;
                c["cardid"] = "c-" + std::to_string(++i);
                c["departid"] = i % 2 ? "d-rd-web" : "d-sales";
                c["status"] = status;
                c["sort"] = i;
                c["carddata"] =
                    std::string("<C><S><NO>1</NO><I><TP>101</TP><T>") + name + "</T></I></S></C>";
                doc["cards"].append(c);
            }
        });
    }
    std::unique_ptr<TfrmSelectCardUser> picker()
    {
        return shown<TfrmSelectCardUser>(
            [](TfrmSelectCardUser *p) { return p->lvAllCardUser->topLevelItemCount() > 0; });
    }
    // The first click of a double click is a press on the entry.
    static void doubleClick(QTreeWidget *list, QTreeWidgetItem *item)
    {
        // The centre of the item's rectangle in viewport coordinates, where the mouse events are
        // sent.
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static QTreeWidgetItem *entry(QTreeWidget *list, const QString &name)
    {
        // Exact match among top-level items only, since both lists are flat.
        const auto found = list->findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? found[0] : nullptr;
    }
};

TEST_F(CardUserPickerTest, OnlyDistributedCardsAreOfferedInNameOrder)
{
    auto p = picker();
    // 阿九 (a), 李雷 (li), 王五 (wang), 张三 (zhang); not 韩梅梅, 白露 or 李四.
    EXPECT_EQ(texts(p->lvAllCardUser), (QStringList{"阿九", "李雷", "王五", "张三"}));
    // The list is fetched across all departments: empty departid with flag 1.
    const Json::Value body = bodiesOf("browcard_g").at(0);
    EXPECT_EQ(body["departid"].asString(), "");
    EXPECT_EQ(body["flag"].asInt(), 1);
    // OK and both remove buttons start disabled while nothing is chosen.
    EXPECT_FALSE(p->Button1->isEnabled());
    EXPECT_FALSE(p->btnRemove->isEnabled());
    EXPECT_FALSE(p->btnRemoveAll->isEnabled());
}

TEST_F(CardUserPickerTest, ChosenEntriesKeepTheirOrderAndGoBackSortedIn)
{
    auto p = picker();
    QTreeWidget *left = p->lvAllCardUser;
    QTreeWidget *right = p->lvselectCard;
    left->setCurrentItem(entry(left, QStringLiteral("王五")));
    QTest::mouseClick(p->btnAdd, Qt::LeftButton);
    EXPECT_TRUE(p->Button1->isEnabled());
    EXPECT_TRUE(p->btnRemove->isEnabled());
    // A double click adds like "添加>".
    doubleClick(left, entry(left, QStringLiteral("阿九")));
    EXPECT_EQ(texts(right), (QStringList{"王五", "阿九"}));
    EXPECT_EQ(texts(left), (QStringList{"李雷", "张三"}));
    // Ids follow the order of adding, not the order of names: 王五 is c-1, 阿九 c-3.
    EXPECT_EQ(p->GetSelectedIds(), (QStringList{"c-1", "c-3"}));

    // Back to the left, sorted in by name; the last one out disables "确定".
    right->setCurrentItem(entry(right, QStringLiteral("王五")));
    QTest::mouseClick(p->btnRemove, Qt::LeftButton);
    // A removed entry goes back into the left list at its place by name.
    EXPECT_EQ(texts(left), (QStringList{"李雷", "王五", "张三"}));
    EXPECT_TRUE(p->Button1->isEnabled());
    doubleClick(right, entry(right, QStringLiteral("阿九")));
    EXPECT_EQ(texts(left), (QStringList{"阿九", "李雷", "王五", "张三"}));
    EXPECT_FALSE(p->Button1->isEnabled());
    EXPECT_TRUE(p->btnRemoveAll->isEnabled()) << "keeps its state, as the original did";

    QTest::mouseClick(p->btnAddAll, Qt::LeftButton);
    EXPECT_EQ(texts(right), (QStringList{"阿九", "李雷", "王五", "张三"}));
    // With the left list empty, both add buttons are disabled.
    EXPECT_FALSE(p->btnAdd->isEnabled());
    EXPECT_FALSE(p->btnAddAll->isEnabled());
    QTest::mouseClick(p->btnRemoveAll, Qt::LeftButton);
    EXPECT_EQ(right->topLevelItemCount(), 0);
    EXPECT_FALSE(p->Button1->isEnabled());
    // Removing all enables adding again and disables OK.
    EXPECT_TRUE(p->btnAdd->isEnabled());

    right->setCurrentItem(nullptr);
    // With nothing current on the left, "添加>" adds nothing.
    QTest::mouseClick(p->btnAdd, Qt::LeftButton); // nothing selected on the left now
    left->setCurrentItem(entry(left, QStringLiteral("张三")));
    QTest::mouseClick(p->btnAdd, Qt::LeftButton);
    QTest::mouseClick(p->Button1, Qt::LeftButton);
    EXPECT_EQ(p->result(), QDialog::Accepted);
    EXPECT_EQ(p->GetSelectedIds(), QStringList{"c-zhang"});
}

TEST_F(CardUserPickerTest, AFailedListLeavesThePickerEmpty)
{
    organisation->failNext("browcard_g", 1);
    // The check always holds, so this waits only for Timer1; the failed load leaves the list
    // empty.
    auto p = shown<TfrmSelectCardUser>([](TfrmSelectCardUser *) { return true; });
    EXPECT_EQ(p->lvAllCardUser->topLevelItemCount(), 0);
    EXPECT_FALSE(p->Button1->isEnabled());
    // A failed list shows no message box.
    EXPECT_TRUE(ui.boxes.shown.empty());
}

} // namespace
