// The recipients dialog against the seeded organisation: who is offered and on which side, the
// order of the rows, the search, and what "确定" sends for an existing notice or hands back while
// publishing.
#include "community/uResourceRows.h"
#include "community/ufrmResAuthView.h"
#include "resource_test_support.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

class ResourceRecipientsTest : public ResourceTest
{
  public:
    void TearDown() override
    {
        view.reset();
        ResourceTest::TearDown();
    }

    // The dialog for the owner with these rights, once its candidates are in.
    void openView(const tagResourceOwner &owner, const TAuthDatumIds *rights,
                  const QString &datumId)
    {
        // A null rights pointer means no existing rights. An empty datumId puts the dialog in
        // publishing mode, where the choice is handed back instead of sent.
        view = std::make_unique<TfrmResAuthView>(nullptr, owner.Scope, kResourceNotice, rights,
                                                 datumId, owner);
        view->show();
        // Candidates arrive after show(), so this waits until either list has a row. A failed
        // ASSERT only returns from openView, and the calling test goes on.
        ASSERT_TRUE(waitUntil([this] {
            return view->lvAuthUser->topLevelItemCount() + view->lvUnAuthUser->topLevelItemCount() >
                   0;
        }));
    }

    static QStringList captions(const QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }

    // An entry with an empty id and a subid names a whole sub-unit. In the department test, subid
    // d-rd-web at level 999 is listed as 网页组.
    static tagAuthDatumIdsParam entry(const char *id, const char *subid, int level)
    {
        tagAuthDatumIdsParam e;
        e.id = QString::fromUtf8(id);
        e.subid = QString::fromUtf8(subid);
        e.level = level;
        return e;
    }

    // Exactly one row must carry the caption, so a duplicate fails the test instead of ticking an
    // arbitrary row.
    void tick(QTreeWidget *list, const QString &caption)
    {
        const auto found = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        SetTicked(found[0], true);
    }

    tagEnumGroupParam partners = group();
    std::unique_ptr<TfrmResAuthView> view;
};

