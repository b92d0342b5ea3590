// The "群" page against the seeded organisation: the tree of managed and joined groups, the
// member list with organisations and departments unfolded in place, the detail panels, the
// commands' states per group type and level, and the commands with their texts and requests.
#include "card/ufmViewCard.h"
#include "cardmgmt/uImageLabel.h"
#include "cardmgmt/ufrmSelectCardUser.h"
#include "common/Screenshots.h"
#include "community/ufmAddMember.h"
#include "community/ufmGroup.h"
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmGrInfoManage.h"
#include "community/ufrmGroup2DQRCode.h"
#include "community/ufrmGroupCreate.h"
#include "community/ufrmGroupResource.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmGroupjoindeal.h"
#include "community/ufrmMoveGrpMember.h"
#include "group_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Each test builds its page either through `open()` or by hand after a `reseed`. `TearDown`
// destroys the page before the base tear-down runs.
class GroupPageTest : public CardMgmtTest
{
  public:
    void TearDown() override
    {
        page.reset();
        CardMgmtTest::TearDown();
    }

    // The page as the main window makes it, once its first load is done, over the seed as
    // changed. Without `requests` the seed's join request is dropped, so no answer dialog comes
    // up.
    void open(const std::function<void(Json::Value &)> &change = {}, bool requests = false)
    {
        // The capture is by reference, so `change` is called within this call. The applies are
        // dropped before `change` runs, so a change can still put them back.
        reseed([&](Json::Value &s) {
            if (!requests)
                s["groups"][0].removeMember("applies");
            if (change)
                change(s);
        });
        page = std::make_unique<TfmGroup>(nullptr);
        page->resize(1052, 641);
        page->show();
        // The wait needs both roots, at least one group under them, and no wait form still up;
        // only then has the first load finished.
        ASSERT_TRUE(waitUntil([this] {
            return page->RootManaged && page->RootJoined &&
                   page->RootManaged->childCount() + page->RootJoined->childCount() > 0 &&
                   !page->WaitForm;
        }));
        settle();
    }

    // Lets the work that clicks queued run to its end.
    void settle()
    {
        // Clicks and selections queue work on the member list. Assertions made before it drains
        // would see the rows as they were before.
        ASSERT_TRUE(waitUntil([this] { return !page->Members->workPending() && !page->WaitForm; }));
    }

    // Searches only the direct children of `parent` by their column-0 text and returns the first
    // match. A miss or a null `parent` records a non-fatal failure and returns nullptr.
    TGroupTreeNode *node(QTreeWidgetItem *parent, const QString &text)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return AsGroupNode(parent->child(i));
        ADD_FAILURE() << "no node " << text.toStdString();
        return nullptr;
    }

    // Settling after the change lets the member load that the selection starts finish before the
    // caller asserts.
    void select(QTreeWidgetItem *item)
    {
        page->TreeView1->setCurrentItem(item);
        settle();
    }

    // Unfolded contacts, departments and cards are inserted as top-level rows too, so this flat
    // list shows them; `indents()` gives their depth.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < page->Members->ListView1->topLevelItemCount(); ++i)
            texts << page->Members->ListView1->topLevelItem(i)->text(0);
        return texts;
    }

    std::vector<int> indents() const
    {
        std::vector<int> out;
        for (int i = 0; i < page->Members->ListView1->topLevelItemCount(); ++i)
            out.push_back(page->Members->MemberItem(i)->Indent);
        return out;
    }

    // Gives -1 when the caption is missing and the first row on duplicates. After an organisation
    // unfolds, "王五" therefore finds the contact row, not the member row.
    int row(const QString &caption) const { return static_cast<int>(rows().indexOf(caption)); }

    // The item is first scrolled into view so its visual rect lies inside the viewport. A real
    // mouse press at its centre then runs the list's click handling, which `setCurrentItem` would
    // not.
    void click(const QString &caption)
    {
        const int r = row(caption);
        ASSERT_GE(r, 0) << caption.toStdString();
        QTreeWidgetItem *item = page->Members->ListView1->topLevelItem(r);
        page->Members->ListView1->scrollToItem(item);
        QTest::mouseClick(page->Members->ListView1->viewport(), Qt::LeftButton, {},
                          page->Members->ListView1->visualItemRect(item).center());
        settle();
    }

    // Counts every body recorded for `method` since the last `forgetRequests()`.
    size_t sent(const std::string &method) const { return bodiesOf(method).size(); }
    QString caption() const { return page->Members->ListView1->headerItem()->text(0); }

    std::unique_ptr<TfmGroup> page;
};

