// The keyboard where the user goes elsewhere while a dialog waits on the service (another
// program activated or clicked, the program minimised, another workspace, the desktop clicked,
// Alt+Tab through the program's windows to another program, one other program then another)
// or stays, under a real window manager (keyboard_wm_support.h): gone, it stays where they put
// it and the program brings no window back until they come back; stayed, the window under the
// dialog has it back with the focus where it was.
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufrmNewDept.h"
#include "community/ufrmGrInfoManage.h"
#include "community/ufrmGroupAddRes.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uLoginMethod.h"
#include "keyboard_wm_support.h"
#include "shell/ufrmModifyPwd.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

using namespace quillet::test;

namespace
{

constexpr Away kMoves[] = {
    Away::Stays,          Away::ActivatesOther, Away::ClicksOther, Away::MinimisesProgram,
    Away::OtherWorkspace, Away::ClicksDesktop,  Away::AltTabs,     Away::BetweenOthers};

tagEnumGroupParam partnersGroup()
{
    tagEnumGroupParam group;
    group.groupid = QStringLiteral("g-partners");
    group.groupname = QStringLiteral("合作伙伴群");
    group.memlevel = 10;
    return group;
}

// 加入请求, opened by a double click in 外部申请加入群请求, answered with Enter on 同意: its wait
// window and it close onto the list.
TEST_F(KeyboardUnderAWindowManager, AJoinRequestAnsweredWhileTheUserIsElsewhere)
{
    constexpr int kRequests = static_cast<int>(std::size(kMoves)) + 1;
    reseed([](Json::Value &s) { seedJoinRequests(s, kRequests); });
    moveAwayDuring("agreegroup", &window);
    const TRecordList<tagEnumApplyParam> requested = joinRequests(kRequests);
    TfrmGroupjoindeal list(&window, requested);
    ASSERT_NO_FATAL_FAILURE(showModal(&list, list.ListView1));
    for (const Away move : kMoves) {
        SCOPED_TRACE(nameOf(move));
        away = move;
        const int rows = list.ListView1->topLevelItemCount();
        QTreeWidgetItem *row = list.ListView1->topLevelItem(0);
        ASSERT_NE(row, nullptr);
        list.ListView1->setCurrentItem(row);
        QPointer<TfrmGroupApplydeal> request;
        whenModal<TfrmGroupApplydeal>([&](TfrmGroupApplydeal *d) {
            request = d;
            ASSERT_TRUE(keyboardIn(d, nullptr)) << "as 加入请求 came up";
            tabTo(d->Button1);
            press({keysym::Return}, false);
        });
        clickAt(list.ListView1->viewport(), list.ListView1->visualItemRect(row).center(), 2);
        ASSERT_TRUE(waitUntil([&] {
            return HasFatalFailure() ||
                   (request.isNull() && QApplication::activeModalWidget() == &list &&
                    list.ListView1->topLevelItemCount() == rows - 1);
        })) << "加入请求 never came, or was not answered";
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(cameBackAfter(move, &window));
        EXPECT_TRUE(keyboardIn(&list, list.ListView1));
        if (HasFailure())
            return;
    }
}

// 编辑部门信息 submitted with Enter on 提交: the card page changes the description behind a
// wait window and says "部门信息修改成功".
TEST_F(KeyboardUnderAWindowManager, ADepartmentSubmittedWhileTheUserIsElsewhere)
{
    // The card page stands where the main window shows it, in place of the window.
    window.hide();
    TfmQuilletMain page(nullptr);
    page.setGeometry(60, 40, 1000, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] {
        return page.RootNode() && page.RootNode()->childCount() > 0 && !page.WaitForm;
    })) << "the departments never came";
    QTreeWidgetItem *research = nullptr;
    for (int i = 0; i < page.RootNode()->childCount(); ++i)
        if (page.RootNode()->child(i)->text(0) == QStringLiteral("研发部"))
            research = page.RootNode()->child(i);
    ASSERT_NE(research, nullptr);
    page.TreeView1->setCurrentItem(research);
    // The person activates the page once the window manager shows it (from a task bar: a click
    // would land in a list). fluxbox may drop the first request after windows of the program
    // closed while it had not the keyboard, as it drops a click: the person asks once more.
    const xcb_window_t pageId = X11Desk::idOf(&page);
    ASSERT_TRUE(waitUntil([&] { return desk.viewable(pageId); }))
        << "the page never came on the screen";
    for (int tries = 0; tries < 2 && !requests.programWindows.count(desk.focus()); ++tries) {
        ASSERT_TRUE(person->desk().windowManagerCaughtUp(pageId));
        person->desk().activate(pageId);
        ASSERT_TRUE(person->desk().windowManagerCaughtUp(pageId));
        ASSERT_TRUE(desk.caughtUp(pageId));
    }
    page.TreeView1->setFocus();
    ASSERT_TRUE(keyboardIn(&page, page.TreeView1)) << "as the page came up";
    moveAwayDuring("updatedepartdesc", &page, Waits::InAJob);
    const FailOnBox failed(QStringLiteral("部门信息修改失败"), [this] {
        return "the person's move: \"" + person->failure() + "\"; " + keyboardNow();
    });
    for (const Away move : kMoves) {
        SCOPED_TRACE(nameOf(move));
        away = move;
        bool submitted = false, answered = false;
        whenModal<TfrmNewDept>([&](TfrmNewDept *d) {
            ASSERT_TRUE(keyboardIn(d, nullptr)) << "as 编辑部门信息 came up";
            tabTo(d->Button_save);
            submitted = true;
            press({keysym::Return}, false);
        });
        whenBox(QStringLiteral("部门信息修改成功"), [&](QMessageBox *box) {
            answered = true;
            answerBox(box, move, &page);
        });
        page.menu_e_editdeptClick();
        ASSERT_TRUE(submitted) << "编辑部门信息 never came";
        ASSERT_TRUE(answered) << "no box said the department was changed";
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(keyboardIn(&page, page.TreeView1));
        if (HasFailure())
            return;
    }
}

