// The keyboard after a dialog, under a real window manager (openbox, fluxbox or icewm on Xvfb, the
// xcb platform; ctest's community_tests_window_manager_*): the dialogs that call the service while
// they are open are used with keys and the pointer through the X server, against the stand-in,
// and once a dialog, box or wait window has closed, the window it stood over has the keyboard
// again (the X server's focus and Qt's active window) with the focus on the widget that had it.
// Elsewhere (offscreen) the tests skip.
#include "common/X11Desk.h"
#include "community/ufrmAddGroupContact.h"
#include "community/ufrmGrInfoManage.h"
#include "community/ufrmGroupAddRes.h"
#include "community/ufrmGroupSearch.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uKeyboardRules.h"
#include "core/uLoginMethod.h"
#include "core/uUiServices.h"
#include "group_test_support.h"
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
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace quillet::test;

namespace
{

// The program's requests that the window manager make one of its windows the active one
// (_NET_ACTIVE_WINDOW), heard on a connection of the test's own (such a message to the root
// window reaches every client that chose the root's structure events), and how many had been
// heard when a window of the program last closed.
class ActivationRequests : public QObject
{
  public:
    ActivationRequests()
        : events_([this](const xcb_generic_event_t &event) {
              if ((event.response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                  reinterpret_cast<const xcb_client_message_event_t &>(event).type == active_) {
                  const auto &m = reinterpret_cast<const xcb_client_message_event_t &>(event);
                  ++heard_;
                  std::ostringstream out;
                  out << " asked for 0x" << std::hex << m.window << " (time " << std::dec
                      << m.data.data32[1] << ");";
                  log += out.str();
              }
          })
    {
        active_ = events_.atom("_NET_ACTIVE_WINDOW");
        // Qt sends it for the root's structure events (not its substructure's).
        events_.select(events_.root(),
                       XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        events_.sync();
        qApp->installEventFilter(this);
    }
    ~ActivationRequests() override { qApp->removeEventFilter(this); }

    // Those the server handled so far.
    int heard()
    {
        events_.sync();
        return heard_;
    }

    std::string log; // the requests and closings, in order
    xcb_window_t lastClosed = XCB_NONE;
    int heardAtLastClose = -1; // none closed yet

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if ((event->type() == QEvent::WindowActivate ||
             event->type() == QEvent::WindowDeactivate) &&
            window && window->isWindow()) {
            log += std::string(event->type() == QEvent::WindowActivate ? " Qt: active "
                                                                       : " Qt: inactive ") +
                   window->metaObject()->className() + ";";
        }
        if (event->type() == QEvent::Hide && window && window->isWindow() &&
            window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip &&
            window->windowHandle() && window->windowHandle()->handle()) {
            lastClosed = X11Desk::idOf(window);
            heardAtLastClose = heard();
            std::ostringstream out;
            out << " closed 0x" << std::hex << lastClosed << " "
                << window->metaObject()->className() << ";";
            log += out.str();
        }
        return false;
    }

  private:
    X11Events events_;
    xcb_atom_t active_ = XCB_NONE;
    int heard_ = 0;
};

std::string describe(const QWidget *widget)
{
    if (!widget)
        return "none";
    std::string text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty())
        text += " " + widget->objectName().toStdString();
    if (widget->isWindow() && !widget->windowTitle().isEmpty())
        text += " \"" + widget->windowTitle().toStdString() + "\"";
    return text;
}

// The next modal box that shows `text`, acted on from the event loop of whoever shows it.
void whenBox(const QString &text, std::function<void(QMessageBox *)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, text, act = std::move(act)] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->text() != text)
            return;
        poll->stop();
        poll->deleteLater();
        act(box);
        if (::testing::Test::HasFatalFailure())
            closeModalWindows();
    });
    poll->start(5);
}

class KeyboardUnderAWindowManager : public DialogsOverAWindow
{
  public:
    void SetUp() override
    {
        DialogsOverAWindow::SetUp();
        if (!desk.available())
            GTEST_SKIP() << "needs the xcb platform under a window manager";
        ASSERT_TRUE(desk.windowManagerRuns()) << "no window manager runs on this display";
        window.setWindowTitle(QStringLiteral("群"));
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(20, 20, 200, 26);
        field->show();
        // The boxes are the real ones: their closing hands the keyboard on too.
        scripted_ = quillet::ui::setMessageBoxes(nullptr);
        window.activateWindow();
        field->setFocus();
        ASSERT_TRUE(keyboardIn(&window, field)) << "before any dialog";
    }

    void TearDown() override
    {
        if (scripted_)
            quillet::ui::setMessageBoxes(scripted_);
        DialogsOverAWindow::TearDown();
    }

