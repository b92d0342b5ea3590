// The card page's department and organisation commands with their dialogs, against the seeded
// organisation.
#include "card_page_fixture.h"
#include "cardmgmt/ufrmCompany.h"
#include "cardmgmt/ufrmNewDept.h"
#include "core/Uutil.h"
#include "core/udm_com.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Adds the helpers used by the department and organisation commands on top of the card-page
// fixture.
class DeptCommandsTest : public CardPageTest
{
  public:
    // Answers the next department dialog with a name and a description.
    static void submitDepartment(const QString &name, const QString &desc)
    {
        // The handler runs later, when the page opens TfrmNewDept modally, so name and desc are
        // captured by value.
        whenModal<TfrmNewDept>([name, desc](TfrmNewDept *d) {
            d->Edit_deptName->setText(name);
            d->Memo_deptDesc->setPlainText(desc);
            QTest::mouseClick(d->Button_save, Qt::LeftButton);
        });
    }
    // Gives the childs of the request-th sortchargedepart_c body as "id=sort" strings. If fewer
    // requests were sent it returns an empty list, so a comparison fails with a readable
    // difference instead of going out of range.
    QStringList sortLines(size_t request = 0)
    {
        QStringList lines;
        const std::vector<Json::Value> bodies = bodiesOf("sortchargedepart_c");
        if (request >= bodies.size())
            return lines;
        for (const Json::Value &c : bodies[request]["childs"])
            lines << QString::fromStdString(c["childdepartid"].asString()) + u'=' +
                         QString::number(c["sort"].asInt());
        return lines;
    }
};

// The new sort is the last sibling department's sort plus 100 (here 100 gives 200), or 101 when
// there is none. The new department goes after the departments and before the cards.
TEST_F(DeptCommandsTest, ANewDepartmentFollowsTheLastDepartmentAndPrecedesTheCards)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    // Clearing the requests after the selection's load makes index 0 in bodiesOf belong to this
    // command.
    forgetRequests();
    submitDepartment(QStringLiteral("测试组"), QStringLiteral("做测试"));
    page->menu_e_addsubdeptClick();

    const Json::Value added = bodiesOf("newdepart").at(0);
    EXPECT_EQ(added["chargeid"].asString(), "d-rd");
    EXPECT_EQ(added["departname"].asString(), "测试组");
    const std::string newId = bodiesOf("updatedepartdesc").at(0)["departid"].asString();
    EXPECT_EQ(bodiesOf("updatedepartdesc")[0]["desc"].asString(), "做测试");
    // 网页组 has sort 100.
    EXPECT_EQ(sortLines(), QStringList{QString::fromStdString(newId) + QStringLiteral("=200")});
    EXPECT_EQ(bodiesOf("sortchargedepart_c")[0]["departid"].asString(), "d-rd");
    EXPECT_EQ(children(rd), (QStringList{QStringLiteral("网页组"), QStringLiteral("测试组"),
                                         QStringLiteral("张三")}));
    TCardTreeNode *node = AsCardNode(rd->child(1));
    EXPECT_EQ(node->ImageIndex(), nkDepartment);
    EXPECT_EQ(node->Department()->sort, 200);
    EXPECT_EQ(page->SelectedNode(), node);
    // Selected, it was loaded: empty, so the hint offers to add a card.
    EXPECT_TRUE(page->Panel15->isVisible());
    // The local library also records the new department, last among d-rd's children.
    EXPECT_EQ(ListChildDepartments(QStringLiteral("d-rd"))->last().toStdString(), newId);

    // Under a department without departments the first one gets 101.
    forgetRequests();
    submitDepartment(QStringLiteral("小组"), QString());
    page->menu_e_addsubdeptClick();
    EXPECT_TRUE(bodiesOf("updatedepartdesc").empty()) << "no description, no second call";
    ASSERT_EQ(node->childCount(), 1);
    EXPECT_EQ(AsCardNode(node->child(0))->Department()->sort, 101);
    EXPECT_EQ(sortLines().value(0).section(u'=', 1).toStdString(), "101");
}

