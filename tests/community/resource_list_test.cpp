// The notices and shares window against the seeded organisation: pages of twelve and the paging
// controls, what an ordinary member may do, refused loads, the selection mode and deleting, and
// the details, readers and recipients of one resource.
#include "cardmgmt/uImageLabel.h"
#include "community/ufrmDatumView.h"
#include "community/ufrmResAuthView.h"
#include "community/ufrmResourceDetail.h"
#include "resource_test_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Fixture with helpers over the inherited list window. Each helper reads `window` or the recorded
// request bodies, so every one assumes open() has already run.
class ResourceListTest : public ResourceTest
{
  public:
    // The department's notices window over `count` seeded notices.
    void openNotices(int count)
    {
        // The seed is changed before open(), because opening sends the first enumresource request;
        // the first test reads that request with bodiesOf("enumresource").at(0).
        reseed([count](Json::Value &s) { addDepartmentNotices(s, count); });
        open(tagResourceOwner::Of(dept), kResourceNotice);
    }

    // The page numbers the window asked for since the last forgetRequests().
    std::vector<int> pagesAsked() const
    {
        // Takes pageno from every recorded enumresource body in send order. A refused load still
        // counts, and an empty vector means no page was requested.
        std::vector<int> pages;
        for (const Json::Value &b : bodiesOf("enumresource"))
            pages.push_back(b["pageno"].asInt());
        return pages;
    }

    void selectRow(int row)
    {
        // topLevelItem returns null for a row out of range, and setCurrentItem(nullptr) then
        // clears the current row instead of failing.
        window->ListView1->setCurrentItem(window->ListView1->topLevelItem(row));
    }

    // Which pop-up entries show for the selected row.
    QStringList popupEntries()
    {
        QStringList shown;
        // The signal is invoked with DirectConnection, so the window's handler runs and sets each
        // action's visibility before the loop below reads them. The point is the centre of the
        // current row, so a current row must exist.
        QMetaObject::invokeMethod(
            window->ListView1, "customContextMenuRequested", Qt::DirectConnection,
            Q_ARG(QPoint,
                  window->ListView1->visualItemRect(window->ListView1->currentItem()).center()));
        // Only visible actions are collected. Entries hidden for this member or kind drop out, and
        // the menu's own order is kept.
        for (QAction *a : window->PopupMenu1->actions())
            if (a->isVisible())
                shown << a->text();
        // The handler may have popped the menu up; hiding it means the next call starts from a
        // closed menu.
        window->PopupMenu1->hide();
        return shown;
    }
};

TEST_F(ResourceListTest, PagesOfTwelveInTheServicesOrderWithTheTotalsPageCount)
{
    // Each case pairs a seeded count with the page count shown in labPageno and the rows on page
    // 1. 25 gives 3 pages (12 + 12 + 1), 13 gives 2, 12 gives exactly 1, and 0 still shows 1 page
    // with no rows.
    struct Case {
        int count;
        int pages;
        int rowsOnFirst;
    };
    for (const Case &c : {Case{25, 3, 12}, Case{12, 1, 12}, Case{13, 2, 12}, Case{0, 1, 0}}) {
        openNotices(c.count);
        EXPECT_EQ(window->labPageno->text(), QString::number(c.pages)) << c.count;
        EXPECT_EQ(window->Editpageno->text(), QStringLiteral("1"));
        EXPECT_EQ(window->ListView1->topLevelItemCount(), c.rowsOnFirst) << c.count;
        // Destroying the window between cases lets the next openNotices create a fresh one.
        window.reset();
    }

    openNotices(13);
    // The first load asks for page 1 with countperpage 12, restype 1, the department id, an empty
    // like filter and manager 1. The keys in the expected string are alphabetical, as compactJson
    // prints them.
    const Json::Value body = bodiesOf("enumresource").at(0);
    EXPECT_EQ(compactJson(body), R"({"countperpage":12,"departid":"d-rd","like":"","manager":1,)"
                                 R"("pageno":1,"restype":1})");
    // Seeded notices are numbered from 1 up to the count. With 13 the first row is notice 13, and
    // with 25 the third page holds only notice 1.
    EXPECT_EQ(titles().first(), QStringLiteral("公告 13")) << "newest first, as the service lists";
    QTreeWidgetItem *row = window->ListView1->topLevelItem(0);
    // Column 2 holds the publisher's name and column 1 the time. Only the time's length is
    // checked: 19 characters for the format in the message.
    EXPECT_EQ(row->text(2), QStringLiteral("示例科技有限公司"));
    EXPECT_EQ(row->text(1).size(), 19) << "yyyy-mm-dd HH:MM:SS";
    // The window title joins the kind with the department name in brackets.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("公告 - [研发部]"));
}

