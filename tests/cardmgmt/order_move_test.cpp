// Ordering by dragging in the card page's tree, moving cards to another department through the
// department picker, and department administrators.
#include "card_page_fixture.h"
#include "cardmgmt/ufrmSelectDept.h"
#include "core/udm_com.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Adds helpers to CardPageTest for dropping one tree node onto another, answering the department
// picker, and reading back the body of a request the page sent.
class OrderMoveTest : public CardPageTest
{
  public:
    // Drops the selected node onto `target` as a drag from the page's own tree would.
    void dropOnto(TCardTreeNode *target, QObject *source = nullptr)
    {
        // The drop is given through TreeView1DragDrop with a point, so the test runs without a
        // real drag; the node under that point is the target.
        QTreeWidget *tree = page->TreeView1;
        // Scrolling first keeps the target inside the viewport, so the centre of its rectangle
        // hits that node and not another one or empty space.
        tree->scrollToItem(target);
        const QPoint at = tree->visualItemRect(target).center();
        // With no source the drop comes from the page's own tree. Any other object stands for a
        // drag from elsewhere, which the page is expected to ignore.
        page->TreeView1DragDrop(source ? source : tree, at);
    }
    // Picks the department with that name in the next department picker, then OK.
    static void pick(const QString &name)
    {
        // whenModal only sets up a handler for the next picker that is shown, so pick must be
        // called before the click that opens it. The picker fills its tree after it opens, which
        // is why it waits for a top-level item.
        whenModal<TfrmSelectDept>([name](TfrmSelectDept *d) {
            ASSERT_TRUE(waitUntil([d] { return d->TreeView1->topLevelItemCount() > 0; }));
            const auto found = d->TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            // A name that matches more than one node fails here, so no department is picked at
            // random.
            ASSERT_EQ(found.size(), 1);
            d->TreeView1->setCurrentItem(found[0]);
            // Button2 is the picker's OK button.
            QTest::mouseClick(d->Button2, Qt::LeftButton);
        });
    }
    // Used for any method, not just sorting. It returns a null Json::Value when no such request
    // was sent, so the field checks that follow fail on empty strings and zeros instead of
    // indexing an empty list.
    Json::Value sortBody(const std::string &method)
    {
        const auto bodies = bodiesOf(method);
        return bodies.empty() ? Json::Value() : bodies[0];
    }
};

TEST_F(OrderMoveTest, DroppingADepartmentOnASiblingOrdersItBeforeIt)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *root = page->RootNode();
    TCardTreeNode *sales = child(root, QStringLiteral("市场部"));
    TCardTreeNode *rd = child(root, QStringLiteral("研发部"));
    select(sales);
    // Clears what opening and selecting sent, so methodsSent holds only what the drop causes.
    forgetRequests();
    dropOnto(rd);
    // 研发部 100, 市场部 200: the first place is 1, and 100 leaves room after it.
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"sortchargedepart_c"});
    // Only the moved department is listed in childs. The sibling keeps its 100 because the new 1
    // already sorts before it.
    const Json::Value body = sortBody("sortchargedepart_c");
    EXPECT_EQ(body["departid"].asString(), "org-demo");
    ASSERT_EQ(body["childs"].size(), 1u);
    EXPECT_EQ(body["childs"][0]["childdepartid"].asString(), "d-sales");
    EXPECT_EQ(body["childs"][0]["sort"].asInt(), 1);
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("市场部"), QStringLiteral("研发部")}));
    // The moved node stays selected, and its Department() record carries the new sort value, not
    // only the tree order.
    EXPECT_EQ(page->SelectedNode(), sales);
    EXPECT_EQ(sales->Department()->sort, 1);

    // The service keeps the order.
    select(rd);
    // A refresh loads the departments from the service again. The same order after selecting the
    // root again shows that the service stored the sort value.
    page->menu_f_refreshClick();
    select(root);
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("市场部"), QStringLiteral("研发部")}));
}

