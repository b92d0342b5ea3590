// The spreadsheet field chooser: opening member lists through the file dialog, which boxes it
// enables and ticks, "全选", and the rows it hands on after closing.
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt_test_support.h"
#include "common/FakeXlsReader.h"
#include "common/Screenshots.h"
#include "common/UiWait.h"
#include "core/udm.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

class FieldChooserTest : public CardMgmtTest
{
  public:
    void SetUp() override
    {
        CardMgmtTest::SetUp();
        dialog = std::make_unique<TfrmGenMultXml>(nullptr);
    }
    void TearDown() override
    {
        dialog.reset();
        CardMgmtTest::TearDown();
    }

    void open(const char *name)
    {
        ui.files.choosePath(fixturePath(QStringLiteral("sheets/") + QString::fromLatin1(name)));
        QTest::mouseClick(dialog->btnSelectfile, Qt::LeftButton);
    }

    QCheckBox *box(const char *name)
    {
        return dialog->findChild<QCheckBox *>(QString::fromLatin1(name));
    }

    // "E"nabled and ticked, "e"nabled, "-" disabled, for every box in the group's order.
    QString states()
    {
        QString out;
        for (QCheckBox *b : dialog->GroupBox1->findChildren<QCheckBox *>())
            out += !b->isEnabled() ? u'-' : b->isChecked() ? u'E' : u'e';
        return out;
    }

    QStringList checked()
    {
        QStringList codes;
        dialog->GetCheckedCodes(codes);
        return codes;
    }

    std::unique_ptr<TfrmGenMultXml> dialog;
};

TEST_F(FieldChooserTest, TheHintNamesWhereTheSampleListIsOnThisMachine)
{
    const QString sample = env().documents() + QStringLiteral("/Quillet/Files/MemberList.xls");
    ASSERT_TRUE(QFileInfo::exists(sample)) << "the data module puts the sample there";
    EXPECT_EQ(dialog->Label2->text(), QStringLiteral("~/Documents/Quillet/Files/MemberList.xls"));
    EXPECT_EQ(dialog->Label2->toolTip(), sample);
}

TEST_F(FieldChooserTest, OpeningAListEnablesItsColumnsAndTicksTheUsualOnes)
{
    EXPECT_EQ(states(), QStringLiteral("-----------"));
    open("members.xls");
    // The dialog opens in the documents folder's Quillet/Files, made when missing.
    ASSERT_EQ(ui.files.shown.size(), 1u);
    EXPECT_EQ(ui.files.shown[0].directory, env().documents() + QStringLiteral("/Quillet/Files/"));
    EXPECT_EQ(ui.files.shown[0].filter, QStringLiteral("Excel文件|*.xls"));
    EXPECT_EQ(ui.files.shown[0].title, QStringLiteral("打开"));
    // 姓名 公司 部门 头衔 | 手机 Email 电话 传真 | 地址 邮编 网址
    EXPECT_EQ(states(), QStringLiteral("EeEEEEeeeee"));
    EXPECT_EQ(checked(), (QStringList{"101", "103", "104", "179", "133"}));
    EXPECT_TRUE(ui.boxes.shown.empty());
    EXPECT_EQ(dialog->GetRowCount(), 8);
    QStringList lines;
    ASSERT_TRUE(dialog->GetRowFields(3, lines));
    EXPECT_EQ(lines, (QStringList{"101=李四", "133=lisi@example.com"}));
}

TEST_F(FieldChooserTest, SelectAllTakesOnlyTheEnabledBoxesAndListsAddUp)
{
    open("three_columns.xls"); // 102, 101, 103 under the shipped map
    EXPECT_EQ(states(), QStringLiteral("EeE--------"));
    QTest::mouseClick(dialog->CheckBox15, Qt::LeftButton);
    EXPECT_EQ(states(), QStringLiteral("EEE--------"));
    QTest::mouseClick(dialog->CheckBox15, Qt::LeftButton);
    EXPECT_EQ(states(), QStringLiteral("eee--------"));
    EXPECT_TRUE(checked().isEmpty());
    // A second list adds its columns to those enabled before.
    open("members.xls");
    EXPECT_EQ(states(), QStringLiteral("EeEEEEeeeee"));
}