// 新建共享 filled with the keyboard alone (a title, Tab, a text, Shift+Tab back to the title) and
// published with Enter: "addresource" behind a wait window, its recipients behind another, and
// the box "发布成功" answered with Enter, after which the dialog closes too.
class PublishingAShare
{
  public:
    explicit PublishingAShare(KeyboardUnderAWindowManager &t) : t_(t) {}

    void publish(Away move)
    {
        const tagEnumGroupParam group = partnersGroup();
        const tagResourceOwner owner = tagResourceOwner::Of(group);
        TfrmGroupAddRes dialog(&t_.window, owner.Scope, kResourceShare, owner);
        ASSERT_NO_FATAL_FAILURE(t_.showModal(&dialog, dialog.Edit1));
        t_.type("title");
        t_.press({keysym::Tab});
        ASSERT_EQ(QApplication::focusWidget(), dialog.Memo1);
        t_.type("text");
        ASSERT_TRUE(t_.desk.pressChord(keysym::Shift, keysym::Tab));
        ASSERT_TRUE(t_.desk.caughtUp(X11Desk::idOf(&dialog)));
        ASSERT_EQ(QApplication::focusWidget(), dialog.Edit1) << "Shift+Tab from the text";
        bool answered = false;
        whenBox(QStringLiteral("发布成功"), [&](QMessageBox *box) {
            answered = true;
            t_.answerBox(box, move, &t_.window);
        });
        t_.press({keysym::Return}, false);
        ASSERT_TRUE(waitUntil([&] { return answered && !dialog.isVisible(); }))
            << "not published: " << describe(QApplication::activeModalWidget());
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(t_.keyboardIn(&t_.window, t_.field));
    }

  private:
    KeyboardUnderAWindowManager &t_;
};

TEST_F(KeyboardUnderAWindowManager, AShareSentWhileTheUserIsElsewhere)
{
    moveAwayDuring("addresource", &window);
    PublishingAShare share(*this);
    for (const Away move : kMoves) {
        SCOPED_TRACE(nameOf(move));
        away = move;
        ASSERT_NO_FATAL_FAILURE(share.publish(move));
        if (HasFailure())
            return;
    }
}

// The box and the dialog close one right after the other: the window manager may hand the
// keyboard on to the window that had it before the program's (the other program's), every time.
TEST_F(KeyboardUnderAWindowManager, AShareSentTwentyTimesInARowGivesTheWindowTheKeyboardBack)
{
    PublishingAShare share(*this);
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE("publishing " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(share.publish(Away::Stays));
        if (HasFailure())
            return;
    }
}