TEST_F(OrderMoveTest, CardsWithoutGapsMoveUpTogether)
{
    // Adds 员工1 to 员工3 to 市场部 with sort 1 to 3. The assignment below moves one card to 4 so that 李四
    // is listed last.
    reseed([](Json::Value &doc) {
        for (int i = 1; i <= 3; ++i) {
            Json::Value c;
            c["cardid"] = "c-" + std::to_string(i);
            c["departid"] = "d-sales";
            c["status"] = 30;
            c["sort"] = i;
            c["carddata"] =
                "<C><S><NO>1</NO><I><TP>101</TP><T>员工" + std::to_string(i) + "</T></I></S></C>";
            doc["cards"].append(c);
        }
        doc["cards"][1]["sort"] = 4; // 李四 last
    });
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *sales = child(page->RootNode(), QStringLiteral("市场部"));
    select(sales);
    ASSERT_EQ(children(sales), (QStringList{QStringLiteral("员工1"), QStringLiteral("员工2"),
                                            QStringLiteral("员工3"), QStringLiteral("李四")}));
    select(child(sales, QStringLiteral("李四")));
    forgetRequests();
    // 李四 dropped onto 员工2 (sort 2) takes 2. 员工2 then needs a larger value and gets 102, and 员工3 at
    // 3 is no longer after it and gets 202. Each card that follows without room gets the previous
    // value plus 100. 员工1 is unchanged and not sent.
    dropOnto(child(sales, QStringLiteral("员工2")));
    const Json::Value body = sortBody("sortcard_c");
    EXPECT_EQ(body["departid"].asString(), "d-sales");
    QStringList lines;
    for (const Json::Value &c : body["cards"])
        lines << QString::fromStdString(c["cardid"].asString()) + u'=' +
                     QString::number(c["sort"].asInt());
    EXPECT_EQ(lines, (QStringList{"c-li=2", "c-2=102", "c-3=202"}));
    EXPECT_EQ(children(sales), (QStringList{QStringLiteral("员工1"), QStringLiteral("李四"),
                                            QStringLiteral("员工2"), QStringLiteral("员工3")}));
    // The node's Card() record is updated too, not just the request and the tree order.
    EXPECT_EQ(child(sales, QStringLiteral("员工3"))->Card()->sort, 202);
}

TEST_F(OrderMoveTest, DropsThatCannotOrderSendNothing)
{
    // A card awaiting review is stored only locally; it has no order on the service.
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *root = page->RootNode();
    TCardTreeNode *rd = child(root, QStringLiteral("研发部"));
    select(rd);
    TCardTreeNode *web = child(rd, QStringLiteral("网页组"));
    TCardTreeNode *zhang = child(rd, QStringLiteral("张三"));
    TCardTreeNode *local = child(rd, QStringLiteral("赵敏"));
    forgetRequests();

    select(zhang);
    // A server card dropped on a local card is refused with a box that has an empty caption.
    dropOnto(local); // onto a local card
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "请先上载再排序");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "");
    select(local);
    dropOnto(zhang); // a local card anywhere
    // Dragging the local card is refused with a second box.
    EXPECT_EQ(ui.boxes.shown.size(), 2u);

    select(web);
    // These three drops are dropped quietly: a department onto a card, a node onto something under
    // another parent, and a drop whose source is not the tree. The box count stays at 2.
    dropOnto(zhang);                                 // a department onto a card
    dropOnto(child(root, QStringLiteral("市场部"))); // another parent
    select(child(root, QStringLiteral("市场部")));
    dropOnto(rd, page.get()); // not from the page's tree
    EXPECT_EQ(ui.boxes.shown.size(), 2u);
    EXPECT_EQ(children(rd), (QStringList{QStringLiteral("网页组"), QStringLiteral("张三"),
                                         QStringLiteral("赵敏")}));
    // Any request other than the two loads would mean one of the refused drops reached the
    // service.
    for (const std::string &m : methodsSent())
        EXPECT_TRUE(m == "enumchargedepart_c" || m == "browcard_g") << m; // loads only
}

