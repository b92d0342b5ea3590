// The keyboard after a dialog where the user stays in the program, under a real window manager
// (keyboard_wm_support.h).
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmGrInfoManage.h"
#include "community/ufrmGroupAddRes.h"
#include "community/ufrmGroupSearch.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uLoginMethod.h"
#include "keyboard_wm_support.h"
#include "shell/ufrmModifyPwd.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillet::test;

namespace
{

// A request answered in 加入请求 (opened by a double click in 外部申请加入群请求) with a key or
// the pointer: once it closed, 外部申请加入群请求 has the keyboard on its list again.
TEST_F(KeyboardUnderAWindowManager, AnsweringAJoinRequestGivesTheListTheKeyboardBack)
{
    reseed([](Json::Value &s) { seedJoinRequests(s, 4); });
    const struct {
        const char *how;
        std::function<void(KeyboardUnderAWindowManager &, TfrmGroupApplydeal *)> answer;
        bool answered;
    } ways[] = {
        {"Escape", [](auto &t, TfrmGroupApplydeal *) { t.press({keysym::Escape}, false); }, false},
        {"Enter on 同意",
         [](auto &t, TfrmGroupApplydeal *d) {
             t.tabTo(d->Button1);
             t.press({keysym::Return}, false);
         },
         true},
        {"Space on 拒绝",
         [](auto &t, TfrmGroupApplydeal *d) {
             t.tabTo(d->Button2);
             t.press({keysym::Space}, false);
         },
         true},
        {"the keypad's Enter on 同意",
         [](auto &t, TfrmGroupApplydeal *d) {
             t.tabTo(d->Button1);
             t.press({keysym::KeypadEnter}, false);
         },
         true},
        {"a click on 同意",
         [](auto &t, TfrmGroupApplydeal *d) { t.clickAt(d->Button1, d->Button1->rect().center()); },
         true},
    };
    const TRecordList<tagEnumApplyParam> requested = joinRequests(4);
    TfrmGroupjoindeal list(&window, requested);
    ASSERT_NO_FATAL_FAILURE(showModal(&list, list.ListView1));
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        const int rows = list.ListView1->topLevelItemCount();
        ASSERT_GT(rows, 0);
        QTreeWidgetItem *row = list.ListView1->topLevelItem(0);
        list.ListView1->setCurrentItem(row);
        bool seen = false;
        whenModal<TfrmGroupApplydeal>([&](TfrmGroupApplydeal *d) {
            seen = true;
            ASSERT_TRUE(keyboardIn(d, nullptr)) << "as 加入请求 came up";
            way.answer(*this, d);
        });
        clickAt(list.ListView1->viewport(), list.ListView1->visualItemRect(row).center(), 2);
        ASSERT_TRUE(waitUntil([&] {
            return HasFatalFailure() || (seen && QApplication::activeModalWidget() == &list);
        })) << "加入请求 never came or never closed";
        EXPECT_EQ(list.ListView1->topLevelItemCount(), way.answered ? rows - 1 : rows);
        EXPECT_TRUE(keyboardIn(&list, list.ListView1));
        if (HasFatalFailure())
            return;
    }
}

// 全部同意 asks "处理确认！", answers every request behind a wait window and says
// "处理完成！"; each box and the wait window hand the keyboard back, and once the list closed
// the window under it has it on the field it had.
TEST_F(KeyboardUnderAWindowManager, AnsweringEveryJoinRequestGivesTheWindowTheKeyboardBack)
{
    reseed([](Json::Value &s) { seedJoinRequests(s, 4); });
    const TRecordList<tagEnumApplyParam> requested = joinRequests(4);
    auto *list = new TfrmGroupjoindeal(&window, requested);
    list->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_NO_FATAL_FAILURE(showModal(list, list->ListView1));
    const xcb_window_t listId = X11Desk::idOf(list);
    ASSERT_NO_FATAL_FAILURE(tabTo(list->Button1));
    bool asked = false, done = false;
    whenBox(QStringLiteral("处理确认！"), [&](QMessageBox *box) {
        asked = true;
        ASSERT_TRUE(keyboardIn(box, nullptr));
        whenBox(QStringLiteral("处理完成！"), [&](QMessageBox *second) {
            done = true;
            ASSERT_TRUE(keyboardIn(second, nullptr));
            press({keysym::Return}, false);
        });
        press({keysym::Return}, false);
    });
    press({keysym::Return}, false);
    ASSERT_TRUE(waitUntil([&] { return HasFatalFailure() || (done && !desk.viewable(listId)); }))
        << "asked " << asked << ", done " << done;
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(keyboardIn(&window, field));
}

// 新建公告 is filled with the keyboard alone (Tab leaves the text for the buttons after it) and
// published with Enter behind a wait window; the window under it has the keyboard back.
TEST_F(KeyboardUnderAWindowManager, PublishingANoticeGivesTheWindowTheKeyboardBack)
{
    tagDEPARTMENT research;
    research.departid = QStringLiteral("d-rd");
    research.departname = QStringLiteral("研发部");
    const tagResourceOwner department = tagResourceOwner::Of(research);
    TfrmGroupAddRes dialog(&window, department.Scope, kResourceNotice, department);
    ASSERT_NO_FATAL_FAILURE(showModal(&dialog, dialog.Edit1));
    type("notice");
    press({keysym::Tab});
    ASSERT_EQ(QApplication::focusWidget(), dialog.Memo1);
    type("text");
    press({keysym::Tab});
    EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("text")) << "Tab typed in the text";
    EXPECT_NE(QApplication::focusWidget(), dialog.Memo1) << "Tab kept by the text";
    ASSERT_NO_FATAL_FAILURE(tabTo(dialog.Edit1));
    ASSERT_TRUE(enterThenAnswerBox(QStringLiteral("发布成功"), [&] { return !dialog.isVisible(); }))
        << "not published: " << describe(QApplication::activeModalWidget());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(keyboardIn(&window, field));
}

