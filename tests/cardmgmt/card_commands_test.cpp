// The card page's card commands against the seeded organisation: what each sends, what the
// user is shown, and what the tree, the list and the local library hold afterwards.
#include "card/uCardFile.h"
#include "card_page_fixture.h"
#include "core/uMethodBase.h"
#include "core/udm_com.h"
#include "shell/uShellLook.h"

#include <QTest>

#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Helpers that select nodes by name and check the latest message box. Each test calls open()
// itself, so local cards added with addLocalCard before it are in the library when the page first
// loads.
class CardCommandsTest : public CardPageTest
{
  public:
    // The department's node, selected (which loads it).
    TCardTreeNode *department(const QString &name)
    {
        // Looks the department up among the root's children; selecting it is what loads its cards
        // into the tree as children.
        TCardTreeNode *d = child(page->RootNode(), name);
        select(d);
        return d;
    }
    // A card node of the selected department, selected.
    TCardTreeNode *card(TCardTreeNode *dept, const QString &name)
    {
        // Call this only after department() has selected dept, because a department's card nodes
        // exist only once the department has been loaded.
        TCardTreeNode *c = child(dept, name);
        select(c);
        return c;
    }
    // Checks only the newest box. An ASSERT inside a void helper returns from the helper, not from
    // the test, so the EXPECTs below are skipped but the calling test goes on. Comparing
    // std::string values makes gtest print both texts on a mismatch.
    void expectBox(const QString &text, const QString &caption, ui::MsgIcon icon)
    {
        ASSERT_FALSE(ui.boxes.shown.empty());
        EXPECT_EQ(ui.boxes.last().text.toStdString(), text.toStdString());
        EXPECT_EQ(ui.boxes.last().caption.toStdString(), caption.toStdString());
        EXPECT_EQ(ui.boxes.last().icon, icon);
    }
    // Builds a JSON array in the order given, so it compares equal to a request field such as
    // "cardids" only when the ids match one for one.
    static Json::Value ids(std::initializer_list<const char *> list)
    {
        Json::Value a(Json::arrayValue);
        for (const char *id : list)
            a.append(id);
        return a;
    }
};

TEST_F(CardCommandsTest, UploadingACardGivesItTheServersIdAndLeavesTheLibrary)
{
    setWorkflow(0);
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *node = card(department(QStringLiteral("研发部")), QStringLiteral("赵敏"));
    // Clears the requests made while opening and selecting, so methodsSent() lists only what the
    // upload itself sends.
    forgetRequests();
    // Queues the answer to the confirmation box; the result box comes after it, which is why
    // front() and last() are checked separately.
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_uploadCardClick();

    EXPECT_EQ(ui.boxes.shown.front().text.toStdString(), "您确定要上载名片[ 赵敏 ]吗？");
    expectBox(QStringLiteral("上载成功"), QStringLiteral("成功"), ui::MsgIcon::Information);
    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"uploadcard_g", "checkcard_g"}));
    const Json::Value body = bodiesOf("uploadcard_g")[0];
    EXPECT_EQ(body["departid"].asString(), "d-rd");
    EXPECT_EQ(body["sort"].asInt(), 0);
    EXPECT_NE(body["carddata"].asString().find("赵敏"), std::string::npos);
    // The node's card id changes from the local id to the id from the upload. The check below is
    // made with that new id, and the local row is removed.
    EXPECT_NE(node->Card()->cardid, local);
    EXPECT_EQ(node->Card()->status, CardStatusAwaitingDistribution);
    EXPECT_EQ(bodiesOf("checkcard_g")[0]["cardid"].asString(), node->Card()->cardid.toStdString());
    EXPECT_TRUE(GetLocalCardData(local).isEmpty());
    EXPECT_EQ(row(0).at(3).toStdString(), "待分发");
}

TEST_F(CardCommandsTest, OnlyACardWaitingForUploadIsUploaded)
{
    setWorkflow(0);
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *node = card(department(QStringLiteral("研发部")), QStringLiteral("张三"));
    forgetRequests();
    // The status is set directly on the node's card without a reload. Each case must be refused
    // before any request is made, as the empty methodsSent() check below requires.
    const std::pair<int, const char *> cases[] = {
        {CardStatusReviewFailed, "审核未通过，不可上载！"},
        {CardStatusAwaitingReview, "未审核，请先审核！"},
        {0, "已上载，无需重复上载！"},
        {CardStatusAwaitingDistribution, "已上载，无需重复上载！"}};
    for (const auto &[status, text] : cases) {
        node->Card()->status = status;
        page->menu_e_uploadCardClick();
        expectBox(QString::fromUtf8(text), QStringLiteral("提示"), ui::MsgIcon::Warning);
    }
    EXPECT_TRUE(methodsSent().empty());
}