    // `target` has the keyboard with the focus on `focus` (null: on one of its widgets): the X
    // server's focus is on it, and Qt has it as the active window and `focus` as the focus widget.
    // Held once the program has handled all it was sent. Waited for until it holds, or the window
    // went, or the keyboard can no longer come: the window manager has let the window that closed
    // last go and shows `target`, the program has handled everything the server sent it and asked
    // the window manager for no window since, and the keyboard is elsewhere; or it is in `target`
    // on another widget.
    ::testing::AssertionResult keyboardIn(QWidget *target, QWidget *focus)
    {
        const xcb_window_t closed = requests.lastClosed;
        const int asked = requests.heardAtLastClose;
        const QPointer<QWidget> alive(target);
        const auto inWindow = [&] {
            return alive && desk.focus() == X11Desk::idOf(alive) &&
                   QApplication::activeWindow() == alive;
        };
        const auto there = [&] {
            return inWindow() && (focus ? QApplication::focusWidget() == focus
                                        : alive->isAncestorOf(QApplication::focusWidget()));
        };
        std::string why; // why the keyboard can no longer come there
        const auto cannotCome = [&] {
            // In the window, the focus stays where the program put it.
            if (inWindow()) {
                why = "the focus is on another widget of the window";
                return desk.caughtUp(X11Desk::idOf(alive)) && !there();
            }
            // Where the X server has it already, it sends Qt no news of it any more.
            if (alive && desk.focus() == X11Desk::idOf(alive)) {
                why = "the X server has it there, and Qt holds another window active or none";
                return desk.caughtUp(X11Desk::idOf(alive)) && !inWindow();
            }
            why = "the window that closed was let go and the program asked for no window since";
            // A window the window manager has still to show is asked for once it is shown.
            if (asked < 0 || desk.framed(closed) || !desk.viewable(X11Desk::idOf(alive)) ||
                !desk.caughtUp(X11Desk::idOf(alive)))
                return false;
            // Asked: the window manager has still to answer, or refused.
            return requests.heard() == asked && !there();
        };
        bool gaveUp = false;
        waitUntil([&] {
            // Held once the program has handled all it was sent and had posted to itself.
            if (there() && desk.caughtUp(X11Desk::idOf(alive)) && there())
                return true;
            if (!alive || !alive->isVisible())
                return true;
            gaveUp = cannotCome();
            return gaveUp;
        });
        if (there())
            return ::testing::AssertionSuccess();
        std::ostringstream out;
        out << (!alive                ? "the window went"
                : !alive->isVisible() ? "the window was hidden"
                : gaveUp              ? "the keyboard can no longer come: " + why
                                      : std::string("the keyboard did not come"))
            << ": expected in " << describe(alive) << " on "
            << (focus ? describe(focus) : std::string("one of its widgets")) << "; the window is 0x"
            << std::hex << (alive ? X11Desk::idOf(alive) : 0) << std::dec << "; " << keyboardNow();
        return ::testing::AssertionFailure() << out.str();
    }

    // Where the keyboard is, as the X server and Qt say, and what led there.
    std::string keyboardNow()
    {
        const xcb_window_t focused = desk.focus();
        const QWidget *holder = nullptr;
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() && w->windowHandle()->handle() && X11Desk::idOf(w) == focused)
                holder = w;
        }
        std::ostringstream out;
        out << "the X server's focus on 0x" << std::hex << focused << std::dec << " ("
            << (holder         ? describe(holder)
                : focused <= 1 ? "no window"
                               : "not the program's: the window manager's")
            << "), Qt's active window " << describe(QApplication::activeWindow()) << ", focus on "
            << describe(QApplication::focusWidget()) << "; in order:" << requests.log;
        return out.str();
    }

    // Presses the keys one after the other, for the window that has the keyboard, and waits until
    // Qt has handled them (not for keys that open a modal window: its loop would hold the wait).
    void press(std::initializer_list<xcb_keysym_t> keys, bool wait = true)
    {
        ASSERT_TRUE(desk.pressKeys(keys)) << "no key of the display gives one of them";
        if (wait && QApplication::activeWindow()) {
            ASSERT_TRUE(desk.caughtUp(X11Desk::idOf(QApplication::activeWindow())));
        }
    }

    // Types the text (letters and digits) into the field that has the focus.
    void type(const std::string &text)
    {
        for (const char c : text)
            ASSERT_NO_FATAL_FAILURE(press({static_cast<xcb_keysym_t>(c)}));
    }

    // Presses Enter, which brings up the box saying `text`; the box has the keyboard and Enter
    // answers it. True once `until` holds after that.
    bool enterThenAnswerBox(const QString &text, const std::function<bool()> &until)
    {
        const auto answered = std::make_shared<bool>(false);
        whenBox(text, [this, text, answered](QMessageBox *box) {
            *answered = true;
            EXPECT_TRUE(keyboardIn(box, nullptr)) << "the box " << text.toStdString();
            press({keysym::Return}, false);
        });
        press({keysym::Return}, false);
        const bool held = waitUntil([&] { return *answered && until(); });
        EXPECT_TRUE(*answered) << "no box " << text.toStdString();
        return held;
    }

    // Tab until the focus is on `widget` (at most once round the window).
    void tabTo(QWidget *widget)
    {
        for (int i = 0; i < 20 && QApplication::focusWidget() != widget; ++i)
            ASSERT_NO_FATAL_FAILURE(press({keysym::Tab}));
        ASSERT_EQ(QApplication::focusWidget(), widget)
            << "Tab never reached " << describe(widget) << ": " << keyboardNow();
    }

    // A click with the real pointer at `at` in `widget` (twice for a double click).
    void clickAt(QWidget *widget, QPoint at, int times = 1)
    {
        QWidget *top = widget->window();
        desk.movePointer(desk.origin(top) + desk.onServer(widget->mapTo(top, at)));
        desk.click(1, times);
    }

    // Shows the dialog modal over the window, as exec() does, once it has the keyboard.
    template <class T> void showModal(T *dialog, QWidget *focus)
    {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_TRUE(keyboardIn(dialog, focus)) << "as it was shown";
    }

    X11Desk desk;
    ActivationRequests requests;
    const quillet::ui::KeyboardRules keyboard{*qApp};
    QLineEdit *field = nullptr;

  private:
    quillet::ui::MessageBoxService *scripted_ = nullptr;
};