// 申请加入 from 查找群, with the keyboard alone: the search behind a wait window, the box that asks
// for contacts, the contact chooser that loads behind one, 申请加入 itself, the request sent
// behind another and the box that answers it; each hands the keyboard back, and at the end the
// search window has it on the button that started it.
TEST_F(KeyboardUnderAWindowManager, ApplyingToJoinAGroupGivesTheSearchWindowTheKeyboardBack)
{
    reseed([](Json::Value &s) {
        Json::Value open = s["groups"][2]; // 开放群: searchable, not joined
        open["groupid"] = "g-club";
        open["groupno"] = "10009";
        open["groupname"] = "club";
        s["groups"].append(open);
    });
    TfrmGroupSearch search(&window);
    ASSERT_NO_FATAL_FAILURE(showModal(&search, nullptr));
    ASSERT_NO_FATAL_FAILURE(tabTo(search.edtKeyword));
    type("club");
    press({keysym::Return});
    ASSERT_TRUE(waitUntil([&] { return search.ListView1->topLevelItemCount() == 1; }))
        << "not found";
    ASSERT_TRUE(keyboardIn(&search, search.edtKeyword)) << "after the search";
    ASSERT_NO_FATAL_FAILURE(tabTo(search.ListView1));
    press({keysym::Space}); // chooses the row
    ASSERT_NO_FATAL_FAILURE(tabTo(search.btnJoin));

    std::vector<std::string> steps;
    whenBox(QStringLiteral("请指定单位联系人"), [&](QMessageBox *box) {
        steps.push_back("asked for contacts");
        ASSERT_TRUE(keyboardIn(box, nullptr));
        whenModal<TfrmAddGroupContact>([&](TfrmAddGroupContact *picker) {
            steps.push_back("contacts");
            ASSERT_TRUE(waitUntil([&] { return picker->ListView1->topLevelItemCount() > 0; }));
            ASSERT_TRUE(keyboardIn(picker, nullptr)) << "once its contacts came";
            tabTo(picker->ListView1);
            press({keysym::Space}); // chooses the first contact
            whenModal<TfrmGroupjoinmessage>([&](TfrmGroupjoinmessage *message) {
                steps.push_back("message");
                ASSERT_TRUE(keyboardIn(message, message->Edit1));
                press({'h', 'i'});
                auto *poll = new QTimer;
                QObject::connect(poll, &QTimer::timeout, [&, poll] {
                    auto *answer = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    if (!answer || !answer->isVisible())
                        return;
                    poll->deleteLater();
                    poll->stop();
                    steps.push_back("answered: " + answer->text().toStdString());
                    EXPECT_TRUE(keyboardIn(answer, nullptr));
                    press({keysym::Return}, false);
                });
                poll->start(5);
                press({keysym::Return}, false);
            });
            press({keysym::Return}, false);
        });
        press({keysym::Return}, false);
    });
    press({keysym::Return}, false);
    ASSERT_TRUE(waitUntil([&] {
        return HasFatalFailure() ||
               (steps.size() == 4 && QApplication::activeModalWidget() == &search);
    })) << ::testing::PrintToString(steps)
        << ", the modal window " << describe(QApplication::activeModalWidget()) << " "
        << (qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                ? qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                      ->text()
                      .toStdString()
                : std::string());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(steps.back(), "answered: 加入成功");
    EXPECT_TRUE(keyboardIn(&search, search.btnJoin));
}

// Qt may hold no window active while the X server has the keyboard in one: it heard the window
// lose it and not get it back (a window manager that moves it away and back as it hands it on,
// or a modal window over it that closed before the window manager acted). The program asks for
// the window again, and Qt has it too.
TEST_F(KeyboardUnderAWindowManager, QtIsToldOfTheKeyboardItMissed)
{
    QDialog over(&window);
    over.resize(300, 120);
    (new QLineEdit(&over))->setGeometry(20, 20, 200, 26);
    over.show();
    ASSERT_TRUE(keyboardIn(&over, nullptr));
    desk.setKeyboard(X11Desk::idOf(&window));
    ASSERT_TRUE(keyboardIn(&window, field));
    // The news Qt then misses: the window lost the keyboard, which the X server keeps there.
    const std::size_t before = requests.log.size();
    desk.tellFocusOut(X11Desk::idOf(&window));
    ASSERT_TRUE(waitUntil([&] {
        return requests.log.find(" Qt: inactive QWidget;", before) != std::string::npos;
    })) << "Qt never heard the window lose the keyboard: "
        << keyboardNow();
    EXPECT_TRUE(keyboardIn(&window, field));
}

// 群联系人 loads its contacts behind a wait window as it opens; once that closed, it has the
// keyboard, on its list.
TEST_F(KeyboardUnderAWindowManager, GroupContactsHaveTheKeyboardOnceLoaded)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        TfrmGroupcontact dialog(&window, QStringLiteral("合作伙伴群"),
                                QStringLiteral("g-partners"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_TRUE(waitUntil([&] { return dialog.ListView1->topLevelItemCount() > 0; }));
        EXPECT_TRUE(keyboardIn(&dialog, dialog.ListView1));
        dialog.reject();
        EXPECT_TRUE(keyboardIn(&window, field));
        if (HasFailure())
            return;
    }
}

} // namespace
