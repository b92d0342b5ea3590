// The "名片" page against the seeded organisation: the tree as the service lists it, the
// command states and the pop-up menu per node kind and workflow, the hint panel, the list's
// texts, paging, sorting, check marks and the preview.
#include "card/ufmViewCard.h"
#include "card_page_fixture.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/uImageLabel.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt_test_support.h"
#include "common/UiWait.h"
#include "core/uMethodBase.h"
#include "core/udm.h"
#include "core/udm_com.h"
#include "core/ufrmShowInfo.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace quillet::test;

namespace
{

TEST_F(CardPageTest, BeforeLoginTheTreeStaysEmpty)
{
    // Before any login the page is only constructed, not shown. Its first timer tick still fires
    // and stops, so the test waits on Timer1 going inactive rather than on a root node, which is
    // never built here.
    library->LoggedIn = false;
    page = std::make_unique<TfmQuilletMain>(nullptr);
    // The page's first tick, which builds the tree after a login, came and went.
    ASSERT_TRUE(waitUntil([this] { return !page->Timer1->isActive(); }));
    EXPECT_EQ(page->TreeView1->topLevelItemCount(), 0);
    // An empty record proves the tick neither enumerated departments nor browsed cards.
    EXPECT_TRUE(methodsSent().empty());
}

TEST_F(CardPageTest, TheOrganisationIsLoadedAtStartAndMirroredLocally)
{
    // The root is selected and expanded. It has no cards of its own, so the list panel shows with
    // zero rows and the page label still reads one of one page.
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *root = page->RootNode();
    EXPECT_EQ(root->text(0).toStdString(), "示例科技有限公司");
    EXPECT_EQ(root->Department()->departid.toStdString(), "org-demo");
    EXPECT_EQ(page->SelectedNode(), root);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0).toStdString(), "研发部");
    EXPECT_EQ(AsCardNode(root->child(1))->ImageIndex(), nkDepartment);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(page->Panel14->isVisible());
    EXPECT_EQ(rows()->Count(), 0);
    EXPECT_EQ(page->labPageno->text().toStdString(), "第1/1页");
    // The comparison is order-sensitive, so the department enumeration must come before the card
    // browse.
    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"enumchargedepart_c", "browcard_g"}));
    // ListChildDepartments reads the local mirror. Matching the ids proves the fetched children
    // were stored under the root's id, in the order the service listed them.
    EXPECT_EQ(ListChildDepartments(QStringLiteral("org-demo")),
              (QStringList{QStringLiteral("d-rd"), QStringLiteral("d-sales")}));
}

TEST_F(CardPageTest, ADepartmentListsServerCardsThenLocalCards)
{
    // addLocalCard returns the new card's id, which is later matched against the department's
    // third child.
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    // The children come in a fixed order: sub-department first, then the server's card, then the
    // local card.
    ASSERT_EQ(rd->childCount(), 3);
    EXPECT_EQ(AsCardNode(rd->child(0))->ImageIndex(), nkDepartment); // 网页组
    EXPECT_EQ(AsCardNode(rd->child(1))->Card()->cardid.toStdString(), "c-zhang");
    EXPECT_EQ(AsCardNode(rd->child(2))->Card()->cardid, local);
    // The card added locally carries sort -1, which sets it apart from the server's cards.
    EXPECT_EQ(AsCardNode(rd->child(2))->Card()->sort, -1);
    // The list holds cards only, so three children minus the one sub-department give two rows.
    ASSERT_EQ(rows()->Count(), 2);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("张三"), QStringLiteral("13800000001"),
                                   QStringLiteral("zhang@example.com"), QStringLiteral("已分发"),
                                   QStringLiteral("未签名")}));
    // No setWorkflow call was made, so the status text comes from the simplified mapping.
    EXPECT_EQ(row(1).at(3).toStdString(), "待分发"); // simplified workflow by default

    // Selecting a card runs no job and lists that card alone.
    forgetRequests();
    select(AsCardNode(rd->child(1)));
    EXPECT_TRUE(methodsSent().empty());
    EXPECT_EQ(column(TCardListModel::ColName), QStringList{QStringLiteral("张三")});
    EXPECT_TRUE(page->Panel14->isVisible());

    // Selecting the department again fetches its children anew.
    select(rd);
    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"enumchargedepart_c", "browcard_g"}));
    // The count stays at three after the second fetch, so the refetch replaces the children rather
    // than appending to them.
    EXPECT_EQ(rd->childCount(), 3);
}