TEST_F(ResourceListTest, ThePagingControlsStayWithinThePages)
{
    openNotices(25);
    // Requests from the initial load are dropped, so pagesAsked() only sees what the paging
    // controls send.
    forgetRequests();
    // On page 1, Prior and First must send nothing.
    window->PriorPageClick(); // on page 1
    window->FirstPageClick();
    EXPECT_TRUE(pagesAsked().empty());

    // Two Next clicks go 1 → 2 → 3, and the third page of 25 notices has a single row.
    window->NextPageClick();
    window->NextPageClick();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("公告 1")});
    // On the last page, Next and Last send nothing. The pages recorded are therefore 2 and 3 from
    // Next, 2 from Prior and 1 from First.
    window->NextPageClick(); // on the last page
    window->LastPageClick();
    window->PriorPageClick();
    window->FirstPageClick();
    EXPECT_EQ(pagesAsked(), (std::vector<int>{2, 3, 2, 1}));

    // The page field: lowered to the count, 0 raised to 1, anything but a number does nothing.
    forgetRequests();
    // With 3 pages, a typed 99 is lowered to 3 and 0 is raised to 1. The empty text sends no
    // request, which gives {3, 1}.
    for (const char *typed : {"99", "0", ""}) {
        window->Editpageno->setText(QString::fromLatin1(typed));
        window->EditpagenoEnter();
    }
    EXPECT_EQ(pagesAsked(), (std::vector<int>{3, 1}));
    // After the empty entry the field stays empty; Enter does not write the current page back into
    // it.
    EXPECT_EQ(window->Editpageno->text(), QString());
    // keyClicks sends real key events, so the field's input filtering applies. setText above does
    // not go through it.
    QTest::keyClicks(window->Editpageno, QStringLiteral("2x"));
    EXPECT_EQ(window->Editpageno->text(), QStringLiteral("2")) << "digits only";
}

TEST_F(ResourceListTest, ARefusedLoadSaysWhyAndKeepsThePage)
{
    openNotices(25);
    // refuseNext makes only the next enumresource call fail with the given code. The window then
    // shows that refusal's message under the 提示 caption.
    refuseNext(*standIn, "enumresource", -911);
    window->NextPageClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("帐号不存在"));
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
    // A failed Next keeps PageNo at 1 and leaves the 12 rows of page 1 in place.
    EXPECT_EQ(window->PageNo, 1);
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 12);
}

