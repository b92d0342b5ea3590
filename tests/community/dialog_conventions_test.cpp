// What every dialog does as a desktop user expects: Escape closes it as its close or cancel
// button does, Enter in a one-line field confirms while memos keep Enter for their lines (the
// rest of Enter: enter_key_test.cpp), Tab moves on from a memo, and list rows are high enough for
// their text.
#include "card/ufrm2Items.h"
#include "card/ufrm2Itemsbig.h"
#include "card/ufrmText.h"
#include "cardmgmt/ufrmCompany.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt/ufrmNewDept.h"
#include "cardmgmt/ufrmSelectCardUser.h"
#include "cardmgmt/ufrmSelectCert.h"
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmExhbInputGrName.h"
#include "community/ufrmGrInfoManage.h"
#include "community/ufrmGroupAddRes.h"
#include "community/ufrmGroupCreate.h"
#include "community/ufrmGroupCreateCompany.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uKeyboardRules.h"
#include "group_test_support.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace quillet::test;

namespace
{

using MakeDialog = std::function<std::unique_ptr<QDialog>(QWidget *owner)>;

// Each test builds its dialogs owned by `window`, shows them over it and sends keys with QTest
// straight to widgets rather than through the X server.
class DialogConventions : public DialogsOverAWindow
{
  public:
    // Shown over the window, as the user meets it.
    void present(QDialog *d)
    {
        // Showing and then activating the dialog gives it the keyboard focus, so later setFocus
        // calls and key clicks reach its widgets; the helper asserts, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop their test when the window never shows.
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d, kEventWaitMs));
    }

    static void key(QDialog *d, Qt::Key k)
    {
        // The key goes to the widget holding the dialog's focus, or to the dialog itself when none
        // does, as a user's key press would.
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, k);
    }

    // Built once per test and read by the table lambdas through `this`; `requests[0]` is used for
    // the one-request dialog, so it needs at least one entry.
    const TRecordList<tagEnumApplyParam> requests = joinRequests();
    // A member, so it lives for the whole test body and covers every dialog built in it.
    const quillet::ui::KeyboardRules keyboard{*qApp}; // Enter as the client has it
};

TEST_F(DialogConventions, EscapeClosesEveryKindOfDialogAsItsCloseOrCancelButtonDoes)
{
    // Each entry names the dialog for failure messages and makes a fresh one owned by `window`.
    const struct {
        const char *what;
        MakeDialog make;
    } kinds[] = {
        {"join requests",
         [this](QWidget *o) { return std::make_unique<TfrmGroupjoindeal>(o, requests); }},
        {"one join request",
         [this](QWidget *o) { return std::make_unique<TfrmGroupApplydeal>(o, requests[0]); }},
        {"join message", [](QWidget *o) { return std::make_unique<TfrmGroupjoinmessage>(o); }},
        {"item text", [](QWidget *o) { return std::make_unique<TfrmText>(o); }},
        {"item value", [](QWidget *o) { return std::make_unique<Tfrm2Items>(o); }},
        {"item value of several lines",
         [](QWidget *o) { return std::make_unique<Tfrm2Itemsbig>(o); }},
        {"exhibition group name",
         [](QWidget *o) { return std::make_unique<TfrmExhbInputName>(o, QStringLiteral("群")); }},
        {"certificate chooser",
         [](QWidget *o) { return std::make_unique<TfrmSelectCert>(o, QString()); }},
        {"member list fields", [](QWidget *o) { return std::make_unique<TfrmGenMultXml>(o); }},
    };
    for (const auto &kind : kinds) {
        // The unique_ptr deletes each dialog at the end of its round, whether or not Escape closed
        // it.
        const std::unique_ptr<QDialog> d = kind.make(&window);
        ASSERT_NO_FATAL_FAILURE(present(d.get()));
        // QDialog::Rejected is 0, which is also the result a dialog has before anything closed it;
        // setting -1 first means a Rejected result afterwards can only come from the Escape.
        d->setResult(-1);
        key(d.get(), Qt::Key_Escape);
        // Both checks are needed: a dialog that hid itself with another result, or kept the Escape
        // and stayed open, fails here.
        EXPECT_FALSE(d->isVisible()) << kind.what;
        EXPECT_EQ(d->result(), QDialog::Rejected) << kind.what;
    }
}

