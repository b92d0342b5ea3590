// Batch card making from the card page: template, member list and item kinds, then the local
// cards under the selected node and the message that says how it went.
#include "card_page_fixture.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt/ufrmTempate.h"
#include "common/Desktops.h"
#include "common/FileChooser.h"
#include "core/udm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <json/value.h>

using namespace quillet;
using namespace quillet::test;

namespace
{

class BatchPageTest : public CardPageTest
{
  public:
    void SetUp() override
    {
        CardPageTest::SetUp();
        if (seededTemplates) {
            ASSERT_NO_FATAL_FAILURE(open());
            return;
        }
        reseed([](Json::Value &s) {
            Json::Value t;
            t["tempid"] = "t-members";
            t["name"] = "成员模板";
            t["temptype"] = 2;
            t["tempdata"] = templateWith(kMemberKinds).toStdString();
            s["templates"] = Json::Value(Json::arrayValue);
            s["templates"].append(t);
        });
        ASSERT_NO_FATAL_FAILURE(open());
    }

    // The template chooser picks its template (the one it proposes, or the row given), or is
    // closed; the field chooser opens the sheet, lets `tick` change the boxes, and closes with
    // "确定" (or by its close button).
    void answer(bool pickTemplate, const char *sheet, bool confirm = true,
                std::function<void(TfrmGenMultXml *)> tick = {}, int templateRow = -1)
    {
        whenModal<TfrmTempate>([pickTemplate, templateRow](TfrmTempate *d) {
            ASSERT_TRUE(waitUntil([d] { return !d->Timer1->isActive() && !d->WaitForm; }));
            if (templateRow >= 0)
                d->ListView1->setCurrentItem(d->ListView1->topLevelItem(templateRow));
            if (pickTemplate)
                d->BitBtn1->click();
            else
                d->close();
        });
        if (!pickTemplate)
            return;
        whenModal<TfrmGenMultXml>([this, sheet, confirm, tick](TfrmGenMultXml *d) {
            if (sheet) {
                ui.files.choosePath(
                    fixturePath(QStringLiteral("sheets/") + QString::fromLatin1(sheet)));
                QTest::mouseClick(d->btnSelectfile, Qt::LeftButton);
            }
            if (tick)
                tick(d);
            if (confirm)
                QTest::mouseClick(d->Button1, Qt::LeftButton);
            else
                d->close();
        });
    }

    // (name, status, alias, department) of the local cards, by name.
    QStringList localRows()
    {
        QStringList out;
        auto q = library->ADOConnection1.query(QStringLiteral(
            "select fsName, fnStatus, fsAlias, fsUserID from tblcardlib order by fsName"));
        while (q.next())
            out << QStringList{q.text(0), q.text(1), q.text(2), q.text(3)}.join(u'|');
        return out;
    }

    QStringList childTexts(TCardTreeNode *node)
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }

    bool seededTemplates = false; // the stand-in's own templates instead of the member one
};

// The organisation the stand-in starts with, as a new administrator tries it.
class DemoBatchTest : public BatchPageTest
{
  public:
    DemoBatchTest() { seededTemplates = true; }
};

// The sample member list with the field chooser's own ticks makes a card of every usable row
// from the template the chooser proposes; the older template lacks items and the user is told.
TEST_F(DemoBatchTest, TheSampleListWithTheDefaultTicksMakesCards)
{
    const struct {
        int templateRow;
        QString message;
        int cards;
    } cases[] = {
        {1,
         QStringLiteral("导入完成\n生成名片 0 张，跳过 4 行，失败 3 行\n"
                        "失败原因（1 行）：模板缺少“部门”“头衔”“邮箱”“手机”项"),
         0},
        {-1, QStringLiteral("导入完成\n生成名片 3 张，跳过 4 行，失败 0 行"), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateRow);
        ui.boxes.shown.clear();
        library->ADOConnection1.execute(QStringLiteral("delete from tblcardlib"));
        select(child(page->RootNode(), QStringLiteral("市场部")));
        answer(true, "members.xls", true, {}, c.templateRow);
        page->menu_e_newMultcardClick();
        EXPECT_EQ(ui.boxes.texts(), QStringList{c.message});
        EXPECT_EQ(localRows().size(), c.cards);
    }
    // The cards carry what the sheet gave and the template's company details.
    auto cards = ListLocalCards(QStringLiteral("d-sales"));
    ASSERT_TRUE(cards.has_value());
    const auto zhang = std::find_if(cards->begin(), cards->end(), [](const tagCARDINFO &card) {
        return card.name == QStringLiteral("张三");
    });
    ASSERT_NE(zhang, cards->end());
    EXPECT_EQ(zhang->depart, QStringLiteral("市场部"));
    EXPECT_EQ(zhang->mobile, QStringLiteral("13800138000"));
    EXPECT_EQ(zhang->email, QStringLiteral("zhangsan@example.com"));
    EXPECT_EQ(zhang->company, QStringLiteral("示例科技有限公司"));
}