TEST_F(ResourceRecipientsTest, ADepartmentOffersItsSubDepartmentsAndDistributedCards)
{
    // Adds a copy of the first card with status 30 and alias 未分发. The check below shows only 张三 is
    // offered, so this card is left out.
    reseed([](Json::Value &s) {
        Json::Value card = s["cards"][0];
        card["cardid"] = "c-new";
        card["alias"] = "未分发";
        card["status"] = 30;
        s["cards"].append(card);
    });
    // The right given to sub-department d-rd-web puts 网页组 in lvUnAuthUser, the recipients side.
    const TAuthDatumIds rights{entry("", "d-rd-web", 999)};
    openView(tagResourceOwner::Of(dept), &rights, QStringLiteral("r-1"));
    EXPECT_EQ(captions(view->lvAuthUser), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(captions(view->lvUnAuthUser), QStringList{QStringLiteral("网页组")});
    EXPECT_EQ(view->UnitWord, QStringLiteral("部门"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("编辑公告接收者"));
}

TEST_F(ResourceRecipientsTest, AGroupOffersSubGroupsAndMembersButNotItsManagers)
{
    reseed([](Json::Value &s) {
        // A copy of the first group becomes sub-group g-sub under g-partners, with no members of
        // its own.
        Json::Value sub = s["groups"][0];
        sub["groupid"] = "g-sub";
        sub["groupname"] = "b 分组";
        sub["parentid"] = "g-partners";
        sub["members"] = Json::Value(Json::arrayValue);
        s["groups"].append(sub);
        // A member copied with memlevel 10 is a manager, and must not be offered at all.
        Json::Value manager = s["groups"][0]["members"][1];
        manager["id"] = "c-boss";
        manager["101"] = "Admin";
        manager["memlevel"] = 10;
        s["groups"][0]["members"].append(manager);
        Json::Value member = s["groups"][0]["members"][1];
        member["id"] = "c-a";
        member["101"] = "alice";
        s["groups"][0]["members"].append(member);
    });
    // 王五 holds a right given under another group: he stands among the recipients.
    const TAuthDatumIds rights{entry("c-wang", "g-other", 0)};
    openView(tagResourceOwner::Of(partners), &rights, QStringLiteral("r-welcome"));
    EXPECT_EQ(captions(view->lvAuthUser),
              (QStringList{QStringLiteral("b 分组"), QStringLiteral("alice"),
                           QStringLiteral("[单位]甲贸易公司")}))
        << "groups first, then by caption ignoring case";
    EXPECT_EQ(captions(view->lvUnAuthUser), QStringList{QStringLiteral("王五")});

    // Confirming unchanged moves his right to this group.
    view->btnOkClick();
    EXPECT_EQ(
        compactJson(bodiesOf("unauthgroupdatum").at(0)),
        R"({"datumid":"r-welcome","groupid":"g-partners","ids":[{"id":"c-wang","subgroupid":"g-other"}]})");
    EXPECT_EQ(
        compactJson(bodiesOf("authgroupdatum").at(0)),
        R"({"datumid":"r-welcome","groupid":"g-partners","ids":[{"id":"c-wang","level":0,"subgroupid":"g-partners"}]})");
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("操作成功"));
    EXPECT_EQ(view->result(), QDialog::Accepted);
}

TEST_F(ResourceRecipientsTest, ConfirmingWithoutChangesGrantsAnEmptyListAndAFailureKeepsTheDialog)
{
    // Without rights, every candidate starts in lvAuthUser and lvUnAuthUser is empty.
    openView(tagResourceOwner::Of(partners), nullptr, QStringLiteral("r-welcome"));
    // The first grant is refused: a failure box, the dialog not accepted and both lists unchanged.
    refuseNext(*standIn, "authgroupdatum", -911);
    view->btnOkClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("操作失败"));
    EXPECT_NE(view->result(), QDialog::Accepted);
    EXPECT_EQ(captions(view->lvUnAuthUser), QStringList()) << "the lists stay as they were";

    // The second try has nothing to remove, so no unauthgroupdatum is sent, and it grants an empty
    // ids list.
    view->btnOkClick();
    EXPECT_TRUE(bodiesOf("unauthgroupdatum").empty());
    const auto grants = bodiesOf("authgroupdatum");
    ASSERT_EQ(grants.size(), 2u);
    EXPECT_EQ(compactJson(grants[1]), R"({"datumid":"r-welcome","groupid":"g-partners","ids":[]})");
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("操作成功"));
}

TEST_F(ResourceRecipientsTest, WhilePublishingTheChoiceIsHandedBackWithoutAServerChange)
{
    openView(tagResourceOwner::Of(dept), nullptr, QString());
    // Ticking every candidate and moving them leaves lvAuthUser empty. The group 网页组 comes before
    // the card 张三.
    view->ToggleAll(view->lvAuthUser);
    view->MoveTicked(view->lvAuthUser, view->lvUnAuthUser);
    EXPECT_EQ(captions(view->lvUnAuthUser),
              (QStringList{QStringLiteral("网页组"), QStringLiteral("张三")}));
    EXPECT_TRUE(captions(view->lvAuthUser).isEmpty());
    forgetRequests();
    // In publishing mode OK sends nothing and accepts, leaving the choice in ChosenList.
    view->btnOkClick();
    EXPECT_TRUE(methodsSent().empty());
    EXPECT_EQ(view->result(), QDialog::Accepted);
    // The sub-unit has an empty id, subid d-rd-web and level 999. The card c-zhang comes under
    // d-rd at level 0.
    ASSERT_EQ(view->ChosenList.size(), 2u);
    EXPECT_EQ(view->ChosenList[0].id, QString());
    EXPECT_EQ(view->ChosenList[0].subid, QStringLiteral("d-rd-web"));
    EXPECT_EQ(view->ChosenList[0].level, 999);
    EXPECT_EQ(view->ChosenList[1].id, QStringLiteral("c-zhang"));
    EXPECT_EQ(view->ChosenList[1].subid, QStringLiteral("d-rd"));
    EXPECT_EQ(view->ChosenList[1].level, 0);

    // "<<" brings ticked rows back, unticked.
    tick(view->lvUnAuthUser, QStringLiteral("张三"));
    view->MoveTicked(view->lvUnAuthUser, view->lvAuthUser);
    EXPECT_EQ(captions(view->lvAuthUser), QStringList{QStringLiteral("张三")});
    EXPECT_FALSE(IsTicked(view->lvAuthUser->topLevelItem(0)));
}