// The item dialogs' value fields and memos are tried with the card dialogs; here the other fields.
TEST_F(DialogConventions, EnterInAOneLineFieldConfirms)
{
    using Field = std::function<QWidget *(QDialog *)>;
    // Each case pairs a dialog with the one-line field, reached through its public member, that
    // Enter is pressed in.
    const struct {
        const char *what;
        MakeDialog make;
        Field field;
    } cases[] = {
        {"item prefix", [](QWidget *o) { return std::make_unique<Tfrm2Items>(o); },
         [](QDialog *d) { return static_cast<Tfrm2Items *>(d)->Edit1; }},
        {"prefix beside a memo", [](QWidget *o) { return std::make_unique<Tfrm2Itemsbig>(o); },
         [](QDialog *d) { return static_cast<Tfrm2Itemsbig *>(d)->Edit1; }},
        {"join message", [](QWidget *o) { return std::make_unique<TfrmGroupjoinmessage>(o); },
         [](QDialog *d) { return static_cast<TfrmGroupjoinmessage *>(d)->Edit1; }},
        {"exhibition group name",
         [](QWidget *o) { return std::make_unique<TfrmExhbInputName>(o, QStringLiteral("群")); },
         [](QDialog *d) { return static_cast<TfrmExhbInputName *>(d)->Edit1; }},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<QDialog> d = c.make(&window);
        ASSERT_NO_FATAL_FAILURE(present(d.get()));
        QWidget *field = c.field(d.get());
        // The field is focused as if clicked, so it is the dialog's focus widget when Return
        // reaches it.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("ab"));
        QTest::keyClick(field, Qt::Key_Return);
        // Hidden and Accepted together: a dialog closed by reject, or left open, fails.
        EXPECT_FALSE(d->isVisible()) << c.what;
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.what;
    }
}

// Every multi-line field leaves Tab and Shift+Tab to move the focus, as a Windows memo does, so
// the buttons after it are reached with Tab; Ctrl+Tab types a tab in it.
TEST_F(DialogConventions, TabMovesOnFromEveryMemoAndCtrlTabTypesATab)
{
    // The group and department only seed the dialogs that need one; the lambdas capture them by
    // reference, so they are declared before the table that uses them.
    tagEnumGroupParam group;
    group.groupid = QStringLiteral("g-partners");
    group.memlevel = 10;
    tagResourceOwner department;
    department.Id = QStringLiteral("d-rd");
    const struct {
        const char *what;
        MakeDialog make;
        // Compared with what findChildren finds, so a dialog gaining or losing a memo fails the
        // count.
        int memos; // the multi-line fields it has, read-only ones among them
    } dialogs[] = {
        {"新建公告",
         [&](QWidget *o) {
             return std::make_unique<TfrmGroupAddRes>(o, department.Scope, kResourceNotice,
                                                      department);
         },
         1},
        {"编辑部门信息", [](QWidget *o) { return std::make_unique<TfrmNewDept>(o); }, 1},
        {"群设置", [&](QWidget *o) { return std::make_unique<TfrmGrInfoManage>(o, group); }, 1},
        {"创建群",
         [](QWidget *o) { return std::make_unique<TfrmGroupCreate>(o, QStringLiteral("0")); }, 1},
        {"创建单位群", [](QWidget *o) { return std::make_unique<TfrmGroupCreateCompany>(o); }, 1},
        {"单位基本信息", [](QWidget *o) { return std::make_unique<TfrmCompany>(o); }, 2},
        {"item text", [](QWidget *o) { return std::make_unique<TfrmText>(o); }, 1},
        {"item value of several lines",
         [](QWidget *o) { return std::make_unique<Tfrm2Itemsbig>(o); }, 1},
        {"加入请求",
         [this](QWidget *o) { return std::make_unique<TfrmGroupApplydeal>(o, requests[0]); }, 1},
    };
    for (const auto &dialog : dialogs) {
        const std::unique_ptr<QDialog> d = dialog.make(&window);
        ASSERT_NO_FATAL_FAILURE(present(d.get()));
        // findChildren searches the whole widget tree, so memos inside panels and read-only memos
        // are counted too.
        const QList<QPlainTextEdit *> memos = d->findChildren<QPlainTextEdit *>();
        EXPECT_EQ(memos.size(), dialog.memos) << dialog.what;
        for (QPlainTextEdit *memo : memos) {
            SCOPED_TRACE(std::string(dialog.what) + ", " + memo->objectName().toStdString());
            // A known text shows a typed tab at once: "ab" becomes "ab\t".
            memo->setPlainText(QStringLiteral("ab"));
            memo->setFocus();
            // Without the focus in the memo the Tab checks below would prove nothing, so the whole
            // test stops here.
            ASSERT_EQ(QApplication::focusWidget(), memo);
            QTest::keyClick(memo, Qt::Key_Tab);
            QWidget *next = QApplication::focusWidget();
            EXPECT_NE(next, memo) << "Tab kept";
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab")) << "Tab typed";
            // When Tab moved the focus out of the application, `next` is null, no Shift+Tab is
            // sent and the check below reports it.
            if (next)
                QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), memo) << "Shift+Tab did not come back";
            // Shift+Tab from the memo itself must also leave it, not only return to it.
            QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_NE(QApplication::focusWidget(), memo) << "Shift+Tab kept";
            // The cursor goes to the end so the tab from Ctrl+Tab lands after "ab", giving "ab\t";
            // a read-only memo must still read "ab".
            memo->setFocus();
            memo->moveCursor(QTextCursor::End);
            QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), memo) << "Ctrl+Tab moved the focus";
            EXPECT_EQ(memo->toPlainText(),
                      memo->isReadOnly() ? QStringLiteral("ab") : QStringLiteral("ab\t"));
        }
    }
}

