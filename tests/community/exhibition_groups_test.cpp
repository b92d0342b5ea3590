// The groups of an exhibition: the tree of linked groups (audience groups left out), members
// with their contacts, cards and organisation details, removing a member, the QR code's text,
// creating a group of one of the four kinds and unlinking a group.
#include "card/ufmViewCard.h"
#include "common/Screenshots.h"
#include "community/ufmExhibitions.h"
#include "community/ufmGroup.h"
#include "community/ufmJoinExhibition.h"
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmExhbCreategroup.h"
#include "community/ufrmExhbGroup.h"
#include "community/ufrmExhbInputGrName.h"
#include "community/ufrmExhbShowinfo.h"
#include "community/ufrmExhbUpdateExhibit.h"
#include "community/ufrmGroup2DQRCode.h"
#include "community/ufrmGroupResource.h"
#include "community/ufrmgroupnoContsNotify.h"
#include "core/Ubase64.h"
#include "exhibition_test_support.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Builds one entry for the seed's "exhibitiongroups" list that ties a group id to the exhibition
// "e-expo", the one open() loads, with the kind stored as "grouptype".
Json::Value link(const char *group, int kind)
{
    Json::Value l;
    l["exhibitid"] = "e-expo";
    l["groupid"] = group;
    l["grouptype"] = kind;
    return l;
}

// Fixture for TfrmExhbGroup. It builds on ExhibitionTest's reseed, request counters, message-box
// recorder and modal hooks, and keeps one dialog alive through all of a test's steps.
class ExhibitionGroupsTest : public ExhibitionTest
{
  public:
    void TearDown() override
    {
        // The dialog is destroyed first, while the base fixture's state is still in place.
        dialog.reset();
        ExhibitionTest::TearDown();
    }

    // The dialog over the seed as changed, once its tree is loaded. The seed links, besides the
    // exhibitor group "合作伙伴群", an audience group and, with `committee`, the contactless
    // "行业交流群" as the organising committee's group.
    void open(bool committee = false, const std::function<void(Json::Value &)> &change = {})
    {
        // Every test gets a kind-19 link to g-open. That kind's default name ends in 观众群 (see
        // TheKindsGiveTheirDefaultNames), and the tree is expected to leave it out. Kind 11 adds
        // the second, contactless group.
        reseed([&](Json::Value &s) {
            s["exhibitiongroups"].append(link("g-open", 19));
            if (committee)
                s["exhibitiongroups"].append(link("g-industry", 11));
            // Adds two contacts of organisation org-jia to the first seeded group, with field
            // "101" holding the shown name. The tests later expect them listed as 钱七 before 赵六,
            // the reverse of the order appended here.
            Json::Value contact;
            contact["cardid"] = "c-jia-1";
            contact["companyid"] = "org-jia";
            contact["101"] = "赵六";
            s["groups"][0]["contacts"].append(contact);
            // The copy keeps companyid "org-jia", so only the card id and the name differ between
            // the two contacts.
            Json::Value second = contact;
            second["cardid"] = "c-jia-2";
            second["101"] = "钱七";
            s["groups"][0]["contacts"].append(second);
            // The caller's change runs last, so it can override or add to anything set above.
            if (change)
                change(s);
        });
        // The dialog receives record by address, so record must outlive it. Members are destroyed
        // in reverse declaration order, and dialog is declared after record.
        record.exhibitid = QStringLiteral("e-expo");
        record.name = QStringLiteral("示例博览会");
        dialog = std::make_unique<TfrmExhbGroup>(nullptr, &record);
        dialog->show();
        // Exactly one listzhanhuigroup request must go out, and then the dialog must be enabled
        // again; the tests take that as the tree being loaded. An ASSERT here only leaves open(),
        // so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(waitUntil([this] { return exhibitionSent("listzhanhuigroup") == 1; }));
        ASSERT_TRUE(waitUntil([this] { return dialog->isEnabled(); }));
    }