// 修改密码 refused (a wrong old password: the box "原密码错误！" closes onto the dialog, with the
// focus where Enter was pressed) and then done ("修改成功！", and the dialog closes).
TEST_F(KeyboardUnderAWindowManager, APasswordChangedWhileTheUserIsElsewhere)
{
    moveAwayDuring("modifypass", &window);
    QString password = QStringLiteral("demo1234");
    SetSessionLogin(QStringLiteral("demo@example.com"), password);
    int changes = 0;
    for (const Away move : kMoves) {
        SCOPED_TRACE(nameOf(move));
        away = move;
        TfrmModifyPwd dialog(&window);
        ASSERT_NO_FATAL_FAILURE(showModal(&dialog, dialog.Edit_old));
        const QString next = QStringLiteral("newpass%1").arg(++changes);
        const auto submit = [&](const QString &old, const QString &text, auto until) {
            for (QLineEdit *edit : {dialog.Edit_old, dialog.Edit_pwd, dialog.Edit_pwdConfirm})
                edit->clear();
            dialog.Edit_old->setFocus();
            type(old.toStdString());
            press({keysym::Tab});
            type(next.toStdString());
            press({keysym::Tab});
            type(next.toStdString());
            bool answered = false;
            whenBox(text, [&](QMessageBox *box) {
                answered = true;
                answerBox(box, move, &window);
            });
            press({keysym::Return}, false);
            ASSERT_TRUE(waitUntil([&] { return HasFatalFailure() || (answered && until()); }))
                << "no box " << text.toStdString();
        };
        ASSERT_NO_FATAL_FAILURE(
            submit(QStringLiteral("wrong123"), QStringLiteral("原密码错误！"),
                   [&] { return QApplication::activeModalWidget() == &dialog; }));
        EXPECT_TRUE(keyboardIn(&dialog, dialog.Edit_pwdConfirm));
        ASSERT_NO_FATAL_FAILURE(
            submit(password, QStringLiteral("修改成功！"), [&] { return !dialog.isVisible(); }));
        password = next;
        EXPECT_TRUE(keyboardIn(&window, field));
        if (HasFailure())
            break;
    }
    ClearSessionLogin();
}

// 群设置 applies a changed name with Enter, behind a wait window, and says "修改成功！"; the
// dialog stays open, with the focus in the name.
TEST_F(KeyboardUnderAWindowManager, GroupSettingsAppliedWhileTheUserIsElsewhere)
{
    moveAwayDuring("modifygroup", &window);
    tagEnumGroupParam group = partnersGroup();
    TfrmGrInfoManage dialog(&window, group);
    ASSERT_NO_FATAL_FAILURE(showModal(&dialog, nullptr));
    ASSERT_NO_FATAL_FAILURE(tabTo(dialog.edtName));
    for (const Away move : kMoves) {
        SCOPED_TRACE(nameOf(move));
        away = move;
        press({'x'});
        bool answered = false;
        whenBox(QStringLiteral("修改成功！"), [&](QMessageBox *box) {
            answered = true;
            answerBox(box, move, &window);
        });
        press({keysym::Return}, false);
        ASSERT_TRUE(waitUntil([&] {
            return HasFatalFailure() || (answered && QApplication::activeModalWidget() == &dialog);
        })) << "no box said the settings were applied";
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(keyboardIn(&dialog, dialog.edtName));
        if (HasFailure())
            return;
    }
}

// A window shown right after a dialog closed (not modal, over the window under it) has the
// keyboard: the dialog's hand-back does not take it back to the window under.
TEST_F(KeyboardUnderAWindowManager, AWindowShownRightAfterADialogClosedKeepsTheKeyboard)
{
    QDialog dialog(&window);
    dialog.resize(300, 120);
    auto *name = new QLineEdit(&dialog);
    name->setGeometry(20, 20, 200, 26);
    ASSERT_NO_FATAL_FAILURE(showModal(&dialog, name));
    QWidget next(&window, Qt::Window);
    next.setWindowTitle(QStringLiteral("下一个"));
    next.resize(300, 120);
    auto *nextField = new QLineEdit(&next);
    nextField->setGeometry(20, 20, 200, 26);
    dialog.accept();
    next.show();
    EXPECT_TRUE(keyboardIn(&next, nextField));
}

} // namespace