// Rows are measured in dialogs whose lists are filled in their constructors, filled after showing,
// or filled by a timer.
TEST_F(DialogConventions, ListRowsAreHighEnoughForTheirText)
{
    // The row holds a laid-out line of its text (the font that draws Chinese may stand taller
    // than the one asked for) with a pixel to spare above and below.
    const auto needed = [](const QTreeWidgetItem *item, const QFont &font) {
        // "gy" is added so the line's height counts descenders even when the row's own text has
        // none.
        QTextLayout layout(item->text(0) + QStringLiteral("gy"), font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A line width of 1e6 keeps all the text on one line, so the height is that of a single
        // line.
        line.setLineWidth(1e6);
        layout.endLayout();
        // The taller of the laid-out line and the font's own metrics, plus one pixel above and one
        // below: a line of 17.3 pixels against metrics of 17 gives ceil 18, then 18 + 2 = 20.
        return std::max(static_cast<int>(std::ceil(line.height())), QFontMetrics(font).height()) +
               2;
    };
    using List = std::function<QTreeWidget *(QDialog *)>;
    // For dialogs whose rows already exist once they are constructed.
    const auto nothingToLoad = [](QDialog *) { return true; };
    const struct {
        const char *what;
        MakeDialog make;
        List list;
        std::function<bool(QDialog *)> loaded; // what the dialog loads once shown is there
    } lists[] = {
        {"join requests",
         [this](QWidget *o) { return std::make_unique<TfrmGroupjoindeal>(o, requests); },
         [](QDialog *d) { return static_cast<TfrmGroupjoindeal *>(d)->ListView1; }, nothingToLoad},
        {"certificates", [](QWidget *o) { return std::make_unique<TfrmSelectCert>(o, QString()); },
         [](QDialog *d) { return static_cast<TfrmSelectCert *>(d)->ListView1; }, nothingToLoad},
        {"contact chooser", [](QWidget *o) { return std::make_unique<TfrmAddGroupContact>(o); },
         [](QDialog *d) { return static_cast<TfrmAddGroupContact *>(d)->ListView1; },
         [](QDialog *d) {
             // Loaded once the contacts have arrived as at least one row.
             return static_cast<TfrmAddGroupContact *>(d)->ListView1->topLevelItemCount() > 0;
         }},
        {"group contacts",
         [](QWidget *o) {
             return std::make_unique<TfrmGroupcontact>(o, QStringLiteral("合作伙伴群"),
                                                       QStringLiteral("g-partners"));
         },
         [](QDialog *d) { return static_cast<TfrmGroupcontact *>(d)->ListView1; },
         [](QDialog *d) {
             // Loaded once the group's contacts have arrived as at least one row.
             return static_cast<TfrmGroupcontact *>(d)->ListView1->topLevelItemCount() > 0;
         }},
        {"card holders", [](QWidget *o) { return std::make_unique<TfrmSelectCardUser>(o); },
         [](QDialog *d) { return static_cast<TfrmSelectCardUser *>(d)->lvAllCardUser; },
         [](QDialog *d) { return !static_cast<TfrmSelectCardUser *>(d)->Timer1->isActive(); }},
    };
    for (const auto &l : lists) {
        const std::unique_ptr<QDialog> d = l.make(&window);
        ASSERT_NO_FATAL_FAILURE(present(d.get()));
        QTreeWidget *list = l.list(d.get());
        // waitUntil returns whether the condition came true; if it never does, the test stops with
        // the dialog's name.
        ASSERT_TRUE(waitUntil([&] { return l.loaded(d.get()); })) << l.what;
        // A list that loaded nothing gets a sample two-column row, so there is always a first row
        // to measure.
        if (list->topLevelItemCount() == 0)
            new QTreeWidgetItem(list, {QStringLiteral("张三"), QStringLiteral("示例科技有限公司")});
        const QTreeWidgetItem *row = list->topLevelItem(0);
        // The row's rectangle as the view lays it out, which is the height the user sees.
        const int height = list->visualItemRect(row).height();
        EXPECT_GE(height, needed(row, list->font())) << l.what;
        // Closed before the unique_ptr deletes it, so the next dialog is shown over the window
        // alone.
        d->close();
    }
}

} // namespace