TEST_F(CardCommandsTest, AFailedUploadIsReportedAndTheCardStaysLocal)
{
    setWorkflow(0);
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *node = card(department(QStringLiteral("研发部")), QStringLiteral("赵敏"));
    // Makes the next uploadcard_g call fail, so nothing on the node or in the library may change.
    organisation->failNext("uploadcard_g", 1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_uploadCardClick();
    expectBox(QStringLiteral("上载失败"), QStringLiteral("失败"), ui::MsgIcon::Warning);
    EXPECT_EQ(node->Card()->cardid, local);
    EXPECT_EQ(node->Card()->status, CardStatusAwaitingUpload);
    EXPECT_FALSE(GetLocalCardData(local).isEmpty());

    // Uploaded, but the check after it failed: reported, and the row follows the card to the
    // service rather than pointing at the local row that is gone.
    organisation->failNext("checkcard_g", 1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_uploadCardClick();
    expectBox(QStringLiteral("上载失败"), QStringLiteral("失败"), ui::MsgIcon::Warning);
    // The upload went through, so the node takes the new id and status even though the check after
    // it failed.
    EXPECT_NE(node->Card()->cardid, local);
    EXPECT_EQ(node->Card()->status, CardStatusAwaitingDistribution);
    EXPECT_TRUE(GetLocalCardData(local).isEmpty());
}

TEST_F(CardCommandsTest, UploadingADepartmentTellsHowManyCardsWentAndHowManyFailed)
{
    setWorkflow(0);
    // Three local cards. 赵敏 waits for upload in d-rd. 周芷若 waits for review and is not counted as
    // sent or failed. 小昭 sits in the sub-department d-rd-web.
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    addLocalCard(QStringLiteral("周芷若"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    const QString web =
        addLocalCard(QStringLiteral("小昭"), CardStatusAwaitingUpload, QStringLiteral("d-rd-web"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = department(QStringLiteral("研发部"));
    // The sub-department's card goes first and is refused once.
    organisation->failNext("uploadcard_g", 1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    ui.boxes.answer(ui::MsgAnswer::Yes); // sub-departments too
    page->menu_e_uploadCardMultClick();

    EXPECT_EQ(ui.boxes.shown[0].text.toStdString(), "您确定要上载[ 研发部 ]下待上载的名片吗？");
    EXPECT_EQ(ui.boxes.shown[1].text.toStdString(), "是否同时上载子部门下待上载的名片？");
    // The counts work out as 小昭 refused once, which is 1 failed, and 赵敏 uploaded, which is 1
    // succeeded. The 周芷若 card is left out of both.
    expectBox(QStringLiteral("上载完成：成功 1 张，失败 1 张。"), QStringLiteral("提示"),
              ui::MsgIcon::Warning);
    EXPECT_FALSE(GetLocalCardData(web).isEmpty()) << "a refused card stays local";
    // The department was reloaded: the uploaded card now comes from the service (sent with
    // sort 0, it starts the renumbered list).
    EXPECT_EQ(children(rd), (QStringList{QStringLiteral("网页组"), QStringLiteral("赵敏"),
                                         QStringLiteral("张三"), QStringLiteral("周芷若")}));
    // child(0) is the sub-department 网页组, so child(1) is the uploaded 赵敏. It was sent with sort 0
    // and now holds sort 1 at the head of the renumbered cards.
    EXPECT_EQ(AsCardNode(rd->child(1))->Card()->sort, 1);
}

// Spies on what the list shows while a message box is up.
class SpyBoxes : public ScriptedMessageBoxes
{
  public:
    // Runs before the scripted answer is taken, so the callback sees the page as it is while the
    // box is up.
    std::function<void(const ui::MessageBoxRequest &)> onShow;
    ui::MsgAnswer show(const ui::MessageBoxRequest &r) override
    {
        if (onShow)
            onShow(r);
        // Delegates, so shown, last() and the queued answers still work as in
        // ScriptedMessageBoxes.
        return ScriptedMessageBoxes::show(r);
    }
};

TEST_F(CardCommandsTest, DistributingARejectedCardInTheSimplifiedFlowUploadsItFirst)
{
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusReviewFailed, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = department(QStringLiteral("研发部"));
    card(rd, QStringLiteral("赵敏"));
    forgetRequests();
    SpyBoxes boxes;
    // setMessageBoxes returns the service in use. It is restored right after the command, before
    // any assertion can end the test early.
    ui::MessageBoxService *previous = ui::setMessageBoxes(&boxes);
    QString shownWhileTold;
    boxes.onShow = [&](const ui::MessageBoxRequest &r) {
        // Records the status column at the moment the success box shows. At that point the row
        // still reads as being distributed, because the reload that replaces it has not run yet.
        if (r.text == QStringLiteral("操作成功"))
            shownWhileTold = rows()->Text(0, TCardListModel::ColStatus);
    };
    boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_sendcardClick();
    ui::setMessageBoxes(previous);

    EXPECT_EQ(boxes.shown[0].text.toStdString(), "您确定要分发名片[ 赵敏 ]吗？");
    EXPECT_EQ(boxes.last().text.toStdString(), "操作成功");
    EXPECT_EQ(boxes.last().caption.toStdString(), "");
    EXPECT_EQ(shownWhileTold.toStdString(), "正在分发");
    const std::vector<std::string> sent = methodsSent();
    // Only the first four requests are compared; anything sent after the reload is ignored.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4),
              (std::vector<std::string>{"uploadcard_g", "checkcard_g", "assigncard",
                                        "enumchargedepart_c"}))
        << "uploaded, distributed, then the department reloaded";
    // The id that is distributed is the one returned by the upload, not the local id.
    EXPECT_EQ(bodiesOf("assigncard")[0]["cardid"], bodiesOf("checkcard_g")[0]["cardid"]);
    EXPECT_TRUE(GetLocalCardData(local).isEmpty());
    // The reload replaced the row with the service's card.
    EXPECT_EQ(page->SelectedNode(), rd);
    EXPECT_EQ(column(TCardListModel::ColStatus),
              (QStringList{QStringLiteral("已分发"), QStringLiteral("已分发")}));
}

TEST_F(CardCommandsTest, DistributionIsRefusedByStatusBeforeAnythingIsSent)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *node = card(department(QStringLiteral("研发部")), QStringLiteral("张三"));
    forgetRequests();
    struct Case {
        bool simplified;
        int status;
        const char *text;
    };
    // Statuses 0 and 21 are tried in both flows; the others only with SimplifiedFlow false. The
    // refusal text depends on the pair of values, and each case reuses the same node.
    const Case cases[] = {
        {true, 0, "已分发，不可重复分发！"},      {true, 21, "已撤销，不可分发！"},
        {false, 0, "已分发，不可重复分发！"},     {false, 3, "未审核，请先审核名片！"},
        {false, 4, "未上载，请先上载到服务器！"}, {false, 11, "审核未通过，不可分发！"},
        {false, 21, "已撤销，不可分发！"},        {false, 2, "只能分发未分发的名片！"},
        {false, 10, "只能分发未分发的名片！"},
    };
    for (const Case &c : cases) {
        page->SimplifiedFlow = c.simplified;
        node->Card()->status = c.status;
        page->menu_e_sendcardClick();
        expectBox(QString::fromUtf8(c.text), QStringLiteral("提示"), ui::MsgIcon::Warning);
    }
    EXPECT_TRUE(methodsSent().empty());
}

TEST_F(CardCommandsTest, AFailedDistributionIsReported)
{
    setWorkflow(0);
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *node = card(department(QStringLiteral("市场部")), QStringLiteral("李四"));
    organisation->failNext("assigncard", 1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_sendcardClick();
    // This failure box has an empty caption, unlike the upload and delete failures.
    expectBox(QStringLiteral("操作失败!"), QString(), ui::MsgIcon::Warning);
    // The card keeps its status and stays selected after the failed distribution.
    EXPECT_EQ(node->Card()->status, CardStatusAwaitingDistribution);
    EXPECT_EQ(page->SelectedNode(), node);
}

TEST_F(CardCommandsTest, DistributingADepartment)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Only sub-departments, and not chosen: nothing to distribute, nothing sent.
    forgetRequests();
    // The first answer confirms the organisation root and the second, No, declines its
    // sub-departments. The root itself holds no cards, so nothing is sent.
    ui.boxes.answer(ui::MsgAnswer::Yes);
    ui.boxes.answer(ui::MsgAnswer::No);
    page->menu_e_assignCardsClick();
    EXPECT_EQ(ui.boxes.shown[0].text.toStdString(), "您确定要分发[ 示例科技有限公司 ]下的名片吗？");
    EXPECT_EQ(ui.boxes.shown[0].caption.toStdString(), "");
    EXPECT_EQ(ui.boxes.shown[1].text.toStdString(), "是否分发子部门下的名片？");
    expectBox(QStringLiteral("没有可分发的名片"), QString(), ui::MsgIcon::None);
    EXPECT_TRUE(methodsSent().empty());

    // With the sub-departments: the local cards are uploaded first in the simplified flow.
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-sales"));
    ui.boxes.answer(ui::MsgAnswer::Yes);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_assignCardsClick();
    expectBox(QStringLiteral("批量分发操作执行成功"), QStringLiteral("成功"),
              ui::MsgIcon::Information);
    const Json::Value body = bodiesOf("assigncards")[0];
    EXPECT_EQ(body["departid"].asString(), "org-demo");
    // Sent with flag 1 here, after Yes to the sub-departments question.
    EXPECT_EQ(body["flag"].asInt(), 1);
    EXPECT_EQ(bodiesOf("uploadcard_g").size(), 1u);
    // Selecting 市场部 again reloads it, so the statuses below come from the service after the batch
    // distribution.
    department(QStringLiteral("市场部"));
    EXPECT_EQ(column(TCardListModel::ColStatus),
              (QStringList{QStringLiteral("已分发"), QStringLiteral("已分发")}));

    // A department with no sub-department and no card: nothing to ask.
    select(child(department(QStringLiteral("研发部")), QStringLiteral("网页组")));
    ui.boxes.shown.clear();
    page->menu_e_assignCardsClick();
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    expectBox(QStringLiteral("没有可分发的名片"), QString(), ui::MsgIcon::None);
}

TEST_F(CardCommandsTest, WithdrawingADistribution)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *sales = department(QStringLiteral("市场部"));
    card(sales, QStringLiteral("李四"));
    forgetRequests();
    // 李四 is not distributed, so the command is refused without a confirmation and without a
    // request.
    page->menu_e_cacelAssignCardsClick();
    expectBox(QStringLiteral("未分发，无需撤销"), QStringLiteral("提示"), ui::MsgIcon::Warning);
    EXPECT_TRUE(methodsSent().empty());

    TCardTreeNode *zhang = card(department(QStringLiteral("研发部")), QStringLiteral("张三"));
    forgetRequests();
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_cacelAssignCardsClick();
    // shown[1], because shown[0] is still the refusal above; the boxes were not cleared in
    // between.
    EXPECT_EQ(ui.boxes.shown[1].text.toStdString(), "您确定要撤销分发名片[ 张三 ]吗？");
    expectBox(QStringLiteral("撤销成功"), QStringLiteral("成功"), ui::MsgIcon::Information);
    EXPECT_EQ(bodiesOf("cancelassigncards")[0]["cardids"], ids({"c-zhang"}));
    // After withdrawal the card holds status 21, which the list shows in its status column.
    EXPECT_EQ(zhang->Card()->status, 21);
    EXPECT_EQ(row(0).at(3).toStdString(), "已撤销");
}

TEST_F(CardCommandsTest, DeletingACard)
{
    const QString local =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = department(QStringLiteral("研发部"));
    card(rd, QStringLiteral("赵敏"));
    forgetRequests();
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_delcardClick();
    // The delete confirmation carries a warning icon. For a local card no request follows, and the
    // node leaves the tree.
    EXPECT_EQ(ui.boxes.shown[0].text.toStdString(), "您确定要删除名片[ 赵敏 ]吗？");
    EXPECT_EQ(ui.boxes.shown[0].icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(methodsSent().empty()) << "a local card is deleted from the library only";
    EXPECT_TRUE(GetLocalCardData(local).isEmpty());
    EXPECT_EQ(children(rd), (QStringList{QStringLiteral("网页组"), QStringLiteral("张三")}));

    // A refused server deletion keeps the node.
    TCardTreeNode *zhang = card(rd, QStringLiteral("张三"));
    // With the server deletion refused, 张三 stays in the tree and stays selected.
    organisation->failNext("deletecards_g", 1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_delcardClick();
    expectBox(QStringLiteral("删除失败"), QStringLiteral("失败"), ui::MsgIcon::Warning);
    EXPECT_EQ(page->SelectedNode(), zhang);

    // The retry succeeds and sends 张三's server id in cardids.
    forgetRequests();
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_delcardClick();
    EXPECT_EQ(bodiesOf("deletecards_g")[0]["cardids"], ids({"c-zhang"}));
    EXPECT_EQ(children(rd), QStringList{QStringLiteral("网页组")});
}

TEST_F(CardCommandsTest, DeletingCheckedCardsDeletesLocalOnesLocallyAndSendsTheRest)
{
    const QString a =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    const QString b =
        addLocalCard(QStringLiteral("小昭"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = department(QStringLiteral("研发部"));
    // With no row checked, the command only warns.
    page->tbtn_e_delcardClick();
    expectBox(QStringLiteral("请勾选要删除的名片"), QStringLiteral("提示"), ui::MsgIcon::Warning);

    // Checks every row, local ones included. One deletecards_g carries only the server card, while
    // both local cards are removed from the library alone.
    page->CheckAllRows(true);
    forgetRequests();
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->tbtn_e_delcardClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "您确定要删除吗？");
    EXPECT_EQ(bodiesOf("deletecards_g").size(), 1u);
    EXPECT_EQ(bodiesOf("deletecards_g")[0]["cardids"], ids({"c-zhang"}));
    EXPECT_TRUE(GetLocalCardData(a).isEmpty());
    EXPECT_TRUE(GetLocalCardData(b).isEmpty());
    EXPECT_EQ(children(rd), QStringList{QStringLiteral("网页组")});
    EXPECT_EQ(rows()->Count(), 0);
}

TEST_F(CardCommandsTest, ARefusedDeletionOfCheckedCardsIsReported)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = department(QStringLiteral("研发部"));
    // Selecting a card first tests that the failed batch deletion goes back to the department
    // node, not to the card.
    card(rd, QStringLiteral("张三")); // from a card node the department is shown again
    page->CheckAllRows(true);
    // The third argument gives the failure result code; here it is -5 rather than the -5001 used
    // for session checks.
    organisation->failNext("deletecards_g", 1, -5);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->tbtn_e_delcardClick();
    expectBox(QStringLiteral("删除名片失败"), QStringLiteral("提示"), ui::MsgIcon::Warning);
    // LastResultCode is back to 0, which shows that the reload ran after the failure was reported.
    EXPECT_EQ(LastResultCode, 0) << "the reload after it ran";
    EXPECT_EQ(page->SelectedNode(), rd);
    EXPECT_EQ(column(TCardListModel::ColName), QStringList{QStringLiteral("张三")});
}

TEST_F(CardCommandsTest, SavingACardFile)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *node = card(department(QStringLiteral("研发部")), QStringLiteral("张三"));
    const QString path = env().documents() + QStringLiteral("/张三.QUC");
    ui.files.choosePath(path);
    page->popmnu_savequcClick();
    ASSERT_EQ(ui.files.shown.size(), 1u);
    EXPECT_EQ(ui.files.shown[0].kind, ui::FileDialogRequest::Save);
    // The filter uses the "name|pattern" form the file dialog service takes, and the default
    // suffix has no dot.
    EXPECT_EQ(ui.files.shown[0].filter.toStdString(), "QUC|*.QUC");
    EXPECT_EQ(ui.files.shown[0].defaultSuffix.toStdString(), "QUC");
    EXPECT_TRUE(ui.boxes.shown.empty()) << "no message on success";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file starts with the "QUC1.0" header, and ReadCardFile recovers exactly the node's
    // card data.
    EXPECT_TRUE(file.peek(6) == "QUC1.0");
    QByteArray text;
    ASSERT_EQ(ReadCardFile(file, text), 0);
    EXPECT_EQ(QString::fromUtf8(text), node->Card()->data);
    file.close();

    // An existing file is replaced only when the user says so.
    forgetRequests();
    // Keeps the first file's bytes so a refused overwrite can be shown to leave them unchanged.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Changes the node's data, so an overwrite would have produced different bytes.
    node->Card()->data = cardXml(QStringLiteral("张三改"));
    ui.files.choosePath(path);
    // Cancel answers the OkCancel overwrite question; the file must stay byte for byte as before.
    ui.boxes.answer(ui::MsgAnswer::Cancel);
    page->popmnu_savequcClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "文件已经存在！是否覆盖？");
    EXPECT_EQ(ui.boxes.last().buttons, ui::MsgButtons::OkCancel);
    EXPECT_TRUE(methodsSent().empty()) << "the card's data was kept";
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
}

TEST_F(CardCommandsTest, ACardFileThatCannotBeWrittenOrFetchedIsReported)
{
    ASSERT_NO_FATAL_FAILURE(open());
    card(department(QStringLiteral("研发部")), QStringLiteral("张三"));
    // The card data is fetched before any file dialog, so a failed downcard_g ends the save with
    // no dialog shown.
    organisation->failNext("downcard_g", 1);
    page->popmnu_savequcClick();
    expectBox(QStringLiteral("获取名片数据失败"), QStringLiteral("失败"), ui::MsgIcon::Warning);
    EXPECT_TRUE(ui.files.shown.empty());

    // The chosen path lies in a folder that does not exist, so writing fails and is reported.
    ui.files.choosePath(env().documents() + QStringLiteral("/no/such/folder/a.QUC"));
    page->popmnu_savequcClick();
    expectBox(QStringLiteral("保存文件失败"), QStringLiteral("失败"), ui::MsgIcon::Warning);
}

// Every command that meets an invalid session (-5001 as well as -903) after its own message
// lets the user sign in again and renews the exhibition login.
struct SessionCase {
    const char *name;
    // The failure is injected on the first call to this method made while run executes.
    const char *failing; // the method that answers -5001
    std::function<void(CardCommandsTest &)> run;
};

// Each SessionCase runs FollowsTheFailure once on a freshly opened page.
class CommandSessionCheck : public CardCommandsTest,
                            public ::testing::WithParamInterface<SessionCase>
{
};

TEST_P(CommandSessionCheck, FollowsTheFailure)
{
    ASSERT_NO_FATAL_FAILURE(open());
    bool signedIn = false;
    // signInWhenAsked sets signedIn when the page asks the user to sign in again.
    signInWhenAsked(signedIn);
    organisation->failNext(GetParam().failing, 1, -5001);
    GetParam().run(*this);
    EXPECT_TRUE(signedIn);
    // Exactly one exhibition login renewal request must follow the failure.
    EXPECT_EQ(
        standIn->requests(quillet::standin::Service::Exhibition, "/zhanhui/manage/loginvalidate")
            .size(),
        1u);
}

const SessionCase kSessionCases[] = {
    {"Distributing", "assigncard",
     [](CardCommandsTest &t) {
         t.card(t.department(QStringLiteral("市场部")), QStringLiteral("李四"));
         t.ui.boxes.answer(ui::MsgAnswer::Yes);
         t.page->menu_e_sendcardClick();
     }},
    {"UploadingADepartment", "uploadcard_g",
     [](CardCommandsTest &t) {
         t.addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
         t.department(QStringLiteral("研发部"));
         t.ui.boxes.answer(ui::MsgAnswer::Yes);
         // No to the sub-departments question, so only d-rd's card is uploaded and meets the
         // failing uploadcard_g.
         t.ui.boxes.answer(ui::MsgAnswer::No);
         t.page->menu_e_uploadCardMultClick();
     }},
    {"DeletingADepartment", "deletedepart",
     [](CardCommandsTest &t) {
         t.department(QStringLiteral("研发部"));
         t.ui.boxes.answer(ui::MsgAnswer::Yes);
         t.page->menu_e_deldeptClick();
     }},
    {"Ordering", "sortchargedepart_c",
     [](CardCommandsTest &t) {
         // 研发部's node is looked up before 市场部 is selected. Its row centre is the drop point, and
         // the ordering request that the drop makes is the one set to fail.
         TCardTreeNode *rd = t.child(t.page->RootNode(), QStringLiteral("研发部"));
         t.department(QStringLiteral("市场部"));
         t.page->TreeView1DragDrop(t.page->TreeView1,
                                   t.page->TreeView1->visualItemRect(rd).center());
     }},
};

// The test names come from each case's name field, for example FollowsTheFailure/Distributing.
INSTANTIATE_TEST_SUITE_P(Commands, CommandSessionCheck, ::testing::ValuesIn(kSessionCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

} // namespace