// A department not fetched yet may hold departments and cards, so it shows the expand arrow;
// opening it by the arrow fetches it without selecting it, and one fetched empty loses the arrow.
TEST_F(CardPageTest, ADepartmentShowsTheExpandArrowUntilItIsFetchedEmpty)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *root = page->RootNode();
    TCardTreeNode *rd = child(root, QStringLiteral("研发部"));
    TCardTreeNode *sales = child(root, QStringLiteral("市场部"));
    EXPECT_TRUE(showsExpandArrow(page->TreeView1, root));
    // Each department is still unfetched: it has no children, yet it shows the arrow and stays
    // collapsed.
    for (TCardTreeNode *department : {rd, sales}) {
        EXPECT_EQ(department->childCount(), 0);
        EXPECT_TRUE(showsExpandArrow(page->TreeView1, department))
            << department->text(0).toStdString();
        EXPECT_FALSE(department->isExpanded());
    }

    forgetRequests();
    // Opening by the arrow sends the same two methods as selecting does, but the selection stays
    // on the root.
    clickExpandArrow(page->TreeView1, rd);
    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"enumchargedepart_c", "browcard_g"}));
    EXPECT_EQ(children(rd), (QStringList{QStringLiteral("网页组"), QStringLiteral("张三")}));
    EXPECT_TRUE(rd->isExpanded());
    EXPECT_EQ(page->SelectedNode(), root);

    TCardTreeNode *web = child(rd, QStringLiteral("网页组"));
    EXPECT_TRUE(showsExpandArrow(page->TreeView1, web));
    // This sub-department is fetched and found empty, so it loses its arrow. Its parent keeps its
    // own arrow because it now has children.
    clickExpandArrow(page->TreeView1, web);
    EXPECT_EQ(web->childCount(), 0);
    EXPECT_FALSE(showsExpandArrow(page->TreeView1, web));
    EXPECT_TRUE(showsExpandArrow(page->TreeView1, rd));

    // Closing and opening again fetches nothing; selecting still fetches anew.
    forgetRequests();
    // The node was already fetched, so collapsing it and expanding it again sends nothing.
    clickExpandArrow(page->TreeView1, rd);
    EXPECT_FALSE(rd->isExpanded());
    clickExpandArrow(page->TreeView1, rd);
    EXPECT_TRUE(rd->isExpanded());
    EXPECT_TRUE(methodsSent().empty());
    // Selecting the other department fetches its one card, and a node with children keeps its
    // arrow.
    select(sales);
    EXPECT_EQ(children(sales), QStringList{QStringLiteral("李四")});
    EXPECT_TRUE(showsExpandArrow(page->TreeView1, sales));
}

TEST_F(CardPageTest, StatusTextsFollowTheWorkflowAtOnce)
{
    // Each case pairs a status code with its text under the full workflow (second argument false)
    // and under the simplified one (true).
    struct Case {
        int status;
        const char *full;
        const char *simplified;
    };
    const Case cases[] = {
        {0, "已分发", "已分发"},  {1, "不可交换", "不可交换"},  {2, "已修改", "已修改"},
        {3, "待审核", "待分发"},  {4, "待上载", "待分发"},      {10, "已冻结", "已冻结"},
        {11, "未通过", "待分发"}, {20, "已删除", "已删除"},     {21, "已撤销", "已撤销"},
        {30, "待分发", "待分发"}, {31, "正在分发", "正在分发"}, {5, "", ""}};
    // Only codes 3, 4 and 11 read differently between the two workflows. Code 5 has no text in
    // either, so it yields an empty string.
    for (const Case &c : cases) {
        EXPECT_EQ(CardStatusText(c.status, false).toStdString(), c.full) << c.status;
        EXPECT_EQ(CardStatusText(c.status, true).toStdString(), c.simplified) << c.status;
    }

    // The server's card in this department is listed first, so under the full workflow the column
    // reads that card's text and then the local card's awaiting-review text.
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-sales"));
    setWorkflow(0);
    ASSERT_NO_FATAL_FAILURE(open());
    select(child(page->RootNode(), QStringLiteral("市场部")));
    EXPECT_EQ(column(TCardListModel::ColStatus),
              (QStringList{QStringLiteral("待分发"), QStringLiteral("待审核")}));
    // Writing the setting alone changes nothing on screen. Once ReloadWorkflowMode rereads it, the
    // listed status texts switch without the department being selected again.
    setWorkflow(1);
    page->ReloadWorkflowMode(); // as the main window does when its settings close
    EXPECT_EQ(column(TCardListModel::ColStatus),
              (QStringList{QStringLiteral("待分发"), QStringLiteral("待分发")}));
}