TEST_F(OrderMoveTest, DraggingNearTheEdgesScrollsTheTree)
{
    // Forty more departments make the tree taller than the page, so it has something to scroll.
    for (int i = 0; i < 40; ++i)
        organisation->addLargeDepartment("d-x" + std::to_string(i), "部门" + std::to_string(i), 0);
    ASSERT_NO_FATAL_FAILURE(open());
    page->resize(900, 400);
    // The tree takes its share of the lower page once the page's layout ran.
    ASSERT_TRUE(waitUntil([this] { return page->TreeView1->height() < 400; }));
    QScrollBar *bar = page->TreeView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // A point 5 pixels above the bottom edge of the viewport, inside the band that scrolls.
    const int bottom = page->TreeView1->viewport()->height() - 5;
    // Over the page's own tree near the bottom, the drag is accepted and scrolls one step down.
    EXPECT_TRUE(page->TreeView1DragOver(page->TreeView1, QPoint(20, bottom)));
    EXPECT_EQ(bar->value(), 1);
    // Another source is not accepted, but it still scrolls one step, to 2.
    EXPECT_FALSE(page->TreeView1DragOver(page.get(), QPoint(20, bottom))) << "not our tree";
    EXPECT_EQ(bar->value(), 2);
    // Near the top edge it scrolls one step back up.
    page->TreeView1DragOver(page->TreeView1, QPoint(20, 3));
    EXPECT_EQ(bar->value(), 1);
    // In the middle of the viewport the position stays as it is.
    page->TreeView1DragOver(page->TreeView1, QPoint(20, 100));
    EXPECT_EQ(bar->value(), 1);
}

TEST_F(OrderMoveTest, MovingOneCardToAnotherDepartment)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    select(child(rd, QStringLiteral("张三")));
    forgetRequests();
    // Set up before the menu click because the picker opens modally inside it.
    pick(QStringLiteral("市场部"));
    page->Popmnu_movetoClick();
    const Json::Value body = sortBody("changecarddepart_g");
    EXPECT_EQ(body["departid"].asString(), "d-sales");
    EXPECT_EQ(body["cardids"].size(), 1u);
    EXPECT_EQ(body["cardids"][0].asString(), "c-zhang");
    // The organisation was loaded again and is selected.
    EXPECT_EQ(page->SelectedNode(), page->RootNode());
    select(child(page->RootNode(), QStringLiteral("市场部")));
    // The moved 张三 is now listed in 市场部, before 李四.
    EXPECT_EQ(column(TCardListModel::ColName),
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}

TEST_F(OrderMoveTest, WithoutADepartmentChosenNothingMoves)
{
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    TCardTreeNode *node = child(rd, QStringLiteral("赵敏"));
    select(node);
    forgetRequests();
    whenModal<TfrmSelectDept>([](TfrmSelectDept *d) {
        ASSERT_TRUE(waitUntil([d] { return d->TreeView1->topLevelItemCount() > 0; }));
        // No current item makes the picker return an empty department id, as the picker tests show
        // for OK with nothing selected.
        d->TreeView1->setCurrentItem(nullptr);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    page->Popmnu_movetoClick();
    // A local card moved to no department would be in no list at all.
    EXPECT_EQ(ListLocalCards(QStringLiteral("d-rd"))->at(0).cardid, local);
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"enumchargedepart_c"}) << "the picker's";
    // The selection stays where it was, so no reload happened.
    EXPECT_EQ(page->SelectedNode(), node);
}

TEST_F(OrderMoveTest, MovingALocalCardStaysInTheLibraryAndAFailedMoveIsReported)
{
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    select(child(rd, QStringLiteral("赵敏")));
    forgetRequests();
    pick(QStringLiteral("市场部"));
    page->Popmnu_movetoClick();
    // A local card moves only in the local library; no changecarddepart_g request goes out.
    for (const std::string &m : methodsSent())
        EXPECT_NE(m, "changecarddepart_g");
    EXPECT_EQ(ListLocalCards(QStringLiteral("d-sales"))->size(), 1u);
    EXPECT_EQ(ListLocalCards(QStringLiteral("d-sales"))->at(0).cardid, local);

    // Looked up again instead of reusing the earlier node, because a move can rebuild the tree.
    rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    select(child(rd, QStringLiteral("张三")));
    // Makes the next changecarddepart_g call fail once, so the server card's move reports "移动失败".
    organisation->failNext("changecarddepart_g", 1);
    pick(QStringLiteral("市场部"));
    page->Popmnu_movetoClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "移动失败");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "提示");
}