    // Lists the names of the root's direct children in tree order; the root's own text is not
    // included.
    QStringList groups() const
    {
        QStringList names;
        for (int i = 0; i < dialog->RootNode->childCount(); ++i)
            names << dialog->RootNode->child(i)->text(0);
        return names;
    }
    void selectGroup(const QString &name)
    {
        // Every child whose text matches becomes current in turn, so with duplicate names the last
        // one wins. The assertion then checks that the selection really landed on the name.
        for (int i = 0; i < dialog->RootNode->childCount(); ++i)
            if (dialog->RootNode->child(i)->text(0) == name)
                dialog->TreeView1->setCurrentItem(dialog->RootNode->child(i));
        ASSERT_EQ(dialog->TreeView1->currentItem()->text(0), name);
    }
    // Only top-level rows are read. The expected lists in the tests show an organisation's
    // contacts appearing as top-level rows right after it.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < dialog->Members->ListView1->topLevelItemCount(); ++i)
            texts << dialog->Members->ListView1->topLevelItem(i)->text(0);
        return texts;
    }
    void click(const QString &caption)
    {
        // indexOf gives -1 when no row has the caption, and the ASSERT_GE then reports the missing
        // caption.
        const int r = static_cast<int>(rows().indexOf(caption));
        ASSERT_GE(r, 0) << caption.toStdString();
        QTreeWidgetItem *item = dialog->Members->ListView1->topLevelItem(r);
        // A real mouse click at the centre of the row's rectangle goes through the list's own
        // click handling, not through setCurrentItem. The wait then holds until the member view
        // has no work pending and the dialog is enabled again.
        QTest::mouseClick(dialog->Members->ListView1->viewport(), Qt::LeftButton, {},
                          dialog->Members->ListView1->visualItemRect(item).center());
        ASSERT_TRUE(
            waitUntil([this] { return !dialog->Members->workPending() && dialog->isEnabled(); }));
    }

    tagExhibitinfoParam record;
    std::unique_ptr<TfrmExhbGroup> dialog;
};

// With the committee group seeded, the tree shows the exhibitor group and the committee group but
// not g-open. The root starts current, so the QR command is disabled and hidden in the popup while
// group creation stays available.
TEST_F(ExhibitionGroupsTest, TheTreeListsTheLinkedGroupsButTheAudiences)
{
    ASSERT_NO_FATAL_FAILURE(open(true));
    EXPECT_EQ(dialog->TitleLabel->text(), "会展群 - [示例博览会]");
    EXPECT_EQ(dialog->RootNode->text(0), "示例博览会");
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("合作伙伴群"), QStringLiteral("行业交流群")}));
    EXPECT_EQ(dialog->TreeView1->currentItem(), dialog->RootNode);
    EXPECT_EQ(dialog->Members->ListView1->headerItem()->text(0), "群成员");
    EXPECT_FALSE(dialog->tbtnqrcode->isEnabled());
    EXPECT_TRUE(dialog->ToolButton3->isEnabled());
    dialog->PopupMenu1Popup();
    EXPECT_FALSE(dialog->popmnu_qrcode->isVisible());
    EXPECT_TRUE(dialog->popmnucreateexhbgroup->isVisible());

    // The contactless group is named in a notice that does not block the dialog.
    ASSERT_EQ(dialog->NoContactGroups.size(), 1u);
    EXPECT_EQ(dialog->NoContactGroups[0].groupname, "行业交流群");
    EXPECT_TRUE(waitUntil([this] {
        auto *notice = dialog->findChild<TfrmgroupnoContsNotify *>();
        return notice && notice->isVisible();
    }));
}

