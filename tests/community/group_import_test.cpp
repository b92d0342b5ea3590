// Group member import and distribution against the stand-in: a member list becomes cards that
// are uploaded into the group, the end message counts what was made, skipped and failed, and
// the distribution reports the server's answer.
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt/ufrmTempate.h"
#include "community/uGroupMemberImport.h"
#include "community/ufmGroup.h"
#include "group_test_support.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

class GroupImportTest : public CardMgmtTest
{
  public:
    void SetUp() override
    {
        CardMgmtTest::SetUp();
        reseed([](Json::Value &s) {
            s["groups"][0].removeMember("applies");
            s["templates"][0]["tempdata"] = templateWith(kMemberKinds).toStdString();
        });
        SetGroupPageWindows({{}, ImportGroupMembers, DistributeGroupMembers, {}});
        page = std::make_unique<TfmGroup>(nullptr);
        page->show();
        ASSERT_TRUE(waitUntil([this] {
            return page->RootManaged && page->RootManaged->childCount() > 0 && !page->WaitForm;
        }));
        page->TreeView1->setCurrentItem(page->RootManaged->child(0));
        ASSERT_TRUE(waitUntil([this] { return !page->WaitForm; }));
        ASSERT_EQ(page->SelectedGroup()->groupid, "g-partners");
        forgetRequests();
    }
    void TearDown() override
    {
        page.reset();
        SetGroupPageWindows({});
        CardMgmtTest::TearDown();
    }

    // The template chooser takes the template; the field chooser opens the sheet with every
    // item kind ticked and closes with "确定".
    void answer(const char *sheet)
    {
        whenModal<TfrmTempate>([](TfrmTempate *d) {
            ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && !d->WaitForm; }));
            d->BitBtn1->click();
        });
        whenModal<TfrmGenMultXml>([this, sheet](TfrmGenMultXml *d) {
            ui.files.choosePath(
                fixturePath(QStringLiteral("sheets/") + QString::fromLatin1(sheet)));
            QTest::mouseClick(d->btnSelectfile, Qt::LeftButton);
            QTest::mouseClick(d->Button1, Qt::LeftButton);
        });
    }

    std::unique_ptr<TfmGroup> page;
};

TEST_F(GroupImportTest, RowsWithAMobileBecomeCardsOfTheGroupAndRefusalsAreCounted)
{
    // The group refuses the first card on every try.
    organisation->failNext("uploadcard_group", 3);
    answer("members.xls");
    page->popmnu_importMembersClick();

    // Rows 2, 4, 5 and 8 carry a mobile number and go to the generator; 3, 6 and 7 are skipped.
    // 4 and 5 have no name, so the generator makes nothing of them: two cards, the first tried
    // three times.
    const auto bodies = bodiesOf("uploadcard_group");
    ASSERT_EQ(bodies.size(), 4u);
    QStringList mobiles;
    for (const Json::Value &b : bodies) {
        EXPECT_EQ(b["groupid"].asString(), "g-partners");
        const QString card = QString::fromStdString(b["carddata"].asString());
        for (const char *m : {"13800138000", "13700137000", "13600136000", "13500135000"})
            if (card.contains(QString::fromLatin1(m)))
                mobiles << QString::fromLatin1(m);
    }
    EXPECT_EQ(mobiles, (QStringList{QStringLiteral("13800138000"), QStringLiteral("13800138000"),
                                    QStringLiteral("13800138000"), QStringLiteral("13500135000")}));
    EXPECT_TRUE(QString::fromStdString(bodies.back()["carddata"].asString())
                    .contains(QStringLiteral("赵六 &lt;R&amp;D&gt;")));
    EXPECT_EQ(ui.boxes.texts(),
              QStringList{QStringLiteral("导入完成\n生成名片 1 张，跳过 3 行，失败 3 行\n"
                                         "失败原因（2 行）：生成的名片不合要求（请输入姓名）")});
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
    // The member list was fetched again after the upload.
    const auto methods = methodsSent();
    EXPECT_EQ(methods.back(), "enumgroupmember");
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(GroupImportTest, AListWithoutUsableRowsUploadsNothing)
{
    answer("heading_only.xls");
    page->popmnu_importMembersClick();
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("文件中没有数据")});
    EXPECT_TRUE(bodiesOf("uploadcard_group").empty());
}

TEST_F(GroupImportTest, DistributionSaysDoneOrWhatTheServerRefused)
{
    page->popmnu_distributeClick();
    ASSERT_EQ(bodiesOf("assigncards_group").size(), 1u);
    EXPECT_EQ(compactJson(bodiesOf("assigncards_group").at(0)), R"({"groupid":"g-partners"})");
    EXPECT_EQ(ui.boxes.texts(), QStringList{QStringLiteral("操作完成")});
    EXPECT_EQ(methodsSent().back(), "enumgroupmember");

    ui.boxes.shown.clear();
    organisation->failNext("assigncards_group", 3);
    page->popmnu_distributeClick();
    EXPECT_EQ(bodiesOf("assigncards_group").size(), 4u);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_NE(ui.boxes.last().text, QStringLiteral("操作完成"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
}

} // namespace