// 应用组 (sort 301) exists only on the service, so its sort is known only after d-rd loads. Getting
// 401 (301 + 100) rather than 200 shows the load came before the sort was chosen.
TEST_F(DeptCommandsTest, ANotYetLoadedNodeIsLoadedBeforeItsNewDepartmentIsPlaced)
{
    reseed([](Json::Value &doc) {
        Json::Value d;
        d["departid"] = "d-rd-app";
        d["departname"] = "应用组";
        d["chargeid"] = "d-rd";
        d["sort"] = 301;
        doc["departments"].append(d);
    });
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    // Made current without the selection's load, as when a command reaches a fresh node.
    {
        // Blocking the tree's signals keeps the current-item change from loading the node.
        const QSignalBlocker block(page->TreeView1);
        page->TreeView1->setCurrentItem(rd);
    }
    ASSERT_FALSE(rd->Department()->loaded);
    submitDepartment(QStringLiteral("测试组"), QString());
    page->menu_e_addsubdeptClick();
    EXPECT_EQ(sortLines().value(0).section(u'=', 1).toStdString(), "401");
    EXPECT_EQ(children(rd), (QStringList{QStringLiteral("网页组"), QStringLiteral("应用组"),
                                         QStringLiteral("测试组"), QStringLiteral("张三")}));
}

// When newdepart fails, the tree, the local list and the sort request all stay untouched.
TEST_F(DeptCommandsTest, ADepartmentTheServiceRefusesIsNotAdded)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *root = page->RootNode();
    organisation->failNext("newdepart", 1);
    submitDepartment(QStringLiteral("测试组"), QString());
    page->menu_e_addsubdeptClick();
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "添加部门失败");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "添加部门失败");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("研发部"), QStringLiteral("市场部")}));
    EXPECT_EQ(ListChildDepartments(QStringLiteral("org-demo"))->size(), 2);
    EXPECT_TRUE(bodiesOf("sortchargedepart_c").empty());
}

// Edit keeps the name disabled and fills the description fetched by getdepartdesc. Saving it
// unchanged still sends updatedepartdesc.
TEST_F(DeptCommandsTest, EditingADepartmentShowsAndSendsItsDescription)
{
    ASSERT_NO_FATAL_FAILURE(open());
    select(child(page->RootNode(), QStringLiteral("研发部")));
    forgetRequests();
    QString shownName, shownDesc;
    bool nameEnabled = true;
    whenModal<TfrmNewDept>([&](TfrmNewDept *d) {
        shownName = d->Edit_deptName->text();
        nameEnabled = d->Edit_deptName->isEnabled();
        shownDesc = d->Memo_deptDesc->toPlainText();
        QTest::mouseClick(d->Button_save, Qt::LeftButton); // unchanged
    });
    page->menu_e_editdeptClick();
    EXPECT_EQ(shownName.toStdString(), "研发部");
    EXPECT_FALSE(nameEnabled);
    EXPECT_EQ(shownDesc.toStdString(), "产品研发");
    EXPECT_EQ(methodsSent(), (std::vector<std::string>{"getdepartdesc", "updatedepartdesc"}));
    EXPECT_EQ(bodiesOf("updatedepartdesc")[0]["desc"].asString(), "产品研发");
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "部门信息修改成功");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "成功");

    // The failed update reports failure with a warning icon, while the success case above showed
    // its own message.
    organisation->failNext("updatedepartdesc", 1);
    whenModal<TfrmNewDept>(
        [](TfrmNewDept *d) { QTest::mouseClick(d->Button_save, Qt::LeftButton); });
    page->menu_e_editdeptClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "部门信息修改失败");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "失败");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
}

