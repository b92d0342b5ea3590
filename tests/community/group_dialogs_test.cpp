// The group dialogs: logos (limits, kinds, and a refused picture that keeps the stored one),
// creation, settings by mode, search and joining, answering join requests, the contacts notice,
// the contact picker's filter, the contacts of a group and adding members to an internal group.
#include "cardmgmt/ufrmSelectCardUser.h"
#include "common/FileHelpers.h"
#include "community/uGroupLogo.h"
#include "community/uRadioGroup.h"
#include "community/ufmAddMember.h"
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmGrInfoManage.h"
#include "community/ufrmGroupCreate.h"
#include "community/ufrmGroupCreateCompany.h"
#include "community/ufrmGroupSearch.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmGroupjoindeal.h"
#include "community/ufrmgroupnoContsNotify.h"
#include "core/Ubase64.h"
#include "core/Udefinedata.h"
#include "group_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

// Draws an 8 by 8 picture filled with one colour and encodes it in the given format through a
// QBuffer that writes into the returned array. Different colours give different bytes, so a test
// can tell the logo it chose from one stored earlier.
QByteArray picture(const char *format, QColor colour = Qt::red)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG padded with bytes after its end to exactly `size` bytes.
QByteArray pngOfSize(qsizetype size)
{
    QByteArray bytes = picture("PNG");
    // The padding count is the target size minus the encoded length. For 40960 the result is
    // exactly 40960 bytes, whatever the small PNG encodes to, so a size limit can be tested to the
    // byte.
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

// Reads one column of the top-level rows only. Child rows of a tree are not included.
QStringList captions(const QTreeWidget *list, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

using GroupDialogsTest = CardMgmtTest;

// --- logos ----------------------------------------------------------------------------------

TEST(GroupLogo, VerdictsByLimitAndKind)
{
    // Each case pairs some bytes and a size limit with the verdict CheckLogoBytes must give. The
    // two limits are the creation dialog's and the settings dialog's.
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 limit;
        TLogoVerdict verdict;
    } cases[] = {
        {"png at the limit", pngOfSize(40960), kCreateLogoLimit, TLogoVerdict::Accepted},
        {"one byte more", pngOfSize(40961), kCreateLogoLimit, TLogoVerdict::TooLarge},
        {"settings limit", pngOfSize(614401), kSettingsLogoLimit, TLogoVerdict::TooLarge},
        {"jpeg", picture("JPEG"), kCreateLogoLimit, TLogoVerdict::Accepted},
        {"bmp", picture("BMP"), kCreateLogoLimit, TLogoVerdict::Accepted},
        {"tiff", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(40, '\0'), kCreateLogoLimit,
         TLogoVerdict::Unsupported},
        {"claims bmp", QByteArray("BMgarbage"), kCreateLogoLimit, TLogoVerdict::Unsupported},
        {"too short", QByteArray("BM"), kCreateLogoLimit, TLogoVerdict::Unsupported},
        {"nothing", QByteArray(), kCreateLogoLimit, TLogoVerdict::Unsupported},
    };
    // The third argument is passed as nullptr in every case here.
    for (const auto &c : cases)
        EXPECT_EQ(CheckLogoBytes(c.bytes, c.limit, nullptr), c.verdict) << c.name;
    // The limits are inclusive. 40960 bytes passes and 40961 fails, so the message shows 40960 /
    // 1024 = 40 K. The settings limit reads 600 K, which is 614400 bytes, and the case above is
    // one byte over it.
    EXPECT_EQ(LogoTooLargeText(kCreateLogoLimit), "图片大小不能超过 40 K");
    EXPECT_EQ(LogoTooLargeText(kSettingsLogoLimit), "图片大小不能超过 600 K");
}

TEST_F(GroupDialogsTest, ARefusedLogoKeepsTheOneChosenBefore)
{
    // Built with an empty parent id, so the created group has no parent.
    TfrmGroupCreate dialog(nullptr, QString());
    const QByteArray first = picture("PNG");
    // An accepted logo is stored without any message box. Only refusals show one.
    dialog.SetLogo(first);
    EXPECT_EQ(dialog.LogoBytes, first);
    EXPECT_TRUE(ui.boxes.shown.empty());
    // One byte over the creation limit is refused with a box captioned "提示".
    dialog.SetLogo(pngOfSize(40961));
    EXPECT_EQ(ui.boxes.last().text, "图片大小不能超过 40 K");
    EXPECT_EQ(ui.boxes.last().caption, "提示");
    // These are the bytes the verdict table names as TIFF. They are refused as an unsupported
    // kind, and the logo chosen first stays in place.
    dialog.SetLogo(QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(40, '\0'));
    EXPECT_EQ(ui.boxes.last().text, "不支持的图片格式");
    EXPECT_EQ(dialog.LogoBytes, first);

    dialog.edtName->setText(QStringLiteral("带标志的群"));
    // Creating opens the contact picker modally. Rejecting it here still lets the group be
    // created.
    whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) { picker->reject(); });
    dialog.Button1->click();
    // The request carries the base64 of the first logo, not of either refused one.
    EXPECT_EQ(QString::fromStdString(bodiesOf("creategroup").at(0)["grouplogo"].asString()),
              QString::fromLatin1(Base64Encode(first)));
    EXPECT_TRUE(dialog.Created);
}

