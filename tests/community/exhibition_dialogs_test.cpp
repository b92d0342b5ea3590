// The exhibition dialogs: the create and update form's checks and logo, and the details of a
// search result with its exhibitor groups, joining one and creating an audience group.
#include "common/FileHelpers.h"
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmExhbCreateExhibit.h"
#include "community/ufrmExhbInputGrName.h"
#include "community/ufrmExhbShowinfo.h"
#include "community/ufrmExhbUpdateExhibit.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/Ubase64.h"
#include "exhibition_test_support.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

using ExhibitionFormTest = ExhibitionTest;

// A PNG padded after its end to exactly `size` bytes.
QByteArray pngOfSize(qsizetype size)
{
    // Bytes after the image's end are zeros, so the file size can be set exactly: 40960 sits on
    // the size limit the refusal message names, and 40961 is one byte past it.
    QByteArray bytes = pictureBytes("PNG");
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

TEST_F(ExhibitionFormTest, ANameAndDatesInOrderAreNeededBeforeAnythingIsSent)
{
    // A dialog with no owner, shown so its own checks run as for a user; with no name typed,
    // Submit only warns.
    TfrmCreateExhb dialog(nullptr);
    dialog.show();
    dialog.Button1->click();
    // `ui.boxes` records the message boxes the program asked for, so their text and icon can be
    // read back.
    EXPECT_EQ(ui.boxes.last().text, "请输入名称");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);

    dialog.Sheet->edtname->setText(QStringLiteral("展"));
    dialog.Sheet->edtstartdate->setDate(QDate(2027, 5, 2));
    // The end date falls one day before the start date, the second check that must stop the
    // request.
    dialog.Sheet->edtenddate->setDate(QDate(2027, 5, 1));
    dialog.Button1->click();
    EXPECT_EQ(ui.boxes.last().text, "结束时间不能早于开始时间");
    EXPECT_EQ(exhibitionSent("addexhibitinfo"), 0u);
    EXPECT_FALSE(dialog.Created);

    // No date before 1970 can be picked.
    dialog.Sheet->edtstartdate->setDate(QDate(1969, 12, 31));
    // A date before 1970 is not kept; the editor holds 1970-01-01 instead.
    EXPECT_EQ(dialog.Sheet->edtstartdate->date(), QDate(1970, 1, 1));

    // A refusal keeps the dialog open with its input.
    dialog.Sheet->edtenddate->setDate(QDate(2027, 5, 1));
    // The next addexhibitinfo request is answered with the refusal code -1, so the send is counted
    // but nothing is created.
    answerExhibition("addexhibitinfo", -1);
    dialog.Button1->click();
    EXPECT_EQ(exhibitionSent("addexhibitinfo"), 1u);
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_FALSE(dialog.Created);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Sheet->edtname->text(), "展");
}

TEST_F(ExhibitionFormTest, ARefusedOrCancelledLogoKeepsTheOneHeld)
{
    // The offers run in order against one dialog: a logo exactly at the limit is taken, then one
    // byte too big, an unsupported TIFF header and a cancelled file dialog must each leave that
    // first logo held.
    const QString folder = env().temp();
    const QByteArray first = pngOfSize(40960);
    const struct {
        const char *file;
        QByteArray bytes;
        const char *message; // nullptr: accepted
    } offers[] = {
        {"limit.png", first, nullptr},
        {"big.png", pngOfSize(40961), "图片大小不能超过 40 K"},
        {"odd.tif", QByteArray("II*\0", 4) + QByteArray(60, '\0'), "不支持的图片格式"},
        {"", {}, nullptr}, // the file dialog cancelled
    };
    TfrmCreateExhb dialog(nullptr);
    dialog.Sheet->edtname->setText(QStringLiteral("展"));
    for (const auto &o : offers) {
        // Counted before each offer, so an accepted or cancelled offer is shown to raise no
        // message box.
        const size_t boxes = ui.boxes.shown.size();
        QString path;
        // The cancelled offer writes no file and leaves `path` empty.
        if (*o.file) {
            path = folder + u'/' + QString::fromLatin1(o.file);
            writeFile(path, o.bytes);
        }
        // The next file dialog the program opens returns this path.
        ui.files.choosePath(path);
        dialog.Sheet->Button_selectImg->click();
        if (o.message)
            EXPECT_EQ(ui.boxes.last().text, QString::fromUtf8(o.message)) << o.file;
        else
            EXPECT_EQ(ui.boxes.shown.size(), boxes) << o.file;
        // Asserted before being dereferenced on the next line; without a held logo, the loop
        // stops.
        ASSERT_TRUE(dialog.LogoStream) << o.file;
        EXPECT_EQ(*dialog.LogoStream, first) << o.file;
        EXPECT_FALSE(dialog.Sheet->Imagelogo->pixmap().isNull());
    }
    // The name set at the start and the default dates let the request go out; its logo is the
    // Base64 of the first offer's bytes.
    dialog.Button1->click();
    EXPECT_EQ(QString::fromStdString(exhibitionBodies("addexhibitinfo").at(0)["logo"].asString()),
              QString::fromLatin1(Base64Encode(first)));
}