// Clicks repeat on purpose. Each kind of fetch must be sent once, however often the same row is
// opened again.
TEST_F(ExhibitionGroupsTest, MembersContactsAndCardsAreFetchedOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    selectGroup(QStringLiteral("合作伙伴群"));
    EXPECT_TRUE(dialog->tbtnqrcode->isEnabled());
    // The header gains the group name and the member count, here 2: the organisation row and 王五.
    EXPECT_EQ(dialog->Members->ListView1->headerItem()->text(0), "群成员 - [合作伙伴群] (2)");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("甲贸易公司"), QStringLiteral("王五")}));

    // An organisation unfolds into its contacts in reverse order, and folds back.
    click(QStringLiteral("甲贸易公司"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("甲贸易公司"), QStringLiteral("钱七"),
                                   QStringLiteral("赵六"), QStringLiteral("王五")}));
    EXPECT_TRUE(dialog->Members->Panelcompany->isVisible());
    EXPECT_EQ(dialog->Members->RichEdit1->toPlainText(),
              "单位名称：甲贸易公司\n单位联系人：王五\n单位联系电话：010-88888888");
    // A second click on an unfolded organisation removes its contact rows again, leaving the two
    // members.
    click(QStringLiteral("甲贸易公司"));
    EXPECT_EQ(rows().size(), 2);
    // The contacts and the company details were fetched on the first unfold only, not on this
    // second click.
    EXPECT_EQ(sent("enumgroupcontact"), 1u);
    EXPECT_EQ(sent("getcompanybaseinfo"), 1u);

    // Clicking a person swaps the organisation panel for the card panel.
    click(QStringLiteral("王五"));
    EXPECT_FALSE(dialog->Members->Panelcompany->isVisible());
    EXPECT_TRUE(dialog->Members->PanelCardgr->isVisible());
    // Visiting the organisation and then 王五 again must reuse the card fetched by the first click
    // on 王五.
    click(QStringLiteral("甲贸易公司"));
    click(QStringLiteral("王五"));
    EXPECT_EQ(sent("downcard"), 1u);

    // Another group and back: the members are kept.
    dialog->TreeView1->setCurrentItem(dialog->RootNode);
    selectGroup(QStringLiteral("合作伙伴群"));
    EXPECT_EQ(sent("enumgroupmember"), 1u);
}

// The seed adds the own organisation (id org-demo, type 1, memlevel 10) to the group's members. It
// is listed last with the suffix 管理员.
TEST_F(ExhibitionGroupsTest, AMemberIsRemovedButNeverTheOrganisationItself)
{
    ASSERT_NO_FATAL_FAILURE(open(false, [](Json::Value &s) {
        Json::Value self;
        self["id"] = "org-demo";
        self["101"] = "示例科技有限公司";
        self["type"] = 1;
        self["memlevel"] = 10;
        s["groups"][0]["members"].append(self);
    }));
    selectGroup(QStringLiteral("合作伙伴群"));
    ASSERT_EQ(rows().last(), "示例科技有限公司[管理员]");

    // Row 2 is the own organisation, after 甲贸易公司 and 王五. Removing it is refused with a message and
    // sends no outgroup request.
    dialog->Members->ListView1->setCurrentItem(dialog->Members->ListView1->topLevelItem(2));
    dialog->PopupMenu2Popup();
    EXPECT_TRUE(dialog->popmnu_groutmember->isVisible());
    dialog->popmnu_groutmember->trigger();
    EXPECT_EQ(ui.boxes.last().text, "不可踢出自己");
    EXPECT_EQ(sent("outgroup"), 0u);

    // Row 1 is 王五. The Yes answer is queued before the trigger, so the confirmation box accepts at
    // once.
    dialog->Members->ListView1->setCurrentItem(dialog->Members->ListView1->topLevelItem(1));
    ui.boxes.answer(ui::MsgAnswer::Yes);
    dialog->popmnu_groutmember->trigger();
    // Two boxes follow the trigger: the second-last is the question, and the last is the success
    // report.
    EXPECT_EQ(ui.boxes.shown.at(ui.boxes.shown.size() - 2).text,
              "您确定的要将[ 王五 ]踢出该群吗？");
    const Json::Value body = bodiesOf("outgroup").at(0);
    EXPECT_EQ(body["groupid"].asString(), "g-partners");
    EXPECT_EQ(body["generalid"].asString(), "c-wang");
    EXPECT_EQ(ui.boxes.last().text, "踢出成功！");
    // After a removal the members are requested again, which is the second enumgroupmember
    // request, and 王五 is gone.
    EXPECT_EQ(sent("enumgroupmember"), 2u) << "the members are listed anew";
    EXPECT_FALSE(rows().contains(QStringLiteral("王五")));
}