// Each case names one node kind under one workflow, and lists exactly what should be visible or
// enabled for it.
struct MenuCase {
    const char *name;
    const char *node; // "root", "dept" or "card"
    bool simplified;
    QStringList popup;   // visible pop-up entries
    QStringList enabled; // enabled entries of the frame's menu
    QStringList labels;  // shown image-labels
};

// These pop-up entries are shared by the root and by departments. Each case adds the entries
// specific to its own kind.
const QStringList kRootDeptPopup = {
    "Popmnu_refresh", "Popmnu_newdept",     "Popmnu_deptresnotice", "Popmnu_deptresshare",
    "Popmnu_newcard", "Popmnu_newcardmult", "Popmnu_assignCards",   "Popmnu_SignCardMult"};
const QStringList kCardPopup = {"Popmnu_viewcard",     "Popmnu_updatecard", "Popmnu_sendcard",
                                "Popmnu_cancelAssign", "Popmnu_delcard",    "Popmnu_moveto",
                                "popmnu_savequc",      "Popmnu_signCard",   "Popmnu_vertifySign",
                                "Popmnu_cancelSign"};
const QStringList kRootDeptEnabled = {
    "menu_f_refresh",        "menu_e_addsubdept",  "menu_e_newcard",     "menu_e_newMultcard",
    "menu_e_uploadCardMult", "menu_e_assignCards", "menu_e_SignCardMult"};
// These frame-menu entries are enabled for a card node, and the list is the same under both
// workflows.
const QStringList kCardEnabled = {
    "menu_e_newMultcard", "menu_e_viewcard",    "menu_e_updatecard",       "menu_e_confirmcard",
    "menu_e_uploadCard",  "menu_e_sendcard",    "menu_e_cacelAssignCards", "menu_e_delcard",
    "menu_e_SignCard",    "menu_s_vertifySign", "menu_s_cancelSign"};

// Under the full workflow, each kind's pop-up gains upload entries. A card under the full workflow
// also gains a confirm entry, plus Label8 and Label10 in the bar.
const MenuCase kMenuCases[] = {
    {"RootSimplified",
     "root",
     true,
     kRootDeptPopup + QStringList{"Popmnu_editCominfo"},
     kRootDeptEnabled + QStringList{"menu_editCominfo"},
     {"Label1", "Label7", "Label2", "Label9", "Label12"}},
    {"RootFull",
     "root",
     false,
     kRootDeptPopup + QStringList{"Popmnu_editCominfo", "Popmnu_uploadCardMult"},
     kRootDeptEnabled + QStringList{"menu_editCominfo"},
     {"Label1", "Label7", "Label2", "Label9", "Label12"}},
    {"DepartmentSimplified",
     "dept",
     true,
     kRootDeptPopup + QStringList{"Popmnu_editdept", "Popmnu_deldept"},
     kRootDeptEnabled + QStringList{"menu_e_editdept", "menu_e_deldept"},
     {"Label1", "Label3", "Label4", "Label7", "Label2", "Label9", "Label12"}},
    {"DepartmentFull",
     "dept",
     false,
     kRootDeptPopup + QStringList{"Popmnu_editdept", "Popmnu_deldept", "Popmnu_uploadCardMult"},
     kRootDeptEnabled + QStringList{"menu_e_editdept", "menu_e_deldept"},
     {"Label1", "Label3", "Label4", "Label7", "Label2", "Label9", "Label12"}},
    {"CardSimplified",
     "card",
     true,
     kCardPopup,
     kCardEnabled,
     {"Label5", "Label6", "Label11", "Label9", "Label12"}},
    {"CardFull",
     "card",
     false,
     kCardPopup + QStringList{"Popmnu_confirmcard", "Popmnu_uploadCard"},
     kCardEnabled,
     {"Label5", "Label6", "Label8", "Label10", "Label11", "Label9", "Label12"}},
};