TEST_F(ExhibitionFormTest, TheUpdateFormShowsTheRecordAndSendsItsLogoBack)
{
    // Times of 9:30 and 17:00 show whether the form keeps the time of day and sends the dates back
    // unchanged.
    tagExhibitinfoParam record;
    record.exhibitid = QStringLiteral("e-expo");
    record.name = QStringLiteral("示例博览会");
    record.startdate = ExhibitionUnixMs(QDateTime(QDate(2026, 1, 1), QTime(9, 30)));
    record.enddate = ExhibitionUnixMs(QDateTime(QDate(2026, 1, 4), QTime(17, 0)));
    record.zhgk = QStringLiteral("概况");
    {
        TfrmUpdateExhb dialog(nullptr, &record);
        EXPECT_EQ(dialog.Sheet->edtstartdate->time(), QTime(9, 30)) << "the time of day kept";
        EXPECT_EQ(dialog.Sheet->edtzhgk->toPlainText(), "概况");
        // A record without a logo leaves no logo held.
        EXPECT_FALSE(dialog.LogoStream);
        dialog.Button1->click();
        EXPECT_TRUE(dialog.Updated);
    }
    // The second form gets a BMP logo as Base64 on the record, which it decodes into its picture.
    record.logo = QString::fromLatin1(Base64Encode(pictureBytes("BMP")));
    {
        TfrmUpdateExhb dialog(nullptr, &record);
        EXPECT_FALSE(dialog.Sheet->Imagelogo->pixmap().isNull());
        dialog.Button1->click();
    }
    const auto bodies = exhibitionBodies("modifyexhibitinfo");
    // One modifyexhibitinfo body per Submit, in click order.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["logo"].asString(), "") << "a record without a logo sends none";
    EXPECT_EQ(bodies[0]["startdate"].asInt64(), record.startdate);
    EXPECT_EQ(bodies[0]["enddate"].asInt64(), record.enddate);
    // The logo goes back as the same Base64 text the record held.
    EXPECT_EQ(QString::fromStdString(bodies[1]["logo"].asString()), record.logo);
}

// --- the details of a search result -------------------------------------------------------------

class ShowinfoTest : public ExhibitionTest
{
  public:
    // `script` queues replies once the seed serves.
    void open(const std::function<void(Json::Value &)> &change = {},
              const std::function<void()> &script = {})
    {
        reseed([&](Json::Value &s) {
            if (change)
                change(s);
        });
        if (script)
            script();
        tagExhibitinfoParam found;
        found.exhibitid = QStringLiteral("e-expo");
        found.name = QStringLiteral("示例博览会");
        // The search result carries only an id and a name; the dialog fetches the rest once it is
        // shown.
        dialog = std::make_unique<TfrmExhbShowinfo>(nullptr, found);
        dialog->show();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base fixture tears down, while what it uses still
        // exists.
        dialog.reset();
        ExhibitionTest::TearDown();
    }
    std::unique_ptr<TfrmExhbShowinfo> dialog;
};

TEST_F(ShowinfoTest, TheDetailsAndOnlyTheExhibitorGroupsAreShown)
{
    // The seed gets a second group for this exhibition with grouptype 19, the type the
    // audience-group test below sends, and the list must still show only the exhibitor group.
    ASSERT_NO_FATAL_FAILURE(open([](Json::Value &s) {
        Json::Value audience;
        audience["exhibitid"] = "e-expo";
        audience["groupid"] = "g-open";
        audience["grouptype"] = 19;
        s["exhibitiongroups"].append(audience);
    }));
    EXPECT_EQ(dialog->TitleLabel->text(), "展会详情 - [示例博览会]");
    EXPECT_EQ(dialog->Panel2->edtaddress->text(), "会展路1号");
    // `Record` holds the fetched details, not just the name and id it was given.
    EXPECT_EQ(dialog->Record.city, "广州") << "the full record replaces the search's";
    ASSERT_EQ(dialog->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->ListView1->topLevelItem(0)->text(0), "合作伙伴群");
}