TEST_F(GroupPageTest, TheTreeListsManagedAndJoinedGroups)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(page->TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(page->RootManaged->text(0), "管理的群");
    EXPECT_EQ(page->RootJoined->text(0), "加入的群");
    ASSERT_EQ(page->RootManaged->childCount(), 1);
    EXPECT_EQ(page->RootManaged->child(0)->text(0), "合作伙伴群");
    EXPECT_EQ(AsGroupNode(page->RootManaged->child(0))->ImageIndex(), giManagedGroup);
    ASSERT_EQ(page->RootJoined->childCount(), 2);
    EXPECT_EQ(page->RootJoined->child(0)->text(0), "行业交流群");
    EXPECT_EQ(AsGroupNode(page->RootJoined->child(1))->ImageIndex(), giJoinedGroup);
    // After the first load the managed root is current, so the member list is empty and the
    // caption is bare.
    EXPECT_EQ(page->SelectedNode(), page->RootManaged);
    EXPECT_EQ(caption(), "群成员");
    EXPECT_TRUE(rows().isEmpty());
    // The page's first load sends exactly the three listing requests and nothing else.
    EXPECT_EQ(methodsSent(),
              (std::vector<std::string>{"enumadmingroup", "enumgroup", "enumapplygroup"}));
    // Groups without a contact of the organisation are collected.
    EXPECT_EQ(page->GroupsWithoutContacts.size(), 2u);

    // The groups are selected in this order to show that choosing the joined root keeps the
    // previous group's caption, member count included, while emptying the rows.
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    select(page->RootJoined);
    EXPECT_EQ(caption(), "群成员 - [合作伙伴群] (2)") << "the joined root leaves the caption";
    EXPECT_TRUE(rows().isEmpty());
}

// The queued replies answer the first `enumadmingroup` and `enumgroup` in place of the seed. Group
// "a" is in both lists but appears only under the managed root. Group "b" has `grouptype` 100 and
// appears nowhere. Only "a" has no `contactcount`, so it alone is collected as a group without
// contacts.
TEST_F(GroupPageTest, ManagedInternalGroupsAndManagedJoinedGroupsAreLeftOut)
{
    reseed([](Json::Value &s) { s["groups"][0].removeMember("applies"); });
    standIn->enqueue(quillet::standin::Service::Main, "/qu/enumadmingroup",
                     quillet::standin::Reply::json(
                         entry("enumadmingroup", 0,
                               R"({"groups":[{"groupid":"a","groupname":"普通","grouptype":0},)"
                               R"({"groupid":"b","groupname":"内部","grouptype":100}]})")));
    standIn->enqueue(quillet::standin::Service::Main, "/qu/enumgroup",
                     quillet::standin::Reply::json(entry(
                         "enumgroup", 0,
                         R"({"groups":[{"groupid":"a","groupname":"普通","memlevel":10},)"
                         R"({"groupid":"c","groupname":"加入","memlevel":0,"contactcount":1}]})")));
    page = std::make_unique<TfmGroup>(nullptr);
    page->show();
    ASSERT_TRUE(
        waitUntil([this] { return page->RootJoined && page->RootJoined->childCount() > 0; }));
    ASSERT_EQ(page->RootManaged->childCount(), 1);
    EXPECT_EQ(page->RootManaged->child(0)->text(0), "普通");
    ASSERT_EQ(page->RootJoined->childCount(), 1);
    EXPECT_EQ(page->RootJoined->child(0)->text(0), "加入");
    ASSERT_EQ(page->GroupsWithoutContacts.size(), 1u);
    EXPECT_EQ(page->GroupsWithoutContacts[0].groupid, "a");
}

TEST_F(GroupPageTest, NoGroupAtAllIsSaid)
{
    // With no group seeded, the first load ends in an information box instead of a tree.
    reseed([](Json::Value &s) { s["groups"] = Json::Value(Json::arrayValue); });
    page = std::make_unique<TfmGroup>(nullptr);
    page->show();
    ASSERT_TRUE(waitUntil([this] { return !ui.boxes.shown.empty(); }));
    EXPECT_EQ(ui.boxes.last().text, "尚未加入或创建任何群");
    EXPECT_EQ(ui.boxes.last().caption, "提示");
    EXPECT_EQ(page->RootManaged->childCount() + page->RootJoined->childCount(), 0);
}

TEST_F(GroupPageTest, PendingJoinRequestsAreOfferedAfterTheFirstLoad)
{
    int listed = -1;
    // The handler is set before `open` because the join-request dialog comes up during the first
    // load, which `open` waits for.
    whenModal<TfrmGroupjoindeal>([&](TfrmGroupjoindeal *d) {
        listed = d->ListView1->topLevelItemCount();
        EXPECT_EQ(d->ListView1->topLevelItem(0)->text(1), "乙制造厂");
        d->reject();
    });
    ASSERT_NO_FATAL_FAILURE(open({}, true));
    ASSERT_TRUE(waitUntil([&] { return listed >= 0; }));
    EXPECT_EQ(listed, 1);
    ASSERT_TRUE(page->PendingApplies);
}