// The kick entry stays hidden for a contact row: row 1 after unfolding 甲贸易公司 is a contact. It is
// also hidden in the committee group, which is joined but not administered.
TEST_F(ExhibitionGroupsTest, TheKickEntryIsOfferedToAdministratorsForMembersOnly)
{
    ASSERT_NO_FATAL_FAILURE(open(true));
    selectGroup(QStringLiteral("合作伙伴群"));
    click(QStringLiteral("甲贸易公司"));
    dialog->Members->ListView1->setCurrentItem(
        dialog->Members->ListView1->topLevelItem(1)); // a contact
    dialog->PopupMenu2Popup();
    EXPECT_FALSE(dialog->popmnu_groutmember->isVisible());
    selectGroup(QStringLiteral("行业交流群")); // joined, not administered
    dialog->Members->ListView1->setCurrentItem(dialog->Members->ListView1->topLevelItem(0));
    dialog->PopupMenu2Popup();
    EXPECT_FALSE(dialog->popmnu_groutmember->isVisible());
}

TEST_F(ExhibitionGroupsTest, TheQrCodeCarriesTheEncodedGroupName)
{
    ASSERT_NO_FATAL_FAILURE(open());
    selectGroup(QStringLiteral("合作伙伴群"));
    QByteArray text;
    // The hook is set up before the trigger that opens the dialog. It copies the text and closes
    // the dialog with reject.
    whenModal<TfrmGroup2DQRCode>([&](TfrmGroup2DQRCode *d) {
        text = d->Text;
        d->reject();
    });
    dialog->tbtnqrcode->trigger();
    // "合作伙伴群" in code page 936.
    EXPECT_TRUE(text.endsWith("/qr.htm?action=3&groupid=g-partners&cardremark="
                              "%ba%cf%d7%f7%bb%ef%b0%e9%c8%ba"))
        << text.toStdString();
}

// Opening the notices window must list its first page with the selected group's id and resource
// type 1.
TEST_F(ExhibitionGroupsTest, TheGroupsNoticesOpenInTheNoticesWindow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    selectGroup(QStringLiteral("合作伙伴群"));
    bool shown = false;
    whenModal<TfrmGroupResource>([&](TfrmGroupResource *w) {
        shown = true;
        // The window lists its first page once it is on screen.
        EXPECT_TRUE(waitUntil([&] { return !bodiesOf("enumresource").empty(); }));
        w->reject();
    });
    dialog->tbngrresources->trigger();
    EXPECT_TRUE(shown);
    const auto bodies = bodiesOf("enumresource");
    ASSERT_FALSE(bodies.empty());
    EXPECT_EQ(bodies[0]["groupid"].asString(), "g-partners");
    EXPECT_EQ(bodies[0]["restype"].asInt(), 1);
}