TEST_F(ShowinfoTest, AFailedDetailFetchLeavesOnlyTheName)
{
    // The detail fetch is refused with -1, so only the name passed in remains, and the start date
    // shows the editor's earliest date.
    ASSERT_NO_FATAL_FAILURE(open({}, [this] { answerExhibition("getexhibitinfo", -1); }));
    EXPECT_EQ(dialog->Panel2->edtname->text(), "示例博览会");
    EXPECT_EQ(dialog->Panel2->edtcity->text(), "");
    EXPECT_EQ(dialog->Panel2->edtstartdate->date(), QDate(1970, 1, 1));
}

TEST_F(ShowinfoTest, JoiningAnExhibitorGroupNamesContactsAndSaysHowItWent)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Without a current group, joining only warns.
    dialog->Button1->click();
    EXPECT_EQ(ui.boxes.last().text, "请先选定一个群");

    // Each join queues a reply with `code`, then sets up the modal handlers: the contact picker
    // waits for its list, selects the first contact and arms the message dialog's handler before
    // accepting, so that dialog, opened after the picker, is caught.
    const auto join = [this](int code) {
        standIn->enqueue(quillet::standin::Service::Main, "/qu/jointogroup",
                         quillet::standin::Reply::json(entry("jointogroup", code)));
        whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) {
            ASSERT_TRUE(waitUntil([picker] { return picker->ListView1->topLevelItemCount() > 0; }));
            picker->ListView1->topLevelItem(0)->setSelected(true);
            whenModal<TfrmGroupjoinmessage>([](TfrmGroupjoinmessage *m) {
                m->Edit1->setText(QStringLiteral("你好"));
                m->accept();
            });
            picker->accept();
        });
        // Runs the context menu's join handler directly on the current group.
        dialog->popmnu_searchgr_joiningrClick();
    };
    // The first row is the exhibitor group g-partners, which the join bodies must name.
    dialog->ListView1->setCurrentItem(dialog->ListView1->topLevelItem(0));
    // 202 reports a request waiting for approval, 0 a completed join, and -1 a warning.
    join(202);
    EXPECT_EQ(ui.boxes.last().text, "您加入该群的申请已经成功发出！\r\n请等待对方验证");
    const Json::Value body = bodiesOf("jointogroup").at(0);
    EXPECT_EQ(body["groupid"].asString(), "g-partners");
    EXPECT_EQ(body["remark"].asString(), "你好");
    join(0);
    EXPECT_EQ(ui.boxes.last().text, "加入成功");
    join(-1);
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
}

TEST_F(ShowinfoTest, AnAudienceGroupIsCreatedLinkedAndNeverListedHere)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The prompt comes filled with the exhibition's name and the audience suffix; rejecting the
    // contact picker brings the message about naming contacts later.
    whenModal<TfrmExhbInputName>([](TfrmExhbInputName *prompt) {
        EXPECT_EQ(prompt->Edit1->text(), "示例博览会观众群");
        whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) { picker->reject(); });
        prompt->Button1->click();
    });
    // Button2 opens the name prompt, whose handler above clicks its confirm button.
    dialog->Button2->click();
    const Json::Value created = bodiesOf("creategroup").at(0);
    EXPECT_EQ(created["groupname"].asString(), "示例博览会观众群");
    EXPECT_EQ(created["grouptype"].asInt(), 19);
    EXPECT_EQ(created["memvisual"].asInt(), 0);
    EXPECT_EQ(created["memtype"].asInt(), 3);
    const Json::Value link = exhibitionBodies("addzhanhuigroup").at(0);
    EXPECT_EQ(link["exhibitid"].asString(), "e-expo");
    EXPECT_EQ(link["grouptype"].asInt(), 19);
    EXPECT_EQ(ui.boxes.texts(),
              (QStringList{QStringLiteral("创建成功"), QStringLiteral("请为此群指定单位联系人"),
                           QStringLiteral("稍后您可以通过群管理指定联系人")}));

    // A refused link leaves the group made and says so.
    answerExhibition("addzhanhuigroup", -1);
    whenModal<TfrmExhbInputName>([](TfrmExhbInputName *prompt) {
        whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) { picker->reject(); });
        prompt->Button1->click();
    });
    dialog->Button2->click();
    EXPECT_TRUE(ui.boxes.texts().contains(QStringLiteral("关联失败")));
    // Both rounds create a group: the refused link does not stop the second one being made.
    EXPECT_EQ(bodiesOf("creategroup").size(), 2u);
}

TEST_F(ShowinfoTest, TheGroupNamePromptNeedsAName)
{
    // An empty name: the confirm button only warns and leaves the prompt unaccepted.
    TfrmExhbInputName prompt(nullptr, QString());
    prompt.Button1->click();
    EXPECT_EQ(ui.boxes.last().text, "请输入群名称");
    EXPECT_NE(prompt.result(), QDialog::Accepted);
}

} // namespace