// One local card sits in d-rd and one in its child d-rd-web. After the deletion both must land
// under the organisation, the parent of d-rd.
TEST_F(DeptCommandsTest, DeletingADepartmentMovesTheLocalCardsOfItsWholeSubtreeToTheParent)
{
    const QString own =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    const QString deeper =
        addLocalCard(QStringLiteral("小昭"), CardStatusAwaitingUpload, QStringLiteral("d-rd-web"));
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *root = page->RootNode();
    TCardTreeNode *rd = child(root, QStringLiteral("研发部"));
    select(rd); // mirrors 网页组 under 研发部 in the local library
    forgetRequests();
    // The scripted box answers Yes to the confirmation, which is the first box shown.
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_deldeptClick();

    EXPECT_EQ(ui.boxes.shown[0].text.toStdString(),
              "您将要删除【研发部】，\n其所有子部门将直接删除，所有名片将被移到其上级主管部门，\n"
              "是否删除？");
    EXPECT_EQ(ui.boxes.shown[0].icon, ui::MsgIcon::Warning);
    EXPECT_EQ(ui.boxes.shown[0].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(bodiesOf("deletedepart").at(0)["departid"].asString(), "d-rd");
    // The organisation is selected and shows its departments and both local cards.
    EXPECT_EQ(page->SelectedNode(), root);
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("市场部"), QStringLiteral("赵敏"),
                                           QStringLiteral("小昭")}));
    // The card list of the newly selected organisation shows both moved cards.
    EXPECT_EQ(column(TCardListModel::ColName),
              (QStringList{QStringLiteral("赵敏"), QStringLiteral("小昭")}));
    EXPECT_FALSE(ListChildDepartments(QStringLiteral("d-rd")).has_value());
    EXPECT_EQ(ListChildDepartments(QStringLiteral("org-demo")),
              QStringList{QStringLiteral("d-sales")});
    (void)own;
    (void)deeper;
}

// Two refusals, neither changing the library or the selection: deleting the organisation itself,
// and a deletion the service fails.
TEST_F(DeptCommandsTest, ARefusedDeletionChangesNothing)
{
    const QString own =
        addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    page->menu_e_deldeptClick(); // the organisation has no parent to take its cards
    EXPECT_TRUE(ui.boxes.shown.empty());

    // With a department selected and deletedepart failing, the page shows its message and keeps rd
    // selected. The card stays in d-rd and d-rd's child list remains.
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    organisation->failNext("deletedepart", 1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_deldeptClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "删除失败");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "提示");
    EXPECT_EQ(page->SelectedNode(), rd);
    ASSERT_TRUE(ListLocalCards(QStringLiteral("d-rd")).has_value());
    EXPECT_EQ(ListLocalCards(QStringLiteral("d-rd"))->size(), 1u);
    EXPECT_TRUE(ListChildDepartments(QStringLiteral("d-rd")).has_value());
    (void)own;
}

// The trigger aborts every update of tblcardlib, so the card cannot be moved even though the
// service deletion succeeds.
TEST_F(DeptCommandsTest, ALocalCardThatCannotMoveKeepsItsDepartmentInTheLibrary)
{
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    select(child(page->RootNode(), QStringLiteral("研发部")));
    library->ADOConnection1.execute(
        QStringLiteral("create trigger stuck before update on tblcardlib "
                       "begin select raise(abort, 'stuck'); end"));
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_e_deldeptClick();
    ASSERT_EQ(bodiesOf("deletedepart").size(), 1u);
    // Dropping the department's rows would leave the card in no department anyone can open.
    EXPECT_EQ(ListLocalCards(QStringLiteral("d-rd"))->size(), 1u);
    EXPECT_EQ(ListChildDepartments(QStringLiteral("org-demo")),
              (QStringList{QStringLiteral("d-rd"), QStringLiteral("d-sales")}));
}