class CardPageMenus : public CardPageTest, public ::testing::WithParamInterface<MenuCase>
{
};

// The list is taken by value and sorted, so popup and enabled entries compare regardless of the
// order they were found in.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

TEST_P(CardPageMenus, EntriesAndImageLabelsFollowTheNode)
{
    const MenuCase &c = GetParam();
    // Setting 1 selects the simplified workflow and 0 the full one, matching what the status-text
    // test relies on.
    setWorkflow(c.simplified ? 1 : 0);
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *node = page->RootNode();
    // The department is selected first so its children are fetched; only then can the card child
    // be found under it.
    if (std::string(c.node) != "root") {
        node = child(node, QStringLiteral("研发部"));
        select(node);
        if (std::string(c.node) == "card")
            node = child(node, QStringLiteral("张三"));
    }
    select(node);
    // The handler is called directly, and it sets each entry for the selected node before the
    // entries are read.
    page->PopupMenu_treeviewPopup();

    QStringList popup, enabled, labels;
    // Separators are skipped, so only named entries are compared.
    for (QAction *a : page->PopupMenu_treeview->actions())
        if (a->isVisible() && !a->isSeparator())
            popup << a->objectName();
    // findChildren searches recursively, so actions in every sub-menu are collected. Unnamed
    // actions are left out.
    for (QAction *a : page->menu_main->findChildren<QAction *>())
        if (a->isVisible() && a->isEnabled() && !a->objectName().isEmpty())
            enabled << a->objectName();
    // Only direct children of the two bars are taken. isHidden checks each label's own hidden
    // flag, whatever the state of its parents, and the labels keep the order in which findChildren
    // returns them.
    for (QWidget *panel :
         {static_cast<QWidget *>(page->Panel6), static_cast<QWidget *>(page->Panel11)})
        for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden())
                labels << w->objectName();
    EXPECT_EQ(sorted(popup), sorted(c.popup));
    EXPECT_EQ(sorted(enabled), sorted(c.enabled));
    EXPECT_EQ(labels, c.labels); // in the bar's order
}

