// The member list as the group page and an exhibition's group window both show it: every case
// runs on both windows against the stand-in, with the group "合作伙伴群" selected (the page's
// managed group, the exhibition's exhibitor group).
#include "community/ufmGroup.h"
#include "community/ufrmExhbGroup.h"
#include "exhibition_test_support.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

enum class Host { GroupPage, ExhibitionGroups };

std::string hostName(Host host)
{
    return host == Host::GroupPage ? "GroupPage" : "ExhibitionGroups";
}

Json::Value member(const char *id, const char *name, int type)
{
    Json::Value m;
    m["id"] = id;
    m["101"] = name;
    m["type"] = type;
    m["memlevel"] = 1;
    return m;
}

class MemberPanelHostsTest : public ExhibitionTest
{
  public:
    void TearDown() override
    {
        window.reset();
        ExhibitionTest::TearDown();
    }

    // The window over the seed as changed, once "合作伙伴群" is selected and listed.
    void open(Host host, const std::function<void(Json::Value &)> &change = {})
    {
        ASSERT_NO_FATAL_FAILURE(load(host, change));
        ASSERT_NO_FATAL_FAILURE(selectGroup());
    }

    // The window over the seed as changed, once its tree is loaded.
    void load(Host host, const std::function<void(Json::Value &)> &change = {})
    {
        reseed([&](Json::Value &s) {
            s["groups"][0].removeMember("applies");
            if (change)
                change(s);
        });
        if (host == Host::GroupPage) {
            auto *page = new TfmGroup(nullptr);
            window.reset(page);
            tree = page->TreeView1;
            members = page->Members;
            kick = page->popmnu_removeMember;
            offerKick = [page] { page->PopupMenu2Popup(); };
            root = [page] { return page->RootManaged; };
        } else {
            exhibition.exhibitid = QStringLiteral("e-expo");
            exhibition.name = QStringLiteral("示例博览会");
            auto *dialog = new TfrmExhbGroup(nullptr, &exhibition);
            window.reset(dialog);
            tree = dialog->TreeView1;
            members = dialog->Members;
            kick = dialog->popmnu_groutmember;
            offerKick = [dialog] { dialog->PopupMenu2Popup(); };
            root = [dialog] { return dialog->RootNode; };
        }
        window->show();
        ASSERT_TRUE(waitUntil([this] { return root() && root()->childCount() > 0; }));
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    void selectGroup()
    {
        ASSERT_EQ(root()->child(0)->text(0), "合作伙伴群");
        tree->setCurrentItem(root()->child(0));
        settle();
    }

    // Lets the work that clicks queued run to its end.
    void settle()
    {
        ASSERT_TRUE(waitUntil([this] {
            return !members->workPending() && window->isEnabled() &&
                   !QApplication::activeModalWidget();
        }));
    }

    // The group selected anew after another node: what the user does to list it again.
    void reselect()
    {
        QTreeWidgetItem *group = tree->currentItem();
        tree->setCurrentItem(root());
        tree->setCurrentItem(group);
        settle();
    }

    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < members->ListView1->topLevelItemCount(); ++i)
            texts << members->ListView1->topLevelItem(i)->text(0);
        return texts;
    }

    void click(const QString &caption)
    {
        const int r = static_cast<int>(rows().indexOf(caption));
        ASSERT_GE(r, 0) << caption.toStdString();
        QTreeWidgetItem *item = members->ListView1->topLevelItem(r);
        QTest::mouseClick(members->ListView1->viewport(), Qt::LeftButton, {},
                          members->ListView1->visualItemRect(item).center());
        settle();
    }

    // "踢出该成员" on the entry, as the pop-up offers it.
    void removeEntry(const QString &caption)
    {
        members->ListView1->setCurrentItem(
            members->ListView1->topLevelItem(static_cast<int>(rows().indexOf(caption))));
        settle();
        offerKick();
        ASSERT_TRUE(kick->isVisible()) << caption.toStdString();
        kick->trigger();
        settle();
    }

    tagExhibitinfoParam exhibition;
    std::unique_ptr<QWidget> window;
    QTreeWidget *tree = nullptr;
    // The root above the group; each load of the tree makes it anew.
    std::function<QTreeWidgetItem *()> root;
    TGroupMemberPanel *members = nullptr;
    QAction *kick = nullptr;
    std::function<void()> offerKick;
};

class MemberPanelTest : public MemberPanelHostsTest, public ::testing::WithParamInterface<Host>
{
};

TEST_P(MemberPanelTest, AFailedMemberFetchIsTriedAgainOnTheNextSelection)
{
    ASSERT_NO_FATAL_FAILURE(load(GetParam()));
    organisation->failNext("enumgroupmember", 1);
    ASSERT_NO_FATAL_FAILURE(selectGroup());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(members->ListView1->headerItem()->text(0), "群成员 - [合作伙伴群] (0)");

    reselect();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("甲贸易公司"), QStringLiteral("王五")}));
    EXPECT_EQ(members->ListView1->headerItem()->text(0), "群成员 - [合作伙伴群] (2)");
    EXPECT_EQ(sent("enumgroupmember"), 2u);
    reselect();
    EXPECT_EQ(sent("enumgroupmember"), 2u) << "once listed, the members are kept";
}