TEST_F(ResourceListTest, AnOrdinaryMemberMayShareFilesButNotPublishNoticesOrManage)
{
    // One notice and one share under g-industry, so either kind lists exactly one row.
    reseed([](Json::Value &s) {
        s["resources"].append(resource("r-n", "g-industry", false, kResourceNotice, "通知"));
        s["resources"].append(resource("r-s", "g-industry", false, kResourceShare, "文件"));
    });
    // level is passed to group(). create and manage are the expected visibility of Label6 and
    // Label7, and entries is the visible pop-up items in menu order.
    struct Case {
        int level;
        int kind;
        bool create, manage;
        QStringList entries;
    };
    const QStringList all{QStringLiteral("查看详细信息"), QStringLiteral("查看阅读情况"),
                          QStringLiteral("编辑公告接收者"), QStringLiteral("删除")};
    const QStringList allShare{QStringLiteral("查看详细信息"), QStringLiteral("查看阅读情况"),
                               QStringLiteral("删除")};
    // Level 0 may create shares but not notices, and sees only the details entry. Level 10 manages
    // both kinds, and the recipients entry appears only for notices.
    for (const Case &c : {Case{0, kResourceNotice, false, false, {QStringLiteral("查看详细信息")}},
                          Case{0, kResourceShare, true, false, {QStringLiteral("查看详细信息")}},
                          Case{10, kResourceNotice, true, true, all},
                          Case{10, kResourceShare, true, true, allShare}}) {
        // A copy of group(level) with its id changed to g-industry, so the window lists the two
        // resources seeded above.
        const tagEnumGroupParam g = [&] {
            tagEnumGroupParam x = group(c.level);
            x.groupid = QStringLiteral("g-industry");
            return x;
        }();
        open(tagResourceOwner::Of(g), c.kind);
        EXPECT_EQ(window->Label6->isVisible(), c.create) << c.level << "/" << c.kind;
        EXPECT_EQ(window->Label7->isVisible(), c.manage) << c.level << "/" << c.kind;
        // The load's manager flag is 1 exactly when Label7 shows, so the request follows the
        // member's level.
        EXPECT_EQ(bodiesOf("enumresource").back()["manager"].asInt(), c.manage ? 1 : 0);
        // ASSERT ends the case if the row is missing, because selectRow and popupEntries both need
        // a current row.
        ASSERT_EQ(window->ListView1->topLevelItemCount(), 1);
        selectRow(0);
        EXPECT_EQ(popupEntries(), c.entries) << c.level << "/" << c.kind;
        // The window and the recorded requests are cleared, so the next case's back() reads that
        // case's own load.
        window.reset();
        forgetRequests();
    }
}

TEST_F(ResourceListTest, TickedRowsAreDeletedAfterOneQuestionAndPageOneComesBack)
{
    // 14 notices give two pages. Page 2 holds notice 2 (id r-d2) and then notice 1.
    openNotices(14);
    window->NextPageClick();
    window->Label7Click();
    EXPECT_EQ(window->Label7->Caption(), QStringLiteral("取　消"));
    EXPECT_TRUE(window->Label8->isVisible());
    EXPECT_FALSE(window->Label8->isEnabled());

    // None ticked: nothing is sent.
    window->Label8Click();
    // With nothing ticked, only a hint is shown, with an empty caption.
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("请勾选要删除的公告"));
    EXPECT_EQ(ui.boxes.last().caption, QString());

    // ToggleRow flips one row's tick, and Label8's caption counts the ticked rows. Two ticks give
    // (2); unticking row 1 leaves row 0, notice r-d2, as the only tick.
    window->ToggleRow(window->ListView1->topLevelItem(0));
    window->ToggleRow(window->ListView1->topLevelItem(1));
    EXPECT_TRUE(window->Label8->isEnabled());
    EXPECT_EQ(window->Label8->Caption(), QStringLiteral("删除 (2)"));
    window->ToggleRow(window->ListView1->topLevelItem(1));
    EXPECT_EQ(window->Label8->Caption(), QStringLiteral("删除 (1)"));

    // Cancel sends nothing; OK deletes the last row of page 2 and shows page 1.
    forgetRequests();
    // ui.boxes.answer scripts the reply to the confirmation question. Cancel must leave
    // deldepartresource unsent.
    ui.boxes.answer(ui::MsgAnswer::Cancel);
    window->Label8Click();
    EXPECT_TRUE(bodiesOf("deldepartresource").empty());
    ui.boxes.answer(ui::MsgAnswer::Ok);
    window->Label8Click();
    // OK sends a single request carrying the ticked id. The window then reloads page 1 of the 13
    // notices left, which is still two pages.
    ASSERT_EQ(bodiesOf("deldepartresource").size(), 1u);
    EXPECT_EQ(compactJson(bodiesOf("deldepartresource")[0]), R"({"datumids":["r-d2"]})");
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("删除成功"));
    EXPECT_EQ(window->PageNo, 1);
    EXPECT_EQ(window->PageCount, 2);
    // The reload resets Label8 to its plain caption and disables it again, while the selection
    // mode stays on.
    EXPECT_EQ(window->Label8->Caption(), QStringLiteral("删　除"));
    EXPECT_FALSE(window->Label8->isEnabled());
    EXPECT_TRUE(window->SelectionMode()) << "the mode outlives the reload";

    // "全选" ticks every row; a refusal is told under its own caption.
    window->Label5Click();
    EXPECT_EQ(window->Label8->Caption(), QStringLiteral("删除 (12)"));
    // A refused delete shows the refusal's message under the 删除失败 caption, not 删除成功.
    refuseNext(*standIn, "deldepartresource", -911);
    ui.boxes.answer(ui::MsgAnswer::Ok);
    window->Label8Click();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("帐号不存在"));
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("删除失败"));

    window->Label7Click();
    EXPECT_FALSE(window->Label8->isVisible());
    EXPECT_EQ(window->Label7->Caption(), QStringLiteral("删　除"));
}