TEST_F(GroupPageTest, MembersAreListedOncePerGroupWithTheirPictures)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    EXPECT_EQ(caption(), "群成员 - [合作伙伴群] (2)");
    EXPECT_EQ(rows(), (QStringList{"甲贸易公司", "王五"}));
    EXPECT_EQ(page->Members->MemberItem(0)->ImageIndex, giOrganisation);
    EXPECT_EQ(page->Members->MemberItem(1)->ImageIndex, giPerson);
    select(node(page->RootJoined, QStringLiteral("行业交流群")));
    EXPECT_EQ(rows(), (QStringList{"甲贸易公司[管理员]", "示例科技有限公司"}));
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    // Two fetches for two distinct groups: coming back to 合作伙伴群 reuses the members already
    // fetched.
    EXPECT_EQ(sent("enumgroupmember"), 2u) << "a group's members are fetched once";
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(GroupPageTest, AnOrganisationUnfoldsItsContactsWithoutAskingTwice)
{
    // Two contacts of org-jia are added to the first group, whose member list already holds that
    // organisation and 王五.
    ASSERT_NO_FATAL_FAILURE(open([](Json::Value &s) {
        Json::Value a;
        a["cardid"] = "c-wang";
        a["companyid"] = "org-jia";
        a["101"] = "王五";
        Json::Value b = a;
        b["cardid"] = "c-zhao";
        b["101"] = "赵六";
        s["groups"][0]["contacts"].append(a);
        s["groups"][0]["contacts"].append(b);
    }));
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    click(QStringLiteral("甲贸易公司"));
    // Each contact goes right after the organisation: reverse order.
    EXPECT_EQ(rows(), (QStringList{"甲贸易公司", "赵六", "王五", "王五"}));
    // The contacts are one level in. The last 王五 is the group member itself, which stays at indent
    // 0.
    EXPECT_EQ(indents(), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(compactJson(bodiesOf("enumgroupcontact").at(0)),
              R"({"companyid":"org-jia","groupid":"g-partners"})");
    // The second click folds the contacts away, and the third shows them again from what was kept,
    // so `enumgroupcontact` is sent once.
    click(QStringLiteral("甲贸易公司"));
    EXPECT_EQ(rows(), (QStringList{"甲贸易公司", "王五"}));
    click(QStringLiteral("甲贸易公司"));
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(sent("enumgroupcontact"), 1u);
}

TEST_F(GroupPageTest, ADepartmentUnfoldsItsDepartmentsThenItsDistributedCards)
{
    ASSERT_NO_FATAL_FAILURE(open([](Json::Value &s) {
        // Builds a card record with minimal card XML whose name item is the given name.
        const auto card = [](const char *id, const char *dept, const char *name, int status) {
            Json::Value c;
            c["cardid"] = id;
            c["departid"] = dept;
            c["alias"] = name;
            c["status"] = status;
            c["carddata"] =
                std::string("<C><S><NO>1</NO><I><TP>101</TP><T>") + name + "</T></I></S></C>";
            return c;
        };
        // 新人 sits in 研发部 with status 30 and 小王 in 网页组 with status 0. Only 小王 shows up below, and
        // 新人 never appears.
        s["cards"].append(card("c-new", "d-rd", "新人", 30));
        s["cards"].append(card("c-web", "d-rd-web", "小王", 0));
    }));
    select(node(page->RootJoined, QStringLiteral("全体员工群")));
    ASSERT_EQ(rows(), (QStringList{"研发部", "李四"}));
    EXPECT_EQ(page->Members->MemberItem(0)->ImageIndex, giDepartment);

    // Unfolding puts the sub-department first and then 研发部's card 张三, all at indent 1 and before
    // the group's own 李四.
    click(QStringLiteral("研发部"));
    EXPECT_EQ(rows(), (QStringList{"研发部", "网页组", "张三", "李四"}))
        << "departments first, then the distributed cards";
    EXPECT_EQ(page->Members->MemberItem(1)->ImageIndex, giDepartment);
    EXPECT_EQ(page->Members->MemberItem(2)->Data.kind, mkCard);
    click(QStringLiteral("网页组"));
    EXPECT_EQ(rows(), (QStringList{"研发部", "网页组", "小王", "张三", "李四"}));
    EXPECT_EQ(indents(), (std::vector<int>{0, 1, 2, 1, 0}));

    // Folding takes the nested entries too; the nested department comes back folded.
    click(QStringLiteral("研发部"));
    EXPECT_EQ(rows(), (QStringList{"研发部", "李四"}));
    click(QStringLiteral("研发部"));
    EXPECT_EQ(rows(), (QStringList{"研发部", "网页组", "张三", "李四"}));
    // Two requests, one for each department unfolded. Refolding and unfolding 研发部 reuses its
    // answer.
    EXPECT_EQ(sent("enumchargedepart_c"), 2u) << "once per department";
}

TEST_F(GroupPageTest, APersonShowsACardAndAnOrganisationItsDetails)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    click(QStringLiteral("王五"));
    EXPECT_TRUE(page->Members->PanelCardgr->isVisible());
    EXPECT_FALSE(page->Members->Panelcompany->isVisible());
    ASSERT_NE(page->Members->fmViewCard1->Card(), nullptr);
    // The `downcard` body names the group in `addtioninfo`.
    EXPECT_EQ(compactJson(bodiesOf("downcard").at(0)).find(R"("addtioninfo":"g-partners")") !=
                  std::string::npos,
              true);
    // A second click on the same person shows the kept card without downloading it again.
    click(QStringLiteral("王五"));
    EXPECT_EQ(sent("downcard"), 1u) << "the card is kept";

    click(QStringLiteral("甲贸易公司"));
    EXPECT_FALSE(page->Members->PanelCardgr->isVisible());
    EXPECT_TRUE(page->Members->Panelcompany->isVisible());
    // The row's `Data.data` points at the member record, whose `companyinfo` is built from the
    // company answer as three CRLF-separated lines.
    const auto *member =
        static_cast<const tagEnumGroupMemberParam *>(page->Members->MemberItem(0)->Data.data);
    EXPECT_EQ(member->companyinfo,
              "单位名称：甲贸易公司\r\n单位联系人：王五\r\n单位联系电话：010-88888888");
    EXPECT_TRUE(page->Members->RichEdit1->toPlainText().contains("010-88888888"));

    // An organisation without a record shows nothing and is asked again next time.
    select(node(page->RootJoined, QStringLiteral("行业交流群")));
    click(QStringLiteral("示例科技有限公司"));
    EXPECT_TRUE(page->Members->Panelcompany->isVisible());
    EXPECT_TRUE(page->Members->RichEdit1->toPlainText().isEmpty());
    click(QStringLiteral("甲贸易公司[管理员]"));
    click(QStringLiteral("示例科技有限公司"));
    // The repeated click on 示例科技有限公司 asks again, since nothing was kept for it.
    EXPECT_EQ(sent("getcompanybaseinfo"), 4u);
    // This handler hides the card panel.
    page->Members->Image12Click();
    EXPECT_FALSE(page->Members->PanelCardgr->isVisible());
}