TEST_F(GroupDialogsTest, CreationNeedsANameAndStaysOpenWhenRefused)
{
    TfrmGroupCreate dialog(nullptr, QStringLiteral("g-partners"));
    // An empty name is stopped with a warning before any request is made.
    dialog.Button1->click();
    EXPECT_EQ(ui.boxes.last().text, "请输入群名称");
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(methodsSent().empty());

    dialog.edtName->setText(QStringLiteral("子群"));
    refuseNext(*standIn, "creategroup", -1);
    dialog.Button1->click();
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_FALSE(dialog.Created);
    // The parent id given to the constructor is sent as parentid.
    EXPECT_EQ(bodiesOf("creategroup").at(0)["parentid"].asString(), "g-partners");

    // Named contacts go to the new group.
    whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) {
        // The picker fills its list from the service after it opens, so the handler waits for rows
        // before it selects one.
        ASSERT_TRUE(waitUntil([picker] { return picker->ListView1->topLevelItemCount() > 0; }));
        picker->ListView1->topLevelItem(0)->setSelected(true);
        picker->accept();
    });
    dialog.Button1->click();
    EXPECT_TRUE(dialog.Created);
    const auto added = bodiesOf("addgroupcontact");
    ASSERT_EQ(added.size(), 1u);
    // The only candidate in the seeded data is c-zhang, sent with the organisation's id.
    EXPECT_EQ(added[0]["cardid"].asString(), "c-zhang");
    EXPECT_EQ(added[0]["companyid"].asString(), "org-demo");
    EXPECT_EQ(ui.boxes.last().text, "操作完成");
}

TEST_F(GroupDialogsTest, AnInternalGroupTakesItsLogoFromAFile)
{
    const QString path = env().temp() + QStringLiteral("/logo.png");
    const QByteArray logo = picture("PNG", Qt::blue);
    writeFile(path, logo);
    TfrmGroupCreateCompany dialog(nullptr);
    // Queues the path that the next file-chooser call returns. The second call below has nothing
    // queued and so acts as a cancel.
    ui.files.choosePath(path);
    dialog.btnChooseLogoClick();
    EXPECT_EQ(dialog.LogoBytes, logo);
    dialog.btnChooseLogoClick(); // cancelled
    EXPECT_EQ(dialog.LogoBytes, logo) << "a cancelled choice keeps the logo";
    dialog.edtName->setText(QStringLiteral("内部群"));
    dialog.Button1->click();
    // The whole body is compared as compact JSON. An extra or missing key fails here, not only a
    // wrong logo.
    EXPECT_EQ(compactJson(bodiesOf("createcompanygroup").at(0)),
              R"({"grouplogo":")" + Base64Encode(logo).toStdString() +
                  R"(","groupname":"内部群","groupremark":""})");
    EXPECT_TRUE(dialog.Created);
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("创建成功")});
}

// --- settings ---------------------------------------------------------------------------------

struct ModeCase {
    // Each case is a member level and group type, with the widget states and the ChangedKeys count
    // the settings dialog must show for them.
    const char *name;
    int memlevel;
    int grouptype;
    bool textsEditable;
    bool choicesEnabled;
    bool applyEnabled;
    int keys;
};