// The hooks are nested in the order the windows appear: chooser, then name prompt, then contact
// picker. Button2 picks kind 12, and the prompt's default is the exhibition name followed by that
// kind's default suffix.
TEST_F(ExhibitionGroupsTest, AGroupOfAChosenKindIsCreatedAndLinked)
{
    ASSERT_NO_FATAL_FAILURE(open());
    whenModal<TfrmExhbCreateGr>([](TfrmExhbCreateGr *chooser) {
        whenModal<TfrmExhbInputName>([](TfrmExhbInputName *prompt) {
            EXPECT_EQ(prompt->Edit1->text(), "示例博览会参展商群");
            prompt->Edit1->setText(QStringLiteral("展商二群"));
            whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) {
                // The picker fills its list after it appears, so the test waits for a row before
                // selecting the first one and accepting.
                ASSERT_TRUE(
                    waitUntil([picker] { return picker->ListView1->topLevelItemCount() > 0; }));
                picker->ListView1->topLevelItem(0)->setSelected(true);
                picker->accept();
            });
            prompt->Button1->click();
        });
        chooser->Button2->click();
    });
    dialog->ToolButton3->trigger();
    // The create body carries the typed name, kind 12 and four flags set to 1. The link request
    // repeats kind 12, one addgroupcontact adds the picked contact, and the new group joins the
    // tree.
    const Json::Value created = bodiesOf("creategroup").at(0);
    EXPECT_EQ(created["groupname"].asString(), "展商二群");
    EXPECT_EQ(created["grouptype"].asInt(), 12);
    EXPECT_EQ(created["memvisual"].asInt(), 1);
    EXPECT_EQ(created["addmode"].asInt(), 1);
    EXPECT_EQ(created["cansearch"].asInt(), 1);
    EXPECT_EQ(created["autoex"].asInt(), 1);
    EXPECT_EQ(exhibitionBodies("addzhanhuigroup").at(0)["grouptype"].asInt(), 12);
    EXPECT_EQ(sent("addgroupcontact"), 1u);
    EXPECT_EQ(ui.boxes.last().text, "操作完成");
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("合作伙伴群"), QStringLiteral("展商二群")}));
}

TEST_F(ExhibitionGroupsTest, TheKindsGiveTheirDefaultNames)
{
    // Each default name is the given prefix followed by a fixed suffix per kind; for example,
    // prefix 会 with kind 12 gives 会参展商群.
    const struct {
        int kind;
        const char *name;
    } kinds[] = {{11, "会组委会群"},
                 {12, "会参展商群"},
                 {13, "会论坛群"},
                 {14, "会会议群"},
                 {19, "会观众群"}};
    for (const auto &k : kinds)
        EXPECT_EQ(ExhibitionGroupDefaultName(QStringLiteral("会"), k.kind),
                  QString::fromUtf8(k.name));
    // The chooser starts with GroupKind 0. Button3 sets 13 and accepts the dialog.
    TfrmExhbCreateGr chooser(nullptr);
    EXPECT_EQ(chooser.GroupKind, 0);
    chooser.Button3->click();
    EXPECT_EQ(chooser.GroupKind, 13);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

TEST_F(ExhibitionGroupsTest, UnlinkingAskesRemovesTheLinkAndReportsARefusal)
{
    ASSERT_NO_FATAL_FAILURE(open(true));
    selectGroup(QStringLiteral("行业交流群"));
    // Only the first unlink gets the queued -1 reply. That attempt reports a failure caption and
    // leaves both groups in the tree, and the second attempt succeeds.
    answerExhibition("deletezhanhuigroup", -1);
    ui.boxes.answer(ui::MsgAnswer::Yes);
    dialog->tbtndeleteexhbgroup->trigger();
    EXPECT_EQ(ui.boxes.last().caption, "解除关联失败");
    EXPECT_EQ(groups().size(), 2);

    ui.boxes.answer(ui::MsgAnswer::Yes);
    dialog->tbtndeleteexhbgroup->trigger();
    EXPECT_EQ(ui.boxes.shown.at(ui.boxes.shown.size() - 2).text,
              "您确定要解除与群[ 行业交流群 ]的关联吗？");
    // The last deletezhanhuigroup body names the exhibition and the selected group.
    const Json::Value body = exhibitionBodies("deletezhanhuigroup").back();
    EXPECT_EQ(body["exhibitid"].asString(), "e-expo");
    EXPECT_EQ(body["groupid"].asString(), "g-industry");
    EXPECT_EQ(ui.boxes.last().text, "解除关联成功");
    EXPECT_EQ(groups(), QStringList{QStringLiteral("合作伙伴群")});
}

} // namespace