TEST_F(ResourceRecipientsTest, SearchFindsTheNextRowBeginningWithTheTextAndWraps)
{
    // Three plain members are copied from an existing member of the first group, with new ids and
    // names.
    reseed([](Json::Value &s) {
        for (const char *name : {"Anna", "anton", "Bert"}) {
            Json::Value member = s["groups"][0]["members"][1];
            member["id"] = std::string("c-") + name;
            member["101"] = name;
            s["groups"][0]["members"].append(member);
        }
    });
    openView(tagResourceOwner::Of(partners), nullptr, QStringLiteral("r-welcome"));
    ASSERT_EQ(captions(view->lvAuthUser),
              (QStringList{QStringLiteral("Anna"), QStringLiteral("anton"), QStringLiteral("Bert"),
                           QStringLiteral("[单位]甲贸易公司"), QStringLiteral("王五")}));
    // SearchStart is static and shared by every dialog, so it is reset before relying on where the
    // search begins.
    TfrmResAuthView::SearchStart = 0;
    QStringList found;
    view->EditLeftSearch->setText(QStringLiteral("an"));
    // The search matches captions beginning with "an", ignoring case, from SearchStart onward.
    // Anna, then anton, then a wrap back to Anna.
    for (int i = 0; i < 3; ++i) {
        view->Search(view->EditLeftSearch, view->lvAuthUser);
        found << view->lvAuthUser->currentItem()->text(0);
    }
    EXPECT_EQ(found, (QStringList{QStringLiteral("Anna"), QStringLiteral("anton"),
                                  QStringLiteral("Anna")}));

    // The last row found: the next search starts at row 0.
    view->EditLeftSearch->setText(QStringLiteral("王"));
    view->Search(view->EditLeftSearch, view->lvAuthUser);
    EXPECT_EQ(TfrmResAuthView::SearchStart, 0);

    view->EditLeftSearch->setText(QStringLiteral("zz"));
    view->Search(view->EditLeftSearch, view->lvAuthUser);
    // No caption begins with "zz", so the search tells the user nothing was found.
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("没有找到"));
    view->EditLeftSearch->clear();
    // Counts the boxes so far, to prove the empty search shows none.
    const size_t before = ui.boxes.shown.size();
    view->Search(view->EditLeftSearch, view->lvAuthUser);
    EXPECT_EQ(ui.boxes.shown.size(), before) << "an empty box does nothing";

    // Typing goes to the row whose whole caption it is.
    QTest::keyClicks(view->Edit1, QStringLiteral("x"));
    // The current row is cleared, so any selection after this comes from typing into
    // EditLeftSearch.
    view->lvAuthUser->setCurrentItem(nullptr);
    // BERT selects Bert, the row whose whole caption matches ignoring case.
    QTest::keyClicks(view->EditLeftSearch, QStringLiteral("BERT"));
    ASSERT_NE(view->lvAuthUser->currentItem(), nullptr);
    EXPECT_EQ(view->lvAuthUser->currentItem()->text(0), QStringLiteral("Bert"));
}

} // namespace