class GroupSettingsModes : public GroupDialogsTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(GroupSettingsModes, WhatCanBeChanged)
{
    const ModeCase &c = GetParam();
    tagEnumGroupParam group;
    group.groupid = "g-partners";
    group.memlevel = c.memlevel;
    group.grouptype = c.grouptype;
    // The fixed settings are set so that the choice widgets have a value that differs from their
    // defaults.
    group.addmode = 2;
    group.memtype = 1;
    group.autoex = 1;
    TfrmGrInfoManage dialog(nullptr, group);
    EXPECT_EQ(!dialog.edtName->isReadOnly(), c.textsEditable);
    EXPECT_EQ(!dialog.Memo1->isReadOnly(), c.textsEditable);
    EXPECT_EQ(dialog.rgAddMode->isEnabled(), c.choicesEnabled);
    EXPECT_EQ(dialog.rgAutoEx->isEnabled(), c.choicesEnabled);
    EXPECT_EQ(dialog.Button1->isEnabled(), c.applyEnabled);
    EXPECT_EQ(dialog.btnEditLogo->isEnabled(), c.applyEnabled);
    EXPECT_EQ(dialog.ChangedKeys().size(), c.keys);
    // An ordinary member sees the choices' defaults, the others the group's own.
    EXPECT_EQ(dialog.rgAddMode->ItemIndex(), c.memlevel == 0 && c.grouptype != 100 ? 0 : 1);
}

// The ordinary member can change nothing and counts 9 keys. The internal group can edit its texts
// but not the choices and counts 3. The manager can change everything and counts 9. Each test is
// named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Modes, GroupSettingsModes,
                         ::testing::Values(ModeCase{"Member", 0, 0, false, false, false, 9},
                                           ModeCase{"Internal", 0, 100, true, false, true, 3},
                                           ModeCase{"Manager", 10, 0, true, true, true, 9}),
                         [](const auto &tested) { return std::string(tested.param.name); });

TEST_F(GroupDialogsTest, SettingsKeepTheStoredLogoUnlessANewOneIsAccepted)
{
    tagEnumGroupParam group;
    group.groupid = "g-partners";
    group.groupname = "合作伙伴群";
    group.memlevel = 10;
    group.addmode = 1;
    group.memtype = 3;
    group.cansearch = 1;
    const QString stored = QString::fromLatin1(Base64Encode(picture("PNG")));
    group.grouplogo = stored;
    // The stored logo is base64 text. The check below shows the dialog decodes it into the picture
    // label.
    TfrmGrInfoManage dialog(nullptr, group);
    EXPECT_FALSE(dialog.Image1->pixmap().isNull());

    // 614401 is one byte over 614400, so it is refused. Unlike the creation dialog, this box has
    // an empty caption.
    dialog.SetLogo(pngOfSize(614401));
    EXPECT_EQ(ui.boxes.last().text, "图片大小不能超过 600 K");
    EXPECT_EQ(ui.boxes.last().caption, "");
    dialog.SetLogo(QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(40, '\0'));
    EXPECT_EQ(ui.boxes.last().text, "不支持的图片格式");
    dialog.Memo1->setPlainText(QStringLiteral("新简介"));
    dialog.Button1->click();
    Json::Value sent = bodiesOf("modifygroup").at(0);
    // Both refused pictures left the stored logo, so it is resent unchanged with the other
    // settings.
    EXPECT_EQ(QString::fromStdString(sent["grouplogo"].asString()), stored);
    EXPECT_EQ(sent["addmode"].asInt(), 1);
    EXPECT_EQ(sent["memtype"].asInt(), 3);
    // The group type is not among the keys this dialog sends.
    EXPECT_FALSE(sent.isMember("grouptype"));
    EXPECT_EQ(ui.boxes.last().text, "修改成功！");
    // The dialog changes the record it was given after a successful save, so the caller sees the
    // new remark.
    EXPECT_EQ(group.groupremark, "新简介") << "written back into the record";
    EXPECT_EQ(group.grouplogo, stored);

    const QByteArray fresh = picture("JPEG", Qt::green);
    // An accepted picture replaces the stored one, and the second save sends its base64.
    dialog.SetLogo(fresh);
    dialog.Button1->click();
    EXPECT_EQ(QString::fromStdString(bodiesOf("modifygroup").at(1)["grouplogo"].asString()),
              QString::fromLatin1(Base64Encode(fresh)));

    // After the refused save the record keeps its old name. Write-back happens only on success.
    refuseNext(*standIn, "modifygroup", -1);
    dialog.edtName->setText(QStringLiteral("不会生效"));
    dialog.Button1->click();
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_EQ(group.groupname, "合作伙伴群");
}