TEST_F(ResourceListTest, DeletingTheSelectedGroupNoticeAsksAndReloads)
{
    // The default group lists a single notice; the ASSERT confirms it before the delete.
    open(tagResourceOwner::Of(group()), kResourceNotice);
    ASSERT_EQ(titles(), QStringList{QStringLiteral("欢迎加入")});
    selectRow(0);
    ui.boxes.answer(ui::MsgAnswer::Ok);
    // DeleteSelected acts on the current row, not on ticks. For a group owner it sends
    // delgroupresource instead of the department method.
    window->DeleteSelected();
    EXPECT_EQ(compactJson(bodiesOf("delgroupresource").at(0)), R"({"datumids":["r-welcome"]})");
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("删除成功"));
    // The only notice is gone, so the reloaded list is empty.
    EXPECT_TRUE(titles().isEmpty());
}

// --- one resource ----------------------------------------------------------------------------

TEST_F(ResourceListTest, TheDetailShowsTitleTextAndAttachments)
{
    reseed([](Json::Value &s) {
        // A share with one attachment, whose entry carries a resid and a filename.
        Json::Value r = resource("r-f", "d-rd", true, kResourceShare, "资料");
        Json::Value file;
        file["resid"] = "f-1";
        file["filename"] = "a.txt";
        r["attachfiles"].append(file);
        s["resources"].append(r);
    });
    open(tagResourceOwner::Of(dept), kResourceShare);
    selectRow(0);
    QStringList attachments;
    // whenModal arms a callback for when the detail dialog runs modally. The callback reads the
    // fields and rejects the dialog, so ShowDetail returns.
    whenModal<TfrmResourceDetail>([&](TfrmResourceDetail *d) {
        EXPECT_EQ(d->Edit1->text(), QStringLiteral("资料"));
        EXPECT_EQ(d->Memo1->toPlainText(), QStringLiteral("正文 资料"));
        for (int i = 0; i < d->ListView1->topLevelItemCount(); ++i)
            attachments << d->ListView1->topLevelItem(i)->text(0);
        d->reject();
    });
    // ShowDetail first sends getresourceinfo with the selected row's id and from 3, as the
    // expected body below shows, then opens the dialog.
    window->ShowDetail();
    EXPECT_EQ(attachments, QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(compactJson(bodiesOf("getresourceinfo").at(0)), R"({"datumid":"r-f","from":3})");

    // When the info call is refused, the message is shown instead of the dialog.
    refuseNext(*standIn, "getresourceinfo", -911);
    window->ShowDetail();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("帐号不存在"));
}