TEST_F(FieldChooserTest, CodesWithoutABoxEnableNothing)
{
    quillet::platform::IniFile ini(ConfigIniPath());
    ASSERT_TRUE(ini.writeString(QStringLiteral("IMPORTSTYLE"), QStringLiteral("COLUMN_1"),
                                QStringLiteral("abc")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("IMPORTSTYLE"), QStringLiteral("COLUMN_2"),
                                QStringLiteral("137")));
    dialog = std::make_unique<TfrmGenMultXml>(nullptr);
    open("members.xls");
    EXPECT_EQ(box("CheckBox1")->isEnabled(), false); // column 1 is "abc" now
    EXPECT_EQ(box("CheckBox2")->isEnabled(), false); // column 2 is QQ, which has no box
    QStringList lines;
    ASSERT_TRUE(dialog->GetRowFields(2, lines));
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"abc=示例科技有限公司", "137=张三"}));
}

TEST_F(FieldChooserTest, AListThatCannotBeOpenedSaysWhyAndChangesNothing)
{
    struct Case {
        const char *file;
        const char *text;
        std::function<void()> reader = {}; // puts another reader in place of the built one
    } const cases[] = {
        {"encrypted.xls", "打开文件出错,请确认文件是否存在\n文件已加密，无法读取"},
        {"damaged.xls",
         "打开文件出错,请确认文件是否存在\n文件已损坏，或不是 Excel 97-2003 工作簿（.xls）"},
        {"missing.xls", "打开文件出错,请确认文件是否存在"},
        {"members.xls", "打开文件出错,请确认文件是否存在\n文件已损坏，无法读取",
         [this] { useFakeXlsReader(env().temp(), R"("$real" "$1" | head -c 40; kill -KILL $$)"); }},
        {"members.xls",
         "打开文件出错,请确认文件是否存在\n无法启动表格读取程序 "
         "quillet-xlsreader，请重新安装本程序",
         [this] {
             auto settings = platform::XlsWorkbook::readerSettings();
             settings.program = env().temp() + QStringLiteral("/none");
             platform::XlsWorkbook::setReaderSettings(settings);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ui.boxes.shown.clear();
        if (c.reader)
            c.reader();
        open(c.file);
        ASSERT_EQ(ui.boxes.shown.size(), 1u);
        EXPECT_EQ(ui.boxes.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
        EXPECT_EQ(states(), QStringLiteral("-----------"));
        EXPECT_EQ(dialog->GetRowCount(), 0);
        EXPECT_TRUE(dialog->isEnabled()); // the wait window gave it back
    }
    // A cancelled file dialog does nothing.
    QTest::mouseClick(dialog->btnSelectfile, Qt::LeftButton);
    EXPECT_EQ(ui.boxes.shown.size(), 1u);
}

// Damaged workbooks on which freexl reads out of bounds: refused by the reader (or fatal to it),
// never to this process.
TEST_F(FieldChooserTest, AListThatMakesTheSpreadsheetLibraryMisbehaveIsCalledDamaged)
{
    for (const char *file : {"freexl-stack-overread.xls", "freexl-heap-overread.xls"}) {
        SCOPED_TRACE(file);
        ui.boxes.shown.clear();
        open(file);
        ASSERT_EQ(ui.boxes.shown.size(), 1u);
        EXPECT_TRUE(ui.boxes.last().text.startsWith(
            QStringLiteral("打开文件出错,请确认文件是否存在\n文件已损坏")))
            << ui.boxes.last().text.toStdString();
        EXPECT_EQ(states(), QStringLiteral("-----------"));
        EXPECT_EQ(dialog->GetRowCount(), 0);
    }
}

// Saves what a user sees for a look by eye:
//   QUILLET_SCREENSHOT=/tmp/shots QT_QPA_PLATFORM=xcb
//     tests/with_window_manager.sh openbox build/test/tests/cardmgmt_tests
//     --gtest_filter='FieldChooserTest.Screenshot'
TEST_F(FieldChooserTest, Screenshot)
{
    QUILLET_SKIP_WITHOUT_SCREENSHOTS();
    const QString folder = screenshotFolder();
    dialog->show();
    ASSERT_TRUE(waitUntilShown(dialog.get()));
    ASSERT_TRUE(dialog->grab().save(folder + QStringLiteral("/field_chooser.png")));
    open("members.xls");
    ASSERT_TRUE(waitUntilShown(dialog.get()));
    ASSERT_TRUE(dialog->grab().save(folder + QStringLiteral("/field_chooser_opened.png")));
}

} // namespace
} // namespace quillet::test