// --- search and joining -------------------------------------------------------------------------

TEST_F(GroupDialogsTest, KeywordsAreTrimmedAndOnlyPercentSignsRefused)
{
    TfrmGroupSearch dialog(nullptr);
    // Each case gives the text typed, the box expected (empty for a search) and the edit's text
    // afterwards. Blanks are trimmed in every case.
    const struct {
        const char *typed;
        const char *message; // "" for a search
        const char *left;    // the edit afterwards
    } cases[] = {
        {"   ", "请输入搜索关键词", ""},
        {" %% ", "关键词不合法，请重新输入", "%%"},
        {" 开放% ", "", "开放%"},
        {"开放", "", "开放"},
    };
    for (const auto &c : cases) {
        // Boxes and recorded requests are cleared between cases, so each case is judged on its
        // own.
        ui.boxes.shown.clear();
        forgetRequests();
        dialog.edtKeyword->setText(QString::fromUtf8(c.typed));
        dialog.btnSearch->click();
        EXPECT_EQ(dialog.edtKeyword->text(), QString::fromUtf8(c.left)) << c.typed;
        // An empty message marks a case that must search. Any other case must show that message
        // and send nothing.
        if (*c.message) {
            EXPECT_EQ(ui.boxes.last().text, QString::fromUtf8(c.message));
            EXPECT_TRUE(methodsSent().empty());
        } else {
            ASSERT_EQ(bodiesOf("searchgroup").size(), 1u) << c.typed;
            EXPECT_EQ(bodiesOf("searchgroup")[0]["like"].asString(), c.left);
        }
    }
    // The list holds the results of the last search only: the group number in column 0 and its
    // name in column 1.
    EXPECT_EQ(captions(dialog.ListView1, 1), QStringList{QStringLiteral("开放群")});
    EXPECT_EQ(captions(dialog.ListView1, 0), QStringList{QStringLiteral("10003")});
}

struct JoinCase {
    // Each case gives the addmode put on the seeded group, the keyword that finds the group, and
    // the last box text and icon expected.
    const char *name;
    int addmode;
    const char *group;
    QString message;
    ui::MsgIcon icon;
};

class GroupJoining : public GroupDialogsTest, public ::testing::WithParamInterface<JoinCase>
{
};

TEST_P(GroupJoining, TheOutcomeFollowsTheServicesCode)
{
    const JoinCase &c = GetParam();
    // Only the third seeded group's addmode changes. The other seeded groups keep theirs.
    reseed([&](Json::Value &s) { s["groups"][2]["addmode"] = c.addmode; });
    TfrmGroupSearch dialog(nullptr);
    dialog.edtKeyword->setText(QString::fromUtf8(c.group));
    dialog.btnSearch->click();
    // The keyword must find exactly one group, which is then made current, because joining acts on
    // the current row.
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 1);
    dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(0));
    whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) {
        ASSERT_TRUE(waitUntil([picker] { return picker->ListView1->topLevelItemCount() > 0; }));
        picker->ListView1->topLevelItem(0)->setSelected(true);
        // This handler is registered inside the picker's, so it waits for the message dialog that
        // opens after the picker is accepted.
        whenModal<TfrmGroupjoinmessage>([](TfrmGroupjoinmessage *m) {
            m->Edit1->setText(QStringLiteral("你好"));
            m->accept();
        });
        picker->accept();
    });
    dialog.btnJoinClick();
    const auto bodies = bodiesOf("jointogroup");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["contactids"][0].asString(), "c-zhang");
    EXPECT_EQ(bodies[0]["remark"].asString(), "你好");
    // The first box asks the user to name contacts, before the picker opens.
    EXPECT_EQ(ui.boxes.texts().front(), "请指定单位联系人");
    EXPECT_EQ(ui.boxes.last().text, c.message);
    EXPECT_EQ(ui.boxes.last().icon, c.icon);
}