TEST_P(MemberPanelTest, ACardIsFetchedOncePerClick)
{
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
    organisation->failNext("downcard", 1);
    click(QStringLiteral("王五"));
    EXPECT_EQ(sent("downcard"), 1u) << "the click that selects shows the details once";
    EXPECT_FALSE(members->PanelCardgr->isVisible());

    // The next click on the entry tries again; once fetched the card is kept.
    click(QStringLiteral("王五"));
    EXPECT_EQ(sent("downcard"), 2u);
    EXPECT_TRUE(members->PanelCardgr->isVisible());
    click(QStringLiteral("甲贸易公司"));
    click(QStringLiteral("王五"));
    EXPECT_EQ(sent("downcard"), 2u);
    EXPECT_TRUE(members->PanelCardgr->isVisible());
}

TEST_P(MemberPanelTest, TheSignedInOrganisationIsNeverRemoved)
{
    // The signed-in organisation's id is "org-demo". The group page refuses it as an
    // organisation member only; the exhibition window refuses any member of that id.
    ASSERT_NO_FATAL_FAILURE(open(GetParam(), [](Json::Value &s) {
        s["groups"][0]["members"].append(member("org-demo", "示例科技有限公司", 1));
        s["groups"][0]["members"].append(member("org-demo", "本单位", 0));
    }));
    ASSERT_NO_FATAL_FAILURE(removeEntry(QStringLiteral("示例科技有限公司")));
    EXPECT_EQ(ui.boxes.last().text, "不可踢出自己");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);

    const bool page = GetParam() == Host::GroupPage;
    if (page)
        ui.boxes.answer(ui::MsgAnswer::No);
    ASSERT_NO_FATAL_FAILURE(removeEntry(QStringLiteral("本单位")));
    EXPECT_EQ(ui.boxes.last().text, page ? QStringLiteral("您确定的要将[ 本单位 ]踢出该群吗？")
                                         : QStringLiteral("不可踢出自己"));
    EXPECT_EQ(sent("outgroup"), 0u);

    ui.boxes.answer(ui::MsgAnswer::Yes);
    ASSERT_NO_FATAL_FAILURE(removeEntry(QStringLiteral("王五")));
    EXPECT_TRUE(ui.boxes.texts().contains(QStringLiteral("您确定的要将[ 王五 ]踢出该群吗？")));
    ASSERT_EQ(sent("outgroup"), 1u);
    EXPECT_EQ(bodiesOf("outgroup")[0]["generalid"].asString(), "c-wang");
    EXPECT_EQ(ui.boxes.last().text, "踢出成功！");
    EXPECT_FALSE(rows().contains(QStringLiteral("王五")));
}

TEST_P(MemberPanelTest, ADepartmentMemberUnfoldsIntoItsDepartmentsAndCards)
{
    ASSERT_NO_FATAL_FAILURE(open(GetParam(), [](Json::Value &s) {
        s["groups"][0]["members"].append(member("d-rd", "研发部", 10));
    }));
    ASSERT_EQ(rows().last(), "研发部");
    EXPECT_EQ(members->MemberItem(2)->ImageIndex, giDepartment);
    click(QStringLiteral("研发部"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("甲贸易公司"), QStringLiteral("王五"),
                                   QStringLiteral("研发部"), QStringLiteral("网页组"),
                                   QStringLiteral("张三")}));
    EXPECT_EQ(sent("getcompanybaseinfo"), 0u) << "a department is no organisation";
    EXPECT_FALSE(members->Panelcompany->isVisible());
    click(QStringLiteral("研发部"));
    EXPECT_EQ(rows().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MemberPanelTest,
                         ::testing::Values(Host::GroupPage, Host::ExhibitionGroups),
                         [](const auto &tested) { return hostName(tested.param); });

// An organisation's details and its contacts, fetched on a click, are followed by the session
// check: an invalid session lets the user sign in again.
class MemberSessionTest : public MemberPanelHostsTest,
                          public ::testing::WithParamInterface<std::tuple<Host, const char *>>
{
};

TEST_P(MemberSessionTest, AnInvalidSessionAfterAnOrganisationsFetchSignsInAgain)
{
    const auto [host, method] = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(host));
    bool signedIn = false;
    signInWhenAsked(signedIn);
    organisation->failNext(method, 1, -5001);
    click(QStringLiteral("甲贸易公司"));
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(exhibitionSent("loginvalidate"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, MemberSessionTest,
    ::testing::Combine(::testing::Values(Host::GroupPage, Host::ExhibitionGroups),
                       ::testing::Values("getcompanybaseinfo", "enumgroupcontact")),
    [](const auto &tested) {
        return hostName(std::get<0>(tested.param)) +
               (std::string(std::get<1>(tested.param)) == "enumgroupcontact" ? "Contacts"
                                                                             : "Details");
    });

} // namespace