// The dialog is filled from the seeded profile. Only the introduction is changed before it is
// submitted.
TEST_F(DeptCommandsTest, TheProfileIsShownAndSavedWithoutQualiAndLevel)
{
    ASSERT_NO_FATAL_FAILURE(open());
    forgetRequests();
    QStringList shown;
    whenModal<TfrmCompany>([&](TfrmCompany *d) {
        shown << d->Edit_legalname->text() << d->Edit_reglocation->text()
              << d->Edit_regmoney->text() << d->ComboBox_corpchar->currentText()
              << d->ComboBox_trade->currentText() << d->Memo_range->toPlainText()
              << d->Memo_infomation->toPlainText()
              << d->DateTimePicker_regdate->date().toString(Qt::ISODate);
        d->Memo_infomation->setPlainText(QStringLiteral("新的简介"));
        QTest::mouseClick(d->Button_submit, Qt::LeftButton);
    });
    page->menu_editCominfoClick();
    EXPECT_EQ(shown, (QStringList{"王五", "北京", "500", "有限责任公司", "信息技术", "软件开发",
                                  "一家示例公司。", "2010-01-01"}));
    // 1262304000000 is 2010-01-01 00:00 UTC in milliseconds, the same value the picker showed as
    // 2010-01-01. quali and levelgov go out empty, and companyid travels only with getcompanyinfo.
    const Json::Value saved = bodiesOf("addcompanyprofile").at(0);
    EXPECT_EQ(saved["regdate"].asInt64(), 1262304000000) << "the date goes back as it came";
    EXPECT_EQ(saved["legalname"].asString(), "王五");
    EXPECT_EQ(saved["quali"].asString(), "");
    EXPECT_EQ(saved["levelgov"].asString(), "");
    EXPECT_FALSE(saved.isMember("companyid"));
    EXPECT_EQ(bodiesOf("addcompanyexp").at(0)["content"].asString(), "新的简介");
    EXPECT_EQ(bodiesOf("getcompanyinfo").at(0)["companyid"].asString(), "org-demo");
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "修改成功");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "成功");

    organisation->failNext("addcompanyprofile", 1);
    whenModal<TfrmCompany>(
        [](TfrmCompany *d) { QTest::mouseClick(d->Button_submit, Qt::LeftButton); });
    page->menu_editCominfoClick();
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "修改失败");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "失败");
    // The introduction is sent only after an accepted profile, so a failed addcompanyprofile
    // leaves one addcompanyexp request from the first round.
    EXPECT_EQ(bodiesOf("addcompanyexp").size(), 1u) << "no introduction after a refused profile";
}

// Without a name the dialog stays open and unsubmitted. The name is limited to 30 characters, and
// DeptDesc cuts a 250-character description to 200. A one-character name is enough to submit and
// close.
TEST_F(DeptCommandsTest, TheDepartmentDialogNeedsAName)
{
    TfrmNewDept dialog(nullptr);
    dialog.show();
    QTest::mouseClick(dialog.Button_save, Qt::LeftButton);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "请输入部门名称");
    EXPECT_EQ(ui.boxes.last().caption.toStdString(), "提示");
    EXPECT_FALSE(dialog.Submitted);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Edit_deptName->maxLength(), 30);
    dialog.Memo_deptDesc->setPlainText(QString(250, u'字'));
    EXPECT_EQ(dialog.DeptDesc().size(), 200);
    dialog.Edit_deptName->setText(QStringLiteral("部"));
    QTest::mouseClick(dialog.Button_save, Qt::LeftButton);
    EXPECT_TRUE(dialog.Submitted);
    EXPECT_FALSE(dialog.isVisible());
}

// The defaults are the first entries of the 11 company types and the 20 trades.
TEST_F(DeptCommandsTest, TheCompanyDialogNeedsOnlyALegalRepresentative)
{
    TfrmCompany dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.ComboBox_corpchar->currentText().toStdString(), "国有企业");
    EXPECT_EQ(dialog.ComboBox_corpchar->count(), 11);
    EXPECT_EQ(dialog.ComboBox_trade->currentText().toStdString(), "农、林、牧、渔业");
    EXPECT_EQ(dialog.ComboBox_trade->count(), 20);
    // Nothing before 1970-01-01; the time of day rides along unseen.
    dialog.SetRegDate(UnixMsToDateTime(-86400000LL * 400));
    EXPECT_EQ(dialog.DateTimePicker_regdate->date(), QDate(1970, 1, 1));
    dialog.SetRegDate(UnixMsToDateTime(1262349045000)); // 2010-01-01 12:30:45 UTC
    // The picker shows only the date, but RegDate gives back 12:30:45 as well, so the round trip
    // keeps every millisecond.
    EXPECT_EQ(DateTimeToUnixMs(dialog.RegDate()), 1262349045000);

    // The only required field is the legal representative: without it the dialog refuses with a
    // message, and with it the dialog submits.
    QTest::mouseClick(dialog.Button_submit, Qt::LeftButton);
    EXPECT_EQ(ui.boxes.last().text.toStdString(), "请输入法定代表人");
    EXPECT_FALSE(dialog.Submitted);
    dialog.Edit_legalname->setText(QStringLiteral("王五"));
    QTest::mouseClick(dialog.Button_submit, Qt::LeftButton);
    EXPECT_TRUE(dialog.Submitted);
}

} // namespace