// With addmode 1 the join succeeds at once. With 2 the request waits for approval. The group found
// by "合作" is answered with an already-a-member warning.
INSTANTIATE_TEST_SUITE_P(
    Codes, GroupJoining,
    ::testing::Values(JoinCase{"Joined", 1, "开放", QStringLiteral("加入成功"), ui::MsgIcon::None},
                      JoinCase{"Waiting", 2, "开放",
                               QStringLiteral("您加入该群的申请已经成功发出！\r\n请等待对方验证"),
                               ui::MsgIcon::None},
                      JoinCase{"Refused", 1, "合作", QStringLiteral("已经在此群中！"),
                               ui::MsgIcon::Warning}),
    [](const auto &tested) { return std::string(tested.param.name); });

TEST_F(GroupDialogsTest, JoiningWithoutContactsOrMessageSendsNothing)
{
    TfrmGroupSearch dialog(nullptr);
    dialog.edtKeyword->setText(QStringLiteral("开放"));
    dialog.btnSearch->click();
    dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(0));
    // A rejected picker ends the join with "没有选择联系人".
    whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) { picker->reject(); });
    dialog.btnJoinClick();
    EXPECT_EQ(ui.boxes.last().text, "没有选择联系人");
    whenModal<TfrmAddGroupContact>([](TfrmAddGroupContact *picker) {
        ASSERT_TRUE(waitUntil([picker] { return picker->ListView1->topLevelItemCount() > 0; }));
        picker->ListView1->topLevelItem(0)->setSelected(true);
        // Rejecting the message dialog after contacts were picked also sends no join request.
        whenModal<TfrmGroupjoinmessage>([](TfrmGroupjoinmessage *m) { m->reject(); });
        picker->accept();
    });
    dialog.btnJoinClick();
    EXPECT_EQ(bodiesOf("jointogroup").size(), 0u);
}

// --- join requests ----------------------------------------------------------------------------

TRecordList<tagEnumApplyParam> requests(std::initializer_list<const char *> ids)
{
    // Every request is for the same group from the same peer. Only the ids differ.
    TRecordList<tagEnumApplyParam> list;
    for (const char *id : ids) {
        tagEnumApplyParam r;
        r.authid = QString::fromUtf8(id);
        r.groupname = QStringLiteral("合作伙伴群");
        r.peer101 = QStringLiteral("乙制造厂");
        list.push_back(r);
    }
    return list;
}