// --- command states -------------------------------------------------------------------------

struct StateCase {
    // `popup` lists the visible non-separator entries in menu order, and `buttons` lists the
    // image-label captions in `findChildren` order. Both comparisons therefore depend on order.
    const char *name;
    int memlevel;
    int grouptype;
    QStringList popup;   // visible tree pop-up entries
    QStringList buttons; // shown image-labels
    bool exitEnabled;
    bool inviteEnabled;
};

class GroupStatesTest : public GroupPageTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(GroupStatesTest, EntriesFollowTheGroupTypeAndLevel)
{
    // Each case hangs a fresh node under the managed root with the managed-group image. The
    // expected states therefore come from the record's `memlevel` and `grouptype`, not from which
    // root or image the node has.
    const StateCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open());
    auto group = std::make_unique<tagEnumGroupParam>();
    group->groupid = "g-x";
    group->groupname = "测试群";
    group->memlevel = c.memlevel;
    group->grouptype = c.grouptype;
    auto *n = new TGroupTreeNode(std::move(group), giManagedGroup);
    page->RootManaged->addChild(n);
    select(n);
    // The pop-up handler is called directly, so the menu's entries update without the menu
    // opening.
    page->PopupMenu1Popup();
    QStringList popup;
    for (QAction *a : page->PopupMenu1->actions())
        if (a->isVisible() && !a->isSeparator())
            popup << a->text();
    EXPECT_EQ(popup, c.popup);
    QStringList buttons;
    // `isVisibleTo(Panel2)` judges each label relative to the panel, independent of whether the
    // window itself is showing.
    for (TImageLabel *l : page->Panel2->findChildren<TImageLabel *>())
        if (l->isVisibleTo(page->Panel2))
            buttons << l->Caption();
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(page->menu_exit->isEnabled(), c.exitEnabled);
    EXPECT_EQ(page->menu_invite->isEnabled(), c.inviteEnabled);
    EXPECT_TRUE(page->menu_qrcode->isEnabled());

    // Selecting a root takes every group command away except 共享, and the notice label is hidden.
    select(page->RootManaged);
    page->PopupMenu1Popup();
    QStringList onRoot;
    for (QAction *a : page->PopupMenu1->actions())
        if (a->isVisible() && !a->isSeparator())
            onRoot << a->text();
    EXPECT_EQ(onRoot, QStringList{QStringLiteral("共享")}) << "only 共享 stays on a root";
    EXPECT_FALSE(page->menu_exit->isEnabled());
    EXPECT_FALSE(page->lblNotice->isVisibleTo(page->Panel2));
}