// Each instance is named after its case, for example
// NodeKinds/CardPageMenus.EntriesAndImageLabelsFollowTheNode/RootSimplified.
INSTANTIATE_TEST_SUITE_P(NodeKinds, CardPageMenus, ::testing::ValuesIn(kMenuCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(CardPageTest, AnEmptyNodeShowsTheHintForItsKind)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    // This sub-department fetches empty, so the hint panel replaces the list panel, with the hint
    // for a department.
    select(child(rd, QStringLiteral("网页组")));
    EXPECT_TRUE(page->Panel15->isVisible());
    EXPECT_FALSE(page->Panel14->isVisible());
    EXPECT_EQ(page->Label13->text().toStdString(),
              "点击以下按钮可以为员工添加名片,还可以新建子部门");
    EXPECT_EQ(page->Label15->Caption().toStdString(), "添加名片");

    // The page is destroyed before reseeding, so the page that open() builds next reads the new
    // seed.
    page.reset();
    // With no departments and no cards, the root itself is empty, and it shows the hint and the
    // button caption for the root kind.
    reseed([](Json::Value &doc) {
        doc["departments"] = Json::Value(Json::arrayValue);
        doc["cards"] = Json::Value(Json::arrayValue);
    });
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(page->Panel15->isVisible());
    EXPECT_EQ(page->Label13->text().toStdString(),
              "点击以下按钮可以新建部门，还可以为员工制作名片");
    EXPECT_EQ(page->Label15->Caption().toStdString(), "新建部门");
}

TEST_F(CardPageTest, TenThousandCardsMakeTwoPages)
{
    // The department holds 10000 cards. One list page holds 9999 rows, so the split is 9999 + 1,
    // which gives two pages.
    organisation->addLargeDepartment("d-big", "大客户部", 10000);
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *big = child(page->RootNode(), QStringLiteral("大客户部"));
    select(big);
    // Paging limits only the list: the tree still holds all 10000 card nodes.
    ASSERT_EQ(big->childCount(), 10000);
    EXPECT_EQ(rows()->Count(), 9999);
    EXPECT_EQ(page->labPageno->text().toStdString(), "第1/2页");
    EXPECT_EQ(rows()->Text(0, TCardListModel::ColName).toStdString(), "员工00001");

    QTest::mouseClick(page->labPageNext, Qt::LeftButton);
    EXPECT_EQ(rows()->Count(), 1);
    EXPECT_EQ(rows()->Text(0, TCardListModel::ColName).toStdString(), "员工10000");
    EXPECT_EQ(page->labPageno->text().toStdString(), "第2/2页");
    // Going next from the last page leaves the rows and CurrentPage unchanged.
    page->labPageNextClick(); // beyond the last page: nothing changes
    EXPECT_EQ(rows()->Count(), 1);
    EXPECT_EQ(page->CurrentPage, 2);
    page->labPagePreClick();
    EXPECT_EQ(rows()->Count(), 9999);
    page->labPageendClick();
    EXPECT_EQ(page->CurrentPage, 2);
    page->labPagefirstClick();
    EXPECT_EQ(page->CurrentPage, 1);
}

TEST_F(CardPageTest, DepartmentsWithoutCardsListNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The page is asked directly for page 1 of a node without cards. PageCount stays 1 rather than
    // 0, so the label keeps reading one of one.
    page->ShowCardPage(1, page->RootNode(), -1);
    EXPECT_EQ(rows()->Count(), 0);
    EXPECT_EQ(page->PageCount, 1);
    EXPECT_EQ(page->labPageno->text().toStdString(), "第1/1页");
}

TEST_F(CardPageTest, HeaderClicksFlipTheOrderAndTheCheckMarks)
{
    reseed([](Json::Value &doc) {
        const char *names[] = {"b", "A", "张", "a", "C"};
        doc["cards"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < 5; ++i) {
            Json::Value c;
            c["cardid"] = "c" + std::to_string(i);
            c["departid"] = "d-sales";
            c["status"] = 30;
            // The sort values are 1, 101, 201, 301 and 401, which puts the initial list in seeding
            // order: b A 张 a C.
            c["sort"] = i * 100 + 1;
            // The name column shows the T text of each card's data.
            c["carddata"] =
                "<C><S><NO>1</NO><I><TP>101</TP><T>" + std::string(names[i]) + "</T></I></S></C>";
            doc["cards"].append(c);
        }
    });
    ASSERT_NO_FATAL_FAILURE(open());
    select(child(page->RootNode(), QStringLiteral("市场部")));
    QHeaderView *header = page->ListView1->header();
    // Each click lands 20 pixels into the section, halfway down the header.
    const auto clickHeader = [header](int section) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 20, header->height() / 2));
    };

    // Descending, 张 has the highest code and comes first. The case-blind letters follow as C, b,
    // then A and a, which keep their seeding order because they compare equal.
    clickHeader(TCardListModel::ColName); // the direction starts ascending and flips first
    EXPECT_EQ(column(TCardListModel::ColName).join(u' ').toStdString(), "张 C b A a");
    // One direction flag is shared by every column. The check-column click sets it back to
    // ascending, so the next name click sorts descending again.
    clickHeader(TCardListModel::ColCheck); // flips too, and checks every row
    // Header image 2 means every row is checked, 1 that only some are, and 0 that none are.
    EXPECT_EQ(rows()->HeaderImageIndex(), 2);
    EXPECT_TRUE(rows()->IsChecked(0) && rows()->IsChecked(4));
    clickHeader(TCardListModel::ColName);
    EXPECT_EQ(column(TCardListModel::ColName).join(u' ').toStdString(), "张 C b A a");
    clickHeader(TCardListModel::ColName);
    // ASCII letters compare without case (stable among equals), everything else by its code.
    EXPECT_EQ(column(TCardListModel::ColName).join(u' ').toStdString(), "A a b C 张");
    // A second click on the check column unchecks every row.
    clickHeader(TCardListModel::ColCheck);
    EXPECT_EQ(rows()->HeaderImageIndex(), 0);
    EXPECT_FALSE(page->AnyRowChecked());
}