TEST_F(OrderMoveTest, MovingCheckedCardsSendsOnlyTheServerCards)
{
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    // With nothing checked the toolbar move does nothing but ask the user to check cards.
    page->tbtn_e_movecardsClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "请勾选要移动的名片");

    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    page->CheckAllRows(true);
    forgetRequests();
    pick(QStringLiteral("市场部"));
    page->tbtn_e_movecardsClick();
    // Only the server card 张三 goes to the service; the checked local card is moved in the local
    // library.
    const Json::Value body = sortBody("changecarddepart_g");
    ASSERT_EQ(body["cardids"].size(), 1u);
    EXPECT_EQ(body["cardids"][0].asString(), "c-zhang");
    EXPECT_EQ(ListLocalCards(QStringLiteral("d-sales"))->at(0).cardid, local);
    EXPECT_EQ(page->SelectedNode(), page->RootNode());

    // With the organisation selected already: a cancelled picker moves nothing, a move shows
    // the organisation anew all the same.
    const QString xiao =
        addLocalCard(QStringLiteral("小昭"), CardStatusAwaitingReview, QStringLiteral("org-demo"));
    page->menu_f_refreshClick();
    page->CheckAllRows(true);
    forgetRequests();
    whenModal<TfrmSelectDept>(
        [](TfrmSelectDept *d) { QTest::mouseClick(d->Button3, Qt::LeftButton); });
    page->tbtn_e_movecardsClick();
    for (const std::string &m : methodsSent())
        EXPECT_EQ(m, "enumchargedepart_c") << "at most the picker's load";
    EXPECT_EQ(ListLocalCards(QStringLiteral("org-demo"))->size(), 1u);

    page->CheckAllRows(true);
    forgetRequests();
    pick(QStringLiteral("研发部"));
    page->tbtn_e_movecardsClick();
    const std::vector<std::string> sent = methodsSent();
    // Even though the organisation was already selected, it is loaded once more after a move.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "browcard_g"), 1) << "the organisation's load";
    EXPECT_EQ(ListLocalCards(QStringLiteral("d-rd"))->at(0).cardid, xiao);
    // 小昭 was the only card in the organisation's own list, so the list is empty after it left.
    EXPECT_EQ(rows()->Count(), 0);
}

TEST_F(OrderMoveTest, OnlyADistributedCardsHolderBecomesAnAdministrator)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *sales = child(page->RootNode(), QStringLiteral("市场部"));
    select(sales);
    select(child(sales, QStringLiteral("李四")));
    // 李四's card is not handed to an employee account, so both granting and revoking are refused
    // with their own messages.
    page->popmnu_authtoadminClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "名片没有分发到员工帐号下，不可授权为管理员");
    page->popmnu_unauthtoadminClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "该名片没有分发到员工帐号下，不可执行此操作");

    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    select(child(rd, QStringLiteral("张三")));
    forgetRequests();
    page->popmnu_authtoadminClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "授权成功");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::None);
    // Granting sends the department, the card and level 999, and reports success with no icon.
    const Json::Value made = sortBody("authtoadmin");
    EXPECT_EQ(made["departid"].asString(), "d-rd");
    EXPECT_EQ(made["cardid"].asString(), "c-zhang");
    EXPECT_EQ(made["level"].asInt(), 999);
    page->popmnu_unauthtoadminClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "操作成功");
    // Revoking sends canceladmin without a level.
    EXPECT_FALSE(sortBody("canceladmin").isMember("level"));
    // A second revoke fails because the card is no longer an administrator, and it shows a warning
    // icon.
    page->popmnu_unauthtoadminClick(); // no longer an administrator
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "操作失败");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
}

} // namespace