// Four join requests of the managed group, a-1 to a-4.
void seedJoinRequests(Json::Value &seed)
{
    Json::Value &applies = seed["groups"][0]["applies"];
    const Json::Value first = applies[0];
    for (int i = 2; i <= 4; ++i) {
        Json::Value another = first;
        another["authid"] = "a-" + std::to_string(i);
        another["peer101"] = "申请单位 " + std::to_string(i);
        applies.append(another);
    }
}

TRecordList<tagEnumApplyParam> fourJoinRequests()
{
    TRecordList<tagEnumApplyParam> list;
    for (int i = 1; i <= 4; ++i) {
        tagEnumApplyParam r = joinRequests()[0];
        r.authid = QStringLiteral("a-%1").arg(i);
        r.peer101 = QStringLiteral("申请单位 %1").arg(i);
        list.push_back(r);
    }
    return list;
}

// A request answered in 加入请求 (opened by a double click in 外部申请加入群请求) with a key or
// the pointer: once it closed, 外部申请加入群请求 has the keyboard on its list again.
TEST_F(KeyboardUnderAWindowManager, AnsweringAJoinRequestGivesTheListTheKeyboardBack)
{
    reseed(seedJoinRequests);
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
    const TRecordList<tagEnumApplyParam> requested = fourJoinRequests();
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
    reseed(seedJoinRequests);
    const TRecordList<tagEnumApplyParam> requested = fourJoinRequests();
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

// 修改密码 changes the password behind a wait window: refused (a wrong old password), the box
// closes onto the dialog with the focus where Enter was pressed; changed, the window under it
// has the keyboard back.
TEST_F(KeyboardUnderAWindowManager, ChangingThePasswordGivesTheKeyboardBack)
{
    SetSessionLogin(QStringLiteral("demo@example.com"), QStringLiteral("demo1234"));
    TfrmModifyPwd dialog(&window);
    ASSERT_NO_FATAL_FAILURE(showModal(&dialog, dialog.Edit_old));
    const auto fill = [&](const char *old) {
        for (QLineEdit *edit : {dialog.Edit_old, dialog.Edit_pwd, dialog.Edit_pwdConfirm})
            edit->clear();
        dialog.Edit_old->setFocus();
        type(old);
        press({keysym::Tab});
        type("newpass1");
        press({keysym::Tab});
        type("newpass1");
    };

    fill("wrong123");
    ASSERT_TRUE(enterThenAnswerBox(QStringLiteral("原密码错误！"),
                                   [&] { return QApplication::activeModalWidget() == &dialog; }));
    EXPECT_TRUE(keyboardIn(&dialog, dialog.Edit_pwdConfirm));

    fill("demo1234");
    ASSERT_TRUE(
        enterThenAnswerBox(QStringLiteral("修改成功！"), [&] { return !dialog.isVisible(); }));
    EXPECT_TRUE(keyboardIn(&window, field));
    ClearSessionLogin();
}

// 群设置 applies its changes behind a wait window and says "修改成功！": it stays open with the
// focus in the field Enter was pressed in.
TEST_F(KeyboardUnderAWindowManager, ApplyingGroupSettingsGivesTheDialogTheKeyboardBack)
{
    tagEnumGroupParam group;
    group.groupid = QStringLiteral("g-partners");
    group.groupname = QStringLiteral("合作伙伴群");
    group.memlevel = 10;
    TfrmGrInfoManage dialog(&window, group);
    ASSERT_NO_FATAL_FAILURE(showModal(&dialog, nullptr));
    ASSERT_NO_FATAL_FAILURE(tabTo(dialog.edtName));
    press({'x'});
    ASSERT_TRUE(enterThenAnswerBox(QStringLiteral("修改成功！"),
                                   [&] { return QApplication::activeModalWidget() == &dialog; }));
    EXPECT_TRUE(keyboardIn(&dialog, dialog.edtName));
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