namespace
{

// Saves pictures of the exhibition windows for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/community_tests
//     --gtest_filter='*Picture*'
TEST_F(ExhibitionGroupsTest, PicturesForALookByEye)
{
    // The test is skipped unless screenshots are configured; screenshotFolder() gives the target
    // directory.
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = screenshotFolder();
    // The seeded exhibition gets a base64-encoded PNG logo, so the captured windows show a
    // picture.
    const QString logo = QString::fromLatin1(Base64Encode(pictureBytes("PNG", Qt::darkCyan)));
    ASSERT_NO_FATAL_FAILURE(
        open(true, [&](Json::Value &s) { s["exhibitions"][0]["logo"] = logo.toStdString(); }));
    selectGroup(QStringLiteral("合作伙伴群"));
    // One capture shows the card panel for 王五, and the next shows the organisation panel for
    // 甲贸易公司.
    click(QStringLiteral("王五"));
    ASSERT_TRUE(waitUntilShown(dialog.get()));
    EXPECT_TRUE(dialog->grab().save(folder + "/exhbgroup.png"));
    click(QStringLiteral("甲贸易公司"));
    ASSERT_TRUE(waitUntilShown(dialog.get()));
    EXPECT_TRUE(dialog->grab().save(folder + "/exhbgroup_org.png"));
    // The group dialog is released before the other windows are built.
    dialog.reset();

    TfmExhibitions page(nullptr);
    page.resize(943, 581);
    page.show();
    // RootNode is checked to be non-null before child(0) is used.
    ASSERT_TRUE(waitUntil([&] { return exhibitionSent("listexhibitinfo") == 1 && page.RootNode; }));
    page.TreeView1->setCurrentItem(page.RootNode->child(0));
    ASSERT_TRUE(waitUntilShown(&page));
    EXPECT_TRUE(page.grab().save(folder + "/exhibitions.png"));

    TfmJoinExhibition search(nullptr);
    search.resize(758, 504);
    search.show();
    // This start date lets the search find the seeded exhibition, as
    // ASearchSendsTheCriteriaAfterRenewingTheLogin shows.
    search.edtstartdate->setDate(QDate(2025, 12, 1));
    search.Button1Click();
    ASSERT_TRUE(waitUntilShown(&search));
    EXPECT_TRUE(search.grab().save(folder + "/joinexhibition.png"));

    // The update and details windows are built from the record of the exhibition selected in the
    // page above.
    TfrmUpdateExhb update(nullptr, page.SelectedExhibition()->Record());
    update.show();
    ASSERT_TRUE(waitUntilShown(&update));
    EXPECT_TRUE(update.grab().save(folder + "/updateexhb.png"));

    TfrmExhbShowinfo details(nullptr, *page.SelectedExhibition()->Record());
    details.show();
    ASSERT_TRUE(waitUntilShown(&details));
    EXPECT_TRUE(details.grab().save(folder + "/showinfo.png"));

    // Chooser and prompt are shown without exec, so both stay open together for the capture.
    TfrmExhbCreateGr chooser(nullptr);
    chooser.show();
    TfrmExhbInputName prompt(nullptr, QStringLiteral("示例博览会参展商群"));
    prompt.show();
    ASSERT_TRUE(waitUntilShown(&chooser));
    ASSERT_TRUE(waitUntilShown(&prompt));
    EXPECT_TRUE(chooser.grab().save(folder + "/creategr.png"));
    EXPECT_TRUE(prompt.grab().save(folder + "/inputname.png"));
}

} // namespace