TEST_F(CardPageTest, AClickUpToFiftyPixelsTogglesTheCheckMarkBeyondItPreviews)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(child(page->RootNode(), QStringLiteral("研发部")));
    QWidget *list = page->ListView1->viewport();
    // rowPoint takes the vertical centre of the row's column-1 cell. An x of 50 is still inside
    // the check-mark zone.
    QTest::mouseClick(list, Qt::LeftButton, {}, rowPoint(0, 50));
    EXPECT_TRUE(rows()->IsChecked(0));
    // One of the department's two rows is checked, so the header shows the partly-checked image.
    EXPECT_EQ(rows()->HeaderImageIndex(), 1);
    EXPECT_FALSE(page->Panel8->isVisible());
    QTest::mouseClick(list, Qt::LeftButton, {}, rowPoint(0, 50));
    EXPECT_FALSE(rows()->IsChecked(0));
    EXPECT_EQ(rows()->HeaderImageIndex(), 0);

    // The row under the mouse is the hover row until the mouse leaves the list.
    QTest::mouseMove(list, rowPoint(0, 200));
    EXPECT_EQ(page->ListView1->HoverItem(), 0);
    // The point sits near the bottom of the viewport, below both rows, so no row is hovered.
    QTest::mouseMove(list, QPoint(200, list->height() - 2));
    EXPECT_EQ(page->ListView1->HoverItem(), -1);

    forgetRequests();
    // At x = 51 the click leaves the check zone: it opens the preview and leaves the check mark
    // unchanged.
    QTest::mouseClick(list, Qt::LeftButton, {}, rowPoint(0, 51));
    EXPECT_TRUE(page->Panel8->isVisible());
    EXPECT_FALSE(rows()->IsChecked(0));
    EXPECT_TRUE(rows()->Card(0)->data.contains(QStringLiteral("张三")));
    EXPECT_NE(page->fmViewCard1->Card(), nullptr); // drawn in the viewer
    EXPECT_EQ(page->fmViewCard1->Zoom, 115);
    // Fetched once, then kept in the card's record.
    QTest::mouseClick(list, Qt::LeftButton, {}, rowPoint(0, 200));
    // Two previews sent only one download, because the card's data was kept after the first fetch.
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"downcard_g"});
    // Clicking Image14 closes the preview.
    QTest::mouseClick(page->Image14, Qt::LeftButton);
    EXPECT_FALSE(page->Panel8->isVisible());
}

TEST_F(CardPageTest, ALocalCardIsPreviewedWithoutTheServerAndAFailedFetchIsShown)
{
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    select(child(page->RootNode(), QStringLiteral("研发部")));
    forgetRequests();
    // The handler is called directly for the local card's row, and no download is sent for it.
    page->ListView1Click(1, rowPoint(1, 100));
    EXPECT_TRUE(methodsSent().empty());

    // Only the next download fails, and only once.
    organisation->failNext("downcard_g", 1);
    page->ListView1Click(0, rowPoint(0, 100));
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "获取名片数据失败");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "失败");
    EXPECT_EQ(ui.boxes.last().icon, quillet::ui::MsgIcon::Warning);
    // After the failed fetch the card's data stays empty, and a warning box reports the failure.
    EXPECT_TRUE(rows()->Card(0)->data.isEmpty());
}

TEST_F(CardPageTest, AJobThatThrowsStillEndsTheWait)
{
    // With no login, the page's first tick builds nothing and sends nothing while the job runs.
    library->LoggedIn = false;
    page = std::make_unique<TfmQuilletMain>(nullptr);
    // A job whose work throws (a failure nothing below it caught).
    class ThrowingJob : public TThreadQuCard
    {
      protected:
        void Execute() override { throw std::runtime_error("the disk failed"); }
    };
    auto *job = new ThrowingJob;
    page->ThreadOk = 1;
    // RunJob catches the exception and returns 0. It also leaves WaitForm null, which is the same
    // condition open() waits on before it treats the page as idle.
    EXPECT_EQ(page->RunJob(job, QStringLiteral("正在修改，请稍候......")), 0);
    EXPECT_EQ(page->WaitForm, nullptr);
}

} // namespace