// In these rows exit is disabled only at level 10. Only `ManagedInternal` disables invite. The two
// internal types (100) share one pop-up list with 添加群成员, but `JoinedInternal` keeps every button.
// Level 5 drops 退出群 from the pop-up and keeps its button.
const StateCase kStates[] = {
    {"Managed",
     10,
     0,
     {"群设置", "邀请加入", "群联系人", "群二维码", "公告", "共享", "新建子群", "批量添加成员",
      "分发成员"},
     {"公　告", "共　享", "邀请加入群", "群设置", "群二维码", "群联系人"},
     false,
     true},
    {"ManagedInternal",
     10,
     100,
     {"群设置", "群二维码", "公告", "共享", "添加群成员"},
     {"公　告", "共　享", "群设置", "群二维码"},
     false,
     false},
    {"Joined",
     0,
     0,
     {"群设置", "邀请加入", "群联系人", "群二维码", "公告", "共享", "退出群"},
     {"公　告", "共　享", "邀请加入群", "群设置", "群二维码", "群联系人", "退出群"},
     true,
     true},
    {"JoinedInternal",
     0,
     100,
     {"群设置", "群二维码", "公告", "共享", "添加群成员"},
     {"公　告", "共　享", "邀请加入群", "群设置", "群二维码", "群联系人", "退出群"},
     true,
     true},
    {"MiddleLevel",
     5,
     0,
     {"群设置", "邀请加入", "群联系人", "群二维码", "公告", "共享"},
     {"公　告", "共　享", "邀请加入群", "群设置", "群二维码", "群联系人", "退出群"},
     true,
     true},
};

INSTANTIATE_TEST_SUITE_P(Levels, GroupStatesTest, ::testing::ValuesIn(kStates),
                         [](const auto &tested) { return std::string(tested.param.name); });

// The removal entry shows for an organisation of a managed group. It hides for that organisation's
// unfolded contact, and for an organisation in a joined group at level 0.
TEST_F(GroupPageTest, OnlyAManagerMayRemoveAMemberAndNotAContact)
{
    ASSERT_NO_FATAL_FAILURE(open([](Json::Value &s) {
        Json::Value a;
        a["cardid"] = "c-wang";
        a["companyid"] = "org-jia";
        a["101"] = "王五";
        s["groups"][0]["contacts"].append(a);
    }));
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    click(QStringLiteral("甲贸易公司"));
    page->PopupMenu2Popup();
    EXPECT_TRUE(page->popmnu_removeMember->isVisible());
    EXPECT_FALSE(page->popmnu_copyMember->isVisible());
    // After unfolding, row 1 is the added contact. Making it current is enough for the pop-up to
    // read the selection.
    page->Members->ListView1->setCurrentItem(
        page->Members->ListView1->topLevelItem(1)); // the contact
    settle();
    page->PopupMenu2Popup();
    EXPECT_FALSE(page->popmnu_removeMember->isVisible());
    select(node(page->RootJoined, QStringLiteral("行业交流群")));
    click(QStringLiteral("示例科技有限公司"));
    page->PopupMenu2Popup();
    EXPECT_FALSE(page->popmnu_removeMember->isVisible());
}

// --- commands ---------------------------------------------------------------------------------

TEST_F(GroupPageTest, LeavingAGroupAsksFirstAndReloadsTheTree)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootJoined, QStringLiteral("行业交流群")));
    // Answering No ends the command before any request is sent.
    ui.boxes.answer(ui::MsgAnswer::No);
    page->menu_exitClick();
    EXPECT_EQ(ui.boxes.last().text, "您确定要退出[ 行业交流群 ]吗？");
    EXPECT_EQ(ui.boxes.last().caption, "退群确认");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Question);
    EXPECT_EQ(sent("exitgroup"), 0u);

    // A refused exit shows a warning and leaves both joined groups in the tree.
    refuseNext(*standIn, "exitgroup", -1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_exitClick();
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_EQ(page->RootJoined->childCount(), 2) << "a refusal leaves the tree";

    // Requests are cleared so the counts below cover only the successful exit and the tree reload
    // after it.
    forgetRequests();
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_exitClick();
    EXPECT_EQ(compactJson(bodiesOf("exitgroup").at(0)), R"({"groupid":"g-industry"})");
    EXPECT_TRUE(ui.boxes.texts().contains("退群成功！"));
    // The reload after leaving lists the groups without asking for join requests, and only 全体员工群
    // is left.
    EXPECT_EQ(sent("enumapplygroup"), 0u) << "the reload leaves the join requests";
    ASSERT_EQ(page->RootJoined->childCount(), 1);
    EXPECT_EQ(page->RootJoined->child(0)->text(0), "全体员工群");
}