TEST_F(GroupDialogsTest, AnsweringAllKeepsAndReportsTheRefusedRequests)
{
    const auto none = requests({});
    // With no requests, Button1 closes the dialog without asking.
    TfrmGroupjoindeal empty(nullptr, none);
    empty.show();
    empty.Button1->click();
    EXPECT_FALSE(empty.isVisible());
    EXPECT_TRUE(ui.boxes.shown.empty()) << "an empty list closes without asking";

    const auto list = requests({"a-1", "a-gone"});
    TfrmGroupjoindeal dialog(nullptr, list);
    dialog.show();
    // Answers to the confirmation are queued before the click that asks. Cancel sends nothing.
    ui.boxes.answer(ui::MsgAnswer::Cancel);
    dialog.Button2->click();
    EXPECT_TRUE(methodsSent().empty());
    ui.boxes.answer(ui::MsgAnswer::Ok);
    // Answering all sends one agreegroup per request, with flag 1.
    dialog.Button2->click();
    const auto answers = bodiesOf("agreegroup");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(compactJson(answers[0]), R"({"authid":"a-1","flag":1})");
    EXPECT_EQ(captions(dialog.ListView1).size(), 1);
    EXPECT_EQ(dialog.Request(dialog.ListView1->topLevelItem(0))->authid, "a-gone");
    EXPECT_TRUE(ui.boxes.last().text.startsWith(QStringLiteral("1 条申请处理失败")));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    // The failure count leads the warning, and the dialog stays open.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(GroupDialogsTest, OneRequestAnsweredOnItsOwnLeavesTheList)
{
    const auto list = requests({"a-1", "a-2"});
    TfrmGroupjoindeal dialog(nullptr, list);
    // Double-clicking a row opens the single-answer dialog. Closing it unanswered leaves the list
    // unchanged.
    whenModal<TfrmGroupApplydeal>([](TfrmGroupApplydeal *d) { d->reject(); });
    dialog.ListView1DblClick(dialog.ListView1->topLevelItem(0));
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 2) << "closed unanswered";
    whenModal<TfrmGroupApplydeal>([](TfrmGroupApplydeal *d) {
        EXPECT_EQ(d->lblName->text(), "乙制造厂");
        // Button1 sends flag 0 for this request, and a success takes the row out of the list.
        d->Button1->click();
    });
    dialog.ListView1DblClick(dialog.ListView1->topLevelItem(0));
    EXPECT_EQ(compactJson(bodiesOf("agreegroup").at(0)), R"({"authid":"a-1","flag":0})");
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 1);
    // A refused answer is shown and the request stays.
    whenModal<TfrmGroupApplydeal>([](TfrmGroupApplydeal *d) {
        // The service refuses this answer. The answer dialog stays visible with a warning, and the
        // handler then closes it.
        d->Button2->click();
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    dialog.ListView1DblClick(dialog.ListView1->topLevelItem(0));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
    EXPECT_EQ(dialog.ListView1->topLevelItemCount(), 1);
}

// --- contacts -----------------------------------------------------------------------------------

TEST_F(GroupDialogsTest, TheNoticeNamesContactsForOneGroupOrForAll)
{
    // Builds a list of two default records, then names them.
    TRecordList<tagEnumGroupParam> groups(2);
    groups[0].groupid = "g-industry";
    groups[0].groupname = "行业交流群";
    groups[1].groupid = "g-staff";
    groups[1].groupname = "全体员工群";
    auto *notice = new TfrmgroupnoContsNotify(nullptr, groups);
    // The notice is made on the heap and deletes itself. QPointer turns null when that happens,
    // which lets the last check see it without a dangling pointer.
    QPointer<TfrmgroupnoContsNotify> alive(notice);
    notice->show();
    const auto pickFirst = [](TfrmAddGroupContact *picker) {
        ASSERT_TRUE(waitUntil([picker] { return picker->ListView1->topLevelItemCount() > 0; }));
        picker->ListView1->topLevelItem(0)->setSelected(true);
        picker->accept();
    };
    notice->ListView1->setCurrentItem(notice->ListView1->topLevelItem(0));
    whenModal<TfrmAddGroupContact>(pickFirst);
    // Naming contacts for the current group removes that group's row from the notice.
    notice->PopNameContactsClick();
    EXPECT_EQ(ui.boxes.last().text, "操作完成");
    EXPECT_EQ(captions(notice->ListView1), QStringList{QStringLiteral("全体员工群")});
    whenModal<TfrmAddGroupContact>(pickFirst);
    // Button1 names contacts for the remaining rows. Only g-staff is left, so the second
    // addgroupcontact goes to it.
    notice->Button1Click();
    EXPECT_EQ(ui.boxes.last().text, "操作完成！");
    const auto added = bodiesOf("addgroupcontact");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]["groupid"].asString(), "g-industry");
    EXPECT_EQ(added[1]["groupid"].asString(), "g-staff");
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); })) << "closes and frees itself";
}

TEST(ContactFilter, NamePinyinAndInitials)
{
    TfrmAddGroupContact picker(nullptr);
    for (const QString &name : {QStringLiteral("张三"), QStringLiteral("李四"),
                                QStringLiteral("Tom Lee"), QStringLiteral("刚彭")}) {
        const QString lower = name.toLower();
        // Each candidate carries its caption and id, plus the pinyin and initials of the
        // lower-cased name, so the filter can match any of them.
        picker.Candidates.push_back({name, name, GetPinyin(lower), GetPinyinInitials(lower)});
    }
    const struct {
        const char *typed;
        QStringList shown; // sorted by caption
    } cases[] = {
        {"", {"Tom Lee", "刚彭", "李四", "张三"}},
        {"zs", {"张三"}},
        {"zhang", {"张三"}},
        {"张", {"张三"}}, // "刚彭" holds the bytes of "张" across its two characters
        {"TOM", {"Tom Lee"}},
        {"si", {"李四"}},
        {"gp", {"刚彭"}},
        {"王", {}},
    };
    for (const auto &c : cases) {
        picker.Edit1->setText(QString::fromUtf8(c.typed));
        // The change handler is called directly to apply the filter. "TOM" still matches "Tom
        // Lee", and "si" finds 李四 by its pinyin.
        picker.Edit1Change();
        EXPECT_EQ(captions(picker.ListView1), c.shown) << c.typed;
    }
}