TEST_F(BatchPageTest, EveryUsableRowBecomesACardUnderTheDepartment)
{
    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    answer(true, "members.xls");
    page->menu_e_newMultcardClick();

    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text,
              QStringLiteral("导入完成\n生成名片 3 张，跳过 4 行，失败 0 行"));
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::None);
    const QString tail = QStringLiteral("|3|示例科技有限公司|d-rd");
    EXPECT_EQ(localRows(),
              (QStringList{QStringLiteral("张三") + tail, QStringLiteral("李四") + tail,
                           QStringLiteral("赵六 <R&D> \"Q\"") + tail}));
    // The department was loaded again: the new cards are in the tree, the page usable.
    rd = child(page->RootNode(), QStringLiteral("研发部"));
    ASSERT_NE(rd, nullptr);
    const QStringList children = childTexts(rd);
    for (const char *name : {"张三", "李四"})
        EXPECT_TRUE(children.contains(QString::fromUtf8(name))) << name;
    EXPECT_EQ(page->TreeView1->currentItem(), rd);
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(BatchPageTest, TheOrganisationRootTakesTheCardsUnderItsOwnId)
{
    select(page->RootNode());
    answer(true, "second_sheet.xls");
    page->menu_e_newMultcardClick();
    EXPECT_EQ(localRows(), QStringList{QStringLiteral("孙八|3|示例科技有限公司|org-demo")});
}

TEST_F(BatchPageTest, NothingIsMadeWhenAStepIsNotCompleted)
{
    struct Case {
        const char *what;
        bool pickTemplate;
        const char *sheet;
        bool confirm;
        std::function<void(TfrmGenMultXml *)> tick;
        const char *message; // nullptr: ends without one
    };
    const Case cases[] = {
        {"template chooser closed", false, nullptr, true, {}, nullptr},
        {"field chooser closed", true, "members.xls", false, {}, nullptr},
        {"no list opened", true, nullptr, true, {}, "文件中没有数据"},
        {"heading only", true, "heading_only.xls", true, {}, "文件中没有数据"},
        {"a list that cannot be read", true, "encrypted.xls", true, {}, "文件中没有数据"},
        {"a list on which freexl reads out of bounds",
         true,
         "freexl-heap-overread.xls",
         true,
         {},
         "文件中没有数据"},
        {"a damaged list that reads as one empty row",
         true,
         "freexl-leak.xls",
         true,
         {},
         "文件中没有数据"},
        {"every box unticked", true, "members.xls", true,
         [](TfrmGenMultXml *d) {
             d->CheckBox15->click();
             d->CheckBox15->click();
         },
         "没有选择需要导入的项"},
    };
    select(child(page->RootNode(), QStringLiteral("研发部")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.boxes.shown.clear();
        answer(c.pickTemplate, c.sheet, c.confirm, c.tick);
        page->menu_e_newMultcardClick();
        QStringList texts = ui.boxes.texts();
        texts.removeIf([](const QString &text) { // said by the chooser
            return text.startsWith(QStringLiteral("打开文件出错,请确认文件是否存在\n"));
        });
        EXPECT_EQ(texts, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_TRUE(localRows().isEmpty());
    }
}

// On a display, with the file dialog each desktop shows: GTK's chooser on GNOME, else Qt's own.
class OnADesktop : public BatchPageTest
{
};

// A member list from Windows, named in capitals, is listed by the dialog, chosen from its list
// as a user chooses it, and read: its rows become cards.
TEST_F(OnADesktop, AMemberListNamedInCapitalsIsChosenFromTheListAndMakesCards)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    const QString sheet = QFileInfo(MemberListSamplePath()).path() + QStringLiteral("/SHEET.XLS");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sheet).path()));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("sheets/members.xls")), sheet));
    ui::FileDialogService *scripted = ui::setFileDialogs(nullptr);
    bool gtk = false;
    answer(true, nullptr, true, [&](TfrmGenMultXml *d) {
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            gtk = showsGtkChooser(dialog);
            if (!waitUntilListed(dialog, QStringLiteral("SHEET.XLS")) ||
                !chooseFile(dialog, QStringLiteral("SHEET.XLS")))
                cancelFileDialog(dialog);
        });
        QTest::mouseClick(d->btnSelectfile, Qt::LeftButton);
    });
    select(child(page->RootNode(), QStringLiteral("研发部")));
    page->menu_e_newMultcardClick();
    ui::setFileDialogs(scripted);
    EXPECT_EQ(gtk, onGnomeEntry()) << "GTK's chooser on GNOME, else Qt's own dialog";
    EXPECT_EQ(ui.boxes.texts(),
              QStringList{QStringLiteral("导入完成\n生成名片 3 张，跳过 4 行，失败 0 行")});
    EXPECT_EQ(localRows().size(), 3);
}

} // namespace