TEST_F(GroupPageTest, RemovingAMemberButNeverTheOrganisationItself)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootJoined, QStringLiteral("行业交流群")));
    // The row for the organisation itself cannot be removed: the command warns and does not ask
    // for confirmation.
    click(QStringLiteral("示例科技有限公司"));
    page->popmnu_removeMemberClick();
    EXPECT_EQ(ui.boxes.last().text, "不可踢出自己");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);

    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    click(QStringLiteral("王五"));
    // No first, then Yes. The refusal sends nothing; the acceptance sends `outgroup` with the
    // person's card id and reloads the members, leaving only the organisation.
    ui.boxes.answer(ui::MsgAnswer::No);
    page->popmnu_removeMemberClick();
    EXPECT_EQ(ui.boxes.last().text, "您确定的要将[ 王五 ]踢出该群吗？");
    EXPECT_EQ(ui.boxes.last().caption, "确认");
    EXPECT_EQ(sent("outgroup"), 0u);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->popmnu_removeMemberClick();
    EXPECT_EQ(compactJson(bodiesOf("outgroup").at(0)),
              R"({"generalid":"c-wang","groupid":"g-partners"})");
    EXPECT_TRUE(ui.boxes.texts().contains("踢出成功！"));
    EXPECT_EQ(rows(), (QStringList{"甲贸易公司"}));
}

TEST_F(GroupPageTest, InvitingPicksDistributedCardsAndReloadsTheMembers)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    forgetRequests();
    // The picker offers only the one distributed card of the seed; add-all followed by OK invites
    // it.
    whenModal<TfrmSelectCardUser>([](TfrmSelectCardUser *picker) {
        ASSERT_TRUE(waitUntil([picker] { return picker->lvAllCardUser->topLevelItemCount() > 0; }));
        EXPECT_EQ(picker->lvAllCardUser->topLevelItemCount(), 1) << "only distributed cards";
        picker->btnAddAll->click();
        picker->Button1->click();
    });
    page->menu_inviteClick();
    EXPECT_EQ(compactJson(bodiesOf("invitejoingroup").at(0)),
              R"({"groupid":"g-partners","ids":["c-zhang"],"remark":""})");
    EXPECT_EQ(ui.boxes.last().text, "操作成功！");
    // Requests were cleared at selection, so this single fetch is the reload after the invite.
    EXPECT_EQ(sent("enumgroupmember"), 1u);

    // A refusal is said without an icon, and the members are listed anew all the same.
    refuseNext(*standIn, "invitejoingroup", -1);
    // A refused invite ends in a box without an icon, and the member list is fetched again anyway:
    // the count goes to 2.
    whenModal<TfrmSelectCardUser>([](TfrmSelectCardUser *picker) {
        ASSERT_TRUE(waitUntil([picker] { return picker->lvAllCardUser->topLevelItemCount() > 0; }));
        picker->btnAddAll->click();
        picker->Button1->click();
    });
    page->menu_inviteClick();
    EXPECT_NE(ui.boxes.last().text, "操作成功！");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::None);
    EXPECT_EQ(sent("enumgroupmember"), 2u);
}

TEST_F(GroupPageTest, TheQrCodeCarriesTheGroupsLink)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    QByteArray text;
    // The dialog's `Text` is read and the dialog closed, so only the encoded link is checked.
    whenModal<TfrmGroup2DQRCode>([&](TfrmGroup2DQRCode *d) {
        text = d->Text;
        d->reject();
    });
    page->menu_qrcodeClick();
    EXPECT_EQ(text, GroupQrLinkText(QStringLiteral("g-partners")));
    EXPECT_TRUE(text.endsWith("/qr.html?action=3&groupid=g-partners&cardremark="));
}

TEST_F(GroupPageTest, SettingsFetchTheGroupAnewAndRenameTheNode)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    // `Button1` saves the edited name through `modifygroup`, and `reject` then closes the dialog.
    whenModal<TfrmGrInfoManage>([](TfrmGrInfoManage *d) {
        EXPECT_EQ(d->edtGroupNo->text(), "10001");
        d->edtName->setText(QStringLiteral("伙伴群"));
        d->Button1->click();
        d->reject();
    });
    page->menu_groupInfoClick();
    EXPECT_EQ(compactJson(bodiesOf("getgroupinfo").at(0)), R"({"flag":1,"groupid":"g-partners"})");
    ASSERT_EQ(sent("modifygroup"), 1u);
    EXPECT_EQ(ui.boxes.last().text, "修改成功！");
    // The node and caption take the new name, and the member count of 2 is kept.
    EXPECT_EQ(page->SelectedNode()->text(0), "伙伴群");
    EXPECT_EQ(caption(), "群成员 - [伙伴群] (2)");
    EXPECT_EQ(rows().size(), 2) << "the members stay with the new record";

    // When fetching the group record is refused, a warning is shown.
    refuseNext(*standIn, "getgroupinfo", -1);
    page->menu_groupInfoClick();
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
}