TEST_F(GroupDialogsTest, ThePickerOffersDistributedCardsAndGivesTheSelectedIds)
{
    TfrmAddGroupContact picker(nullptr);
    // Only distributed cards are offered.
    picker.LoadCandidates();
    EXPECT_EQ(captions(picker.ListView1), QStringList{QStringLiteral("张三")})
        << "李四 waits for distribution";
    // With no row selected, the selected ids are empty.
    EXPECT_TRUE(picker.GetSelectedIds().isEmpty());
    picker.ListView1->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(picker.GetSelectedIds(), QStringList{QStringLiteral("c-zhang")});
}

TEST_F(GroupDialogsTest, DeletingContactsNeedsATickAndAYes)
{
    TfrmGroupcontact dialog(nullptr, QStringLiteral("合作伙伴群"), QStringLiteral("g-partners"));
    dialog.LoadContacts();
    ASSERT_EQ(captions(dialog.ListView1), QStringList{QStringLiteral("张三")});
    // Deleting needs at least one ticked row before any question is asked.
    dialog.Button1->click();
    EXPECT_EQ(ui.boxes.last().text, "至少勾选一个联系人");
    dialog.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Answering No to the confirmation sends nothing and leaves Changed false.
    ui.boxes.answer(ui::MsgAnswer::No);
    dialog.Button1->click();
    EXPECT_EQ(ui.boxes.last().text, "确定要删除吗？");
    EXPECT_EQ(bodiesOf("delgroupcontact").size(), 0u);
    EXPECT_FALSE(dialog.Changed);

    refuseNext(*standIn, "delgroupcontact", -1);
    // Queued answers are used in order. Yes confirms the deletion, and No answers the question
    // that follows the refused deletion, which stops the loop.
    ui.boxes.answer(ui::MsgAnswer::Yes);
    ui.boxes.answer(ui::MsgAnswer::No);
    dialog.Button1->click();
    EXPECT_EQ(ui.boxes.last().text, "联系人[ 张三 ]删除失败！\n是否继续删除后面的联系人？");
    // A contact whose deletion failed keeps its row.
    EXPECT_EQ(captions(dialog.ListView1), QStringList{QStringLiteral("张三")});
}

// --- members of an internal group --------------------------------------------------------------