TEST_F(ResourceListTest, TheReadListSplitsReadersFromTheOthers)
{
    reseed([](Json::Value &s) {
        Json::Value r = resource("r-g", "g-partners", false, kResourceNotice, "开会");
        // Builds one rights entry. Keys 101 and 102 hold the name and company that the read list
        // shows.
        const auto right = [](const char *id, const char *name, const char *company) {
            Json::Value x;
            x["id"] = id;
            x["sub"] = "g-partners";
            x["level"] = 0;
            x["101"] = name;
            x["102"] = company;
            return x;
        };
        r["rights"].append(right("c-wang", "王五", "甲贸易公司"));
        r["rights"].append(right("m-2", "Bob", ""));
        r["rights"].append(right("m-1", "alice", ""));
        // Only c-wang is in read, so he goes to the read list and the other two to the unread one.
        r["read"].append("c-wang");
        // The resources array is replaced, so r-g is the only row and row 0 is that notice.
        s["resources"] = Json::Value(Json::arrayValue);
        s["resources"].append(r);
    });
    open(tagResourceOwner::Of(group()), kResourceNotice);
    selectRow(0);
    QStringList unread, read;
    whenModal<TfrmDatumView>([&](TfrmDatumView *d) {
        // The short wait gives the dialog time to fill both lists before they are read.
        QTest::qWait(50);
        for (int i = 0; i < d->lvUnView->topLevelItemCount(); ++i)
            unread << d->lvUnView->topLevelItem(i)->text(0);
        for (int i = 0; i < d->lvAlreadyView->topLevelItemCount(); ++i)
            read << d->lvAlreadyView->topLevelItem(i)->text(0);
        d->reject();
    });
    window->ShowReadList();
    // The unread rows are ordered ignoring case: alice before Bob. A read row joins name and
    // company with " - ".
    EXPECT_EQ(unread, (QStringList{QStringLiteral("alice"), QStringLiteral("Bob")}));
    EXPECT_EQ(read, QStringList{QStringLiteral("王五 - 甲贸易公司")});
    // The views are asked for with pageno 0 and countperpage 0, alongside flag 259 and the
    // notice's group.
    EXPECT_EQ(compactJson(bodiesOf("enumgroupdatumview").at(0)),
              R"({"countperpage":0,"datumid":"r-g","flag":259,"groupid":"g-partners","pageno":0})");

    // Nobody listed: two empty lists.
    TfrmDatumView empty(nullptr, nullptr);
    empty.LoadViews();
    EXPECT_EQ(empty.lvUnView->topLevelItemCount() + empty.lvAlreadyView->topLevelItemCount(), 0);
}

TEST_F(ResourceListTest, TheRecipientsDialogGetsTheNoticesRightsAndAppliesTheChange)
{
    reseed([](Json::Value &s) {
        Json::Value r = resource("r-g", "g-partners", false, kResourceNotice, "开会");
        Json::Value right;
        right["id"] = "c-wang";
        right["sub"] = "g-partners";
        right["level"] = 0;
        // A single right, c-wang under g-partners at level 0, makes him a current recipient of the
        // notice.
        r["rights"].append(right);
        s["resources"] = Json::Value(Json::arrayValue);
        s["resources"].append(r);
    });
    open(tagResourceOwner::Of(group()), kResourceNotice);
    selectRow(0);
    whenModal<TfrmResAuthView>([&](TfrmResAuthView *d) {
        // waitUntil polls until the candidates arrive. An ASSERT inside this lambda only returns
        // from the lambda, not from the test.
        ASSERT_TRUE(waitUntil([d] { return d->lvUnAuthUser->topLevelItemCount() > 0; }));
        EXPECT_EQ(d->DatumId, QStringLiteral("r-g"));
        // The current holder, 王五, is listed in lvUnAuthUser.
        EXPECT_EQ(d->lvUnAuthUser->topLevelItem(0)->text(0), QStringLiteral("王五"));
        // Ticking every row of lvUnAuthUser and moving them to lvAuthUser takes 王五 off the
        // recipients, so OK sends unauthgroupdatum for him.
        d->ToggleAll(d->lvUnAuthUser);
        d->MoveTicked(d->lvUnAuthUser, d->lvAuthUser);
        d->btnOkClick();
    });
    window->EditRecipients();
    // Before showing the candidates, the dialog fetched the notice's rights with
    // enumgroupdatumright, with pageno and countperpage both 0.
    EXPECT_EQ(compactJson(bodiesOf("enumgroupdatumright").at(0)),
              R"({"countperpage":0,"datumid":"r-g","groupid":"g-partners","pageno":0})");
    EXPECT_EQ(
        compactJson(bodiesOf("unauthgroupdatum").at(0)),
        R"({"datumid":"r-g","groupid":"g-partners","ids":[{"id":"c-wang","subgroupid":"g-partners"}]})");
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("操作成功"));
}

} // namespace