TEST_F(GroupPageTest, ContactsChangedInTheirDialogReloadTheMembers)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    forgetRequests();
    // The dialog first loads the group's single contact. Ticking it and pressing `Button1` deletes
    // it once the Yes answer set below confirms.
    whenModal<TfrmGroupcontact>([](TfrmGroupcontact *d) {
        ASSERT_TRUE(waitUntil([d] { return d->ListView1->topLevelItemCount() == 1; }));
        EXPECT_EQ(d->windowTitle(), "群联系人-[合作伙伴群]");
        d->ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        d->Button1->click();
        d->reject();
    });
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_contactsClick();
    EXPECT_EQ(compactJson(bodiesOf("delgroupcontact").at(0)),
              R"({"cardid":"c-zhang","companyid":"org-demo","groupid":"g-partners"})");
    // Requests were cleared at selection, so this one fetch is the member reload after the dialog.
    EXPECT_EQ(sent("enumgroupmember"), 1u);
}

TEST_F(GroupPageTest, ACreatedGroupAsksForContactsAndAppearsInTheTree)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The contact picker's handler is set inside the create handler because the picker only opens
    // from `Button1`. Rejecting it produces the third message.
    whenModal<TfrmGroupCreate>([](TfrmGroupCreate *d) {
        d->edtName->setText(QStringLiteral("新群"));
        whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) { picker->reject(); });
        d->Button1->click();
    });
    page->menu_createClick();
    // The body shows the defaults the create dialog sends when only the name is filled.
    EXPECT_EQ(compactJson(bodiesOf("creategroup").at(0)),
              R"({"addmode":1,"autoex":1,"cansearch":1,"grouplogo":"","groupname":"新群",)"
              R"("groupremark":"","grouptype":0,"inviteauth":0,"memtype":3,"memvisual":1})");
    EXPECT_EQ(ui.boxes.texts(), (QStringList{"创建成功", "请为此群指定单位联系人",
                                             "稍后您可以通过[群联系人]继续指定联系人"}));
    ASSERT_EQ(page->RootManaged->childCount(), 2);
    EXPECT_EQ(page->RootManaged->child(1)->text(0), "新群");
}

TEST_F(GroupPageTest, SubGroupsLoadOnceAndAMemberIsCopiedIntoOne)
{
    // A sub-group of 合作伙伴群 marked `mine` is added to the seed.
    ASSERT_NO_FATAL_FAILURE(open([](Json::Value &s) {
        Json::Value sub;
        sub["groupid"] = "g-sub";
        sub["groupname"] = "子群";
        sub["parentid"] = "g-partners";
        sub["mine"] = true;
        s["groups"].append(sub);
    }));
    TGroupTreeNode *partners = node(page->RootManaged, QStringLiteral("合作伙伴群"));
    select(partners);
    ASSERT_EQ(partners->childCount(), 1);
    EXPECT_EQ(partners->child(0)->text(0), "子群");
    select(page->RootManaged);
    select(partners);
    // One `enumadmingroup` comes from the first load and one from the first selection of 合作伙伴群;
    // reselecting it reuses its children.
    EXPECT_EQ(bodiesOf("enumadmingroup").size(), 2u) << "top level once, the sub-groups once";

    click(QStringLiteral("甲贸易公司"));
    // Accepting with the current group unchanged is refused with a message and sends nothing.
    whenModal<TfrmMoveGrpMember>([](TfrmMoveGrpMember *d) {
        ASSERT_TRUE(waitUntil([d] { return d->TreeView1->topLevelItemCount() == 1; }));
        d->accept(); // the group itself
    });
    page->popmnu_copyMemberClick();
    EXPECT_EQ(ui.boxes.last().text, "所选群和之前所在群一样");
    // The second dialog picks the sub-group, the one child of the dialog's root. The copy moves
    // the organisation's company id `org-jia` into `g-sub`.
    whenModal<TfrmMoveGrpMember>([](TfrmMoveGrpMember *d) {
        ASSERT_TRUE(waitUntil([d] { return d->TreeView1->topLevelItemCount() == 1; }));
        QTreeWidgetItem *root = d->TreeView1->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 1);
        d->TreeView1->setCurrentItem(root->child(0));
        d->accept();
    });
    page->popmnu_copyMemberClick();
    EXPECT_EQ(compactJson(bodiesOf("movegroupmember").at(0)),
              R"({"destgroupid":"g-sub","ids":["org-jia"],"srcgroupid":"g-partners"})");
    EXPECT_EQ(ui.boxes.last().text, "复制成功");
}