TEST_F(GroupDialogsTest, StaffAndDepartmentsAreAddedOnceEach)
{
    TfmAddMember dialog(nullptr, QStringLiteral("g-staff"));
    // FirstLoad fills the company tree, rooted at the company with its two departments.
    dialog.FirstLoad();
    QTreeWidgetItem *root = dialog.TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "示例科技有限公司");
    ASSERT_EQ(root->childCount(), 2);
    // Making a department current lists its members on the right.
    dialog.TreeView1->setCurrentItem(root->child(0)); // 研发部
    EXPECT_EQ(captions(dialog.lvDeptMembers), QStringList{QStringLiteral("张三")});

    dialog.lvDeptMembers->setCurrentItem(dialog.lvDeptMembers->topLevelItem(0));
    dialog.btnAdd->click();
    // Adding a member already listed is refused with "列表中已存在".
    dialog.btnAdd->click();
    EXPECT_EQ(ui.boxes.last().text, "列表中已存在");
    // Add-all brings nothing new because 张三 is already listed. Add-department adds the current
    // department as one entry.
    dialog.btnAddAll->click();
    dialog.btnAddDept->click();
    EXPECT_EQ(captions(dialog.lvMembers), (QStringList{"张三", "研发部"}));
    dialog.btnOk->click();
    // Each chosen entry is sent with its kind: type 0 for a person and type 10 for a department.
    // companyid is empty.
    EXPECT_EQ(compactJson(bodiesOf("addgroupmember").at(0)),
              R"({"companyid":"","groupid":"g-staff","ids":[{"generalid":"c-zhang","type":0},)"
              R"({"generalid":"d-rd","type":10}]})");
    EXPECT_EQ(ui.boxes.last().text, "操作成功");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(GroupDialogsTest, ADepartmentShowsTheExpandArrowUntilItIsFetchedEmpty)
{
    TfmAddMember dialog(nullptr, QStringLiteral("g-staff"));
    dialog.show();
    QTreeWidget *tree = dialog.TreeView1;
    // Shown, the dialog loads its tree after the event loop runs, so the test waits for the root.
    ASSERT_TRUE(waitUntil([tree] { return tree->topLevelItemCount() > 0; }));
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem *rd = root->child(0);
    QTreeWidgetItem *sales = root->child(1);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(showsExpandArrow(tree, rd));
    EXPECT_TRUE(showsExpandArrow(tree, sales));

    // Departments are fetched when first expanded, so each one shows an arrow before its children
    // are known. Expanding leaves the current item on the root.
    clickExpandArrow(tree, rd);
    ASSERT_EQ(rd->childCount(), 1);
    EXPECT_EQ(rd->child(0)->text(0), "网页组");
    EXPECT_TRUE(rd->isExpanded());
    EXPECT_EQ(tree->currentItem(), root);
    // A fetched child department also shows an arrow until it is fetched.
    EXPECT_TRUE(showsExpandArrow(tree, rd->child(0)));

    forgetRequests();
    // Making an unfetched department current fetches it once. Fetched empty, it loses its arrow.
    tree->setCurrentItem(sales);
    EXPECT_EQ(sales->childCount(), 0);
    EXPECT_FALSE(showsExpandArrow(tree, sales));
    const std::vector<std::string> sent = methodsSent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "enumchargedepart_c"), 1);
}

TEST_F(GroupDialogsTest, TheCardHolderPickerKeepsTheChosenOrder)
{
    // Two extra cards in the sales department give Han and Latin names to sort.
    reseed([](Json::Value &s) {
        for (const char *name : {"王芳", "Amy"}) {
            Json::Value c;
            c["cardid"] = std::string("c-") + name;
            c["departid"] = "d-sales";
            c["alias"] = name;
            c["status"] = 0;
            c["carddata"] =
                std::string("<C><S><NO>1</NO><I><TP>101</TP><T>") + name + "</T></I></S></C>";
            s["cards"].append(c);
        }
    });
    TfrmSelectCardUser picker(nullptr);
    picker.LoadCards();
    // Chinese name order: pinyin for Han names, which come before Latin ones.
    EXPECT_EQ(captions(picker.lvAllCardUser), (QStringList{"王芳", "张三", "Amy"}));
    // Button1 stays disabled while nothing is chosen.
    EXPECT_FALSE(picker.Button1->isEnabled());
    picker.lvAllCardUser->setCurrentItem(picker.lvAllCardUser->topLevelItem(1));
    picker.btnAdd->click();
    // After 张三 leaves the list, row 1 holds Amy, so this second add chooses Amy.
    picker.lvAllCardUser->setCurrentItem(picker.lvAllCardUser->topLevelItem(1));
    picker.btnAdd->click();
    EXPECT_TRUE(picker.Button1->isEnabled());
    // The ids follow the order of choosing, not the list's sort.
    EXPECT_EQ(picker.GetSelectedIds(), (QStringList{"c-zhang", "c-Amy"}));
    picker.lvselectCard->setCurrentItem(picker.lvselectCard->topLevelItem(0));
    // Removing 张三 puts it back in its sorted place, while Amy stays chosen.
    picker.btnRemove->click();
    EXPECT_EQ(captions(picker.lvAllCardUser), (QStringList{"王芳", "张三"}));
    // Removing all returns Amy as well. The list is whole again, and Button1 is disabled.
    picker.btnRemoveAll->click();
    EXPECT_FALSE(picker.Button1->isEnabled());
    EXPECT_EQ(captions(picker.lvAllCardUser).size(), 3);
}

} // namespace