TEST_F(GroupPageTest, CommandsOfOtherWindowsGetTheSelectedGroup)
{
    // The four callbacks stand for the notice/share, import, distribution and export windows, in
    // the same order `SetGroupPageWindows` uses in the import test.
    std::vector<std::pair<QString, int>> resources;
    QStringList imports, distributions;
    QString exportedGroup;
    size_t exported = 0;
    SetGroupPageWindows(
        {[&](QWidget *, tagEnumGroupParam &g, int kind) {
             resources.push_back({g.groupid, kind});
         },
         [&](TfmGroup *, tagEnumGroupParam &g) { imports << g.groupid; },
         [&](TfmGroup *, tagEnumGroupParam &g) { distributions << g.groupid; },
         [&](QWidget *, TRecordList<tagEnumGroupMemberParam> members, const QString &id) {
             exported = members.size();
             exportedGroup = id;
         }});
    ASSERT_NO_FATAL_FAILURE(open());
    // A root is still selected here, so no callback is recorded.
    page->menu_noticeClick(); // a root: nothing
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    page->menu_noticeClick();
    page->popmnu_shareClick();
    page->popmnu_importMembersClick();
    page->popmnu_distributeClick();
    page->popmnu_exportClick();
    // 合作伙伴群 is not internal, so this opens nothing.
    page->popmnu_addMembersClick(); // not an internal group: nothing
    page->menu_dissolveClick();
    // The hooks are cleared before the locals they capture by reference go out of scope.
    SetGroupPageWindows({});
    EXPECT_EQ(resources, (std::vector<std::pair<QString, int>>{{"g-partners", kResourceNotice},
                                                               {"g-partners", kResourceShare}}));
    EXPECT_EQ(imports, QStringList{QStringLiteral("g-partners")});
    EXPECT_EQ(distributions, QStringList{QStringLiteral("g-partners")});
    EXPECT_EQ(exported, 2u);
    EXPECT_EQ(exportedGroup, "g-partners");
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("尚不可解散群")});

    // 全体员工群 is internal, so adding members opens its dialog. A new sub-group gets this group's id
    // `g-staff` as parent.
    select(node(page->RootJoined, QStringLiteral("全体员工群")));
    whenModal<TfmAddMember>([](TfmAddMember *d) { d->reject(); });
    page->popmnu_addMembersClick();
    whenModal<TfrmGroupCreate>([](TfrmGroupCreate *d) {
        EXPECT_EQ(d->ParentId, "g-staff");
        d->reject();
    });
    page->popmnu_subgroupClick();
}

TEST_F(GroupPageTest, NoticesAndSharesOpenTheirWindowForTheSelectedGroup)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootJoined, QStringLiteral("行业交流群")));
    QStringList titles;
    // Registers the resource window's handler; it is called again before each command.
    const auto look = [&] {
        whenModal<TfrmGroupResource>([&](TfrmGroupResource *w) {
            titles << w->windowTitle();
            // The window is given level 0 for an ordinary member of a joined group.
            EXPECT_EQ(w->Level, 0) << "an ordinary member of a joined group";
            w->reject();
        });
    };
    look();
    page->menu_noticeClick();
    look();
    page->popmnu_shareClick();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("公告 - [行业交流群]"),
                                   QStringLiteral("共享 - [行业交流群]")}));
}

// Saves pictures of the page for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/community_tests
//     --gtest_filter='*Picture*'
TEST_F(GroupPageTest, PicturesForALookByEye)
{
    // Runs only when a screenshot folder is configured; otherwise the test is skipped.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = screenshotFolder();
    ASSERT_NO_FATAL_FAILURE(open());
    select(node(page->RootManaged, QStringLiteral("合作伙伴群")));
    click(QStringLiteral("王五"));
    // The wait lets the page finish showing, so the grabbed picture matches what was just clicked.
    ASSERT_TRUE(waitUntilShown(page.get()));
    EXPECT_TRUE(page->grab().save(folder + "/grouppage.png"));
    click(QStringLiteral("甲贸易公司"));
    ASSERT_TRUE(waitUntilShown(page.get()));
    EXPECT_TRUE(page->grab().save(folder + "/grouppage_org.png"));
    select(node(page->RootJoined, QStringLiteral("全体员工群")));
    click(QStringLiteral("研发部"));
    ASSERT_TRUE(waitUntilShown(page.get()));
    EXPECT_TRUE(page->grab().save(folder + "/grouppage_department.png"));
}

} // namespace
