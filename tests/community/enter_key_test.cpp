// Enter pressed as a user does, through the X server, on each desktop (GNOME with Qt's GTK theme,
// KDE, none): on a focused push button it presses that button, whatever it is; anywhere else it
// presses the default button the dialog names, and nothing where it names none; a tick box or
// radio button is never toggled by it.
#include "cardmgmt/ufrmCompany.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt/ufrmNewDept.h"
#include "common/Desktops.h"
#include "community/ufrmGroupAddRes.h"
#include "community/ufrmGroupCreate.h"
#include "community/ufrmGroupcontact.h"
#include "community/ufrmGroupjoindeal.h"
#include "core/uKeyboardRules.h"
#include "group_test_support.h"
#include "shell/ufrmLogin.h"
#include "shell/ufrmModifyPwd.h"
#include "shell/ufrmRegister.h"
#include "shell/ufrmSetPwd.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace quillet::test;

namespace
{

// The push buttons that Enter pressed in a dialog, by their texts without blanks ("登录"), and
// the tick boxes and radio buttons it toggled. What a button does is left to each dialog's own
// tests: here every button only says it was pressed.
class WhatEnterDid
{
  public:
    explicit WhatEnterDid(QWidget *dialog)
    {
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (qobject_cast<QPushButton *>(b)) {
                QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
                QObject::connect(b, &QAbstractButton::clicked, b,
                                 [this, b] { pressed_ << b->text().remove(u' '); });
            } else if (b->isCheckable()) {
                ticks_.insert(b, b->isChecked());
            }
        }
    }

    QString pressed() const { return pressed_.join(u' '); }

    QString toggled() const
    {
        QStringList texts;
        for (auto it = ticks_.begin(); it != ticks_.end(); ++it) {
            if (it.key()->isChecked() != it.value())
                texts << it.key()->text();
        }
        return texts.join(u' ');
    }

  private:
    QStringList pressed_;
    QMap<QAbstractButton *, bool> ticks_;
};

// Enter on the widget named `focus` ("parent/child" where the name is not the dialog's only one)
// presses the button `pressed` (its text without blanks), or nothing when it is empty.
struct Focus {
    const char *focus;
    const char *pressed;
};

class EnterOnADesktop : public DialogsOverAWindow
{
  public:
    static std::string desktop()
    {
        const QString name = entryDesktop().value_or(QString());
        return name.isEmpty() ? "no desktop" : name.toStdString();
    }

    const quillet::ui::KeyboardRules keyboard{*qApp};
};

TEST_F(EnterOnADesktop, EnterPressesTheFocusedButtonElseTheDialogsOwnDefault)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    const TRecordList<tagEnumApplyParam> requests = joinRequests();
    tagResourceOwner department;
    department.Id = QStringLiteral("d-sales");
    department.Name = QStringLiteral("销售部");
    using Make = std::function<std::unique_ptr<QDialog>(QWidget *)>;
    const struct Dialog {
        const char *what;
        Make make;
        std::vector<Focus> foci;
        std::function<bool(QDialog *)> ready = {}; // what it loads as it is shown has come
    } dialogs[] = {
        {"加入请求",
         [&](QWidget *o) { return std::make_unique<TfrmGroupApplydeal>(o, requests[0]); },
         {{"Memo1", ""}, {"Button1", "同意"}, {"Button2", "拒绝"}}},
        {"外部申请加入群请求",
         [&](QWidget *o) { return std::make_unique<TfrmGroupjoindeal>(o, requests); },
         {{"ListView1", ""}, {"Button1", "全部同意"}, {"Button2", "全部拒绝"}}},
        {"编辑部门信息",
         [](QWidget *o) { return std::make_unique<TfrmNewDept>(o); },
         {{"Edit_deptName", "提交"}, {"Memo_deptDesc", ""}, {"Button_save", "提交"}}},
        // Its drop-down lists take typed text: Enter there is Enter in a line field.
        {"单位基本信息",
         [](QWidget *o) { return std::make_unique<TfrmCompany>(o); },
         {{"Edit_legalname", "提交"},
          {"ComboBox_corpchar", "提交"},
          {"ComboBox_trade", "提交"},
          {"Memo_range", ""}}},
        {"申请加入",
         [](QWidget *o) { return std::make_unique<TfrmGroupjoinmessage>(o); },
         {{"Edit1", "确定"}, {"Button1", "确定"}, {"Button2", "取消"}}},
        {"找回密码",
         [](QWidget *o) { return std::make_unique<TfrmSetPwd>(o); },
         {{"Edit_mail", "提交"}}},
        {"修改密码",
         [](QWidget *o) { return std::make_unique<TfrmModifyPwd>(o); },
         {{"Edit_old", "提交"}}},
        // Its 提交 is hidden: the user registers with 注册, which is no default.
        {"单位用户注册",
         [](QWidget *o) { return std::make_unique<TfrmRegster>(o); },
         {{"Edit_mail", ""}, {"Label_name", "注册"}}},
        {"创建群",
         [](QWidget *o) { return std::make_unique<TfrmGroupCreate>(o, QStringLiteral("0")); },
         {{"edtName", "提交"}, {"rgMemType/item0", "提交"}, {"btnEditLogo", "编辑头像"}}},
        {"新建公告",
         [&](QWidget *o) {
             return std::make_unique<TfrmGroupAddRes>(o, department.Scope, kResourceNotice,
                                                      department);
         },
         {{"Edit1", "发布"}, {"Button1", "添加附件"}, {"Button3", "清除附件"}}},
        {"群联系人",
         [](QWidget *o) {
             return std::make_unique<TfrmGroupcontact>(o, QStringLiteral("合作伙伴群"),
                                                       QStringLiteral("g-partners"));
         },
         {{"ListView1", ""}, {"Button1", "删除联系人"}, {"Button2", "添加联系人"}},
         [](QDialog *d) {
             return static_cast<TfrmGroupcontact *>(d)->ListView1->topLevelItemCount() > 0;
         }},
        // It names no default.
        {"选择信息列表文件",
         [](QWidget *o) { return std::make_unique<TfrmGenMultXml>(o); },
         {{"CheckBox15", ""}, {"btnSelectfile", "打开"}, {"Button1", "确定"}}},
        // Last: it counts the program as logged out.
        {"登录",
         [](QWidget *o) { return std::make_unique<TfrmLogin>(o); },
         {{"Edit_Password", "登录"}, {"CheckBox_setPwd", "登录"}}},
    };
    for (const auto &dialog : dialogs) {
        for (const auto &[key, keyName] : {std::pair(keysym::Return, "Return"),
                                           std::pair(keysym::KeypadEnter, "the keypad's Enter")})
            for (const Focus &f : dialog.foci) {
                SCOPED_TRACE(desktop() + ", " + dialog.what + ", " + keyName +
                             " with the focus on " + f.focus);
                const std::unique_ptr<QDialog> d = dialog.make(&window);
                d->show();
                if (dialog.ready) {
                    ASSERT_TRUE(waitUntil([&] { return dialog.ready(d.get()); })) << "never loaded";
                }
                const WhatEnterDid did(d.get());
                QWidget *focus = d.get();
                for (const QString &name : QString::fromLatin1(f.focus).split(u'/'))
                    focus = focus ? focus->findChild<QWidget *>(name) : nullptr;
                ASSERT_NE(focus, nullptr);
                ASSERT_TRUE(pressEnterIn(d.get(), focus, key));
                const auto *button = qobject_cast<QAbstractButton *>(focus);
                EXPECT_EQ(did.pressed(), QString::fromUtf8(f.pressed))
                    << "pressed by Enter on " << focus->metaObject()->className() << " " << f.focus
                    << (button ? " \"" + button->text().toStdString() + "\"" : std::string());
                EXPECT_EQ(did.toggled(), QString()) << "toggled by Enter";
            }
    }
}

// An open drop-down list takes Enter to choose its item, and the dialog stays open.
TEST_F(EnterOnADesktop, EnterInAnOpenListChoosesItsItem)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    for (const xcb_keysym_t key : {keysym::Return, keysym::KeypadEnter}) {
        SCOPED_TRACE(desktop() + (key == keysym::Return ? ", Return" : ", the keypad's Enter"));
        TfrmCompany d(&window);
        d.show();
        const WhatEnterDid did(&d);
        QComboBox *list = d.ComboBox_corpchar;
        ASSERT_TRUE(pressKeyIn(&d, list, keysym::F4)); // opens the list
        ASSERT_TRUE(waitUntil([&] { return list->view()->isVisible() || !d.isVisible(); }))
            << "the list did not open";
        X11Desk desk;
        ASSERT_TRUE(desk.pressKey(keysym::Down));
        ASSERT_TRUE(desk.pressKey(key));
        ASSERT_TRUE(waitUntil([&] { return !list->view()->isVisible() || !d.isVisible(); }))
            << "Enter left the list open";
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(list->currentIndex(), 1) << list->currentText().toStdString();
        EXPECT_EQ(did.pressed(), QString());
    }
}

// Enter answers as the box's first button (是, 确定), set as its default whatever order the
// desktop lays them out in (GNOME's puts 否 and 取消 first), or as the button that has the focus.
TEST_F(EnterOnADesktop, EnterAnswersAQuestionAsItsFocusedButtonElseItsFirst)
{
    QUILLET_SKIP_UNLESS_ON_A_DESKTOP();
    using quillet::ui::MsgAnswer;
    using quillet::ui::MsgButtons;
    const struct {
        MsgButtons buttons;
        QMessageBox::StandardButton focus; // NoButton: as the box comes up
        MsgAnswer answer;
    } cases[] = {
        {MsgButtons::YesNo, QMessageBox::NoButton, MsgAnswer::Yes},
        {MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
        {MsgButtons::OkCancel, QMessageBox::NoButton, MsgAnswer::Ok},
        {MsgButtons::OkCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
        {MsgButtons::YesNoCancel, QMessageBox::NoButton, MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
        {MsgButtons::Ok, QMessageBox::NoButton, MsgAnswer::Ok},
    };
    quillet::ui::MessageBoxService *scripted = quillet::ui::setMessageBoxes(nullptr);
    for (const auto &c : cases) {
        QString laidOut, focused;
        bool gnomeOrder = false;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            laidOut = buttonsLeftToRight(box);
            gnomeOrder = noBeforeYes(box);
            QAbstractButton *focus = box->button(c.focus);
            focused = focus ? focus->text() : QStringLiteral("the box as it came up");
            if (pressEnterIn(box, focus) && box->isVisible())
                ADD_FAILURE() << "Enter left the box open: " << laidOut.toStdString();
            if (box->isVisible())
                box->reject();
        });
        const MsgAnswer answer = quillet::ui::messageBox(
            &window, QStringLiteral("您真的要关闭吗？"), QStringLiteral("提示"),
            quillet::ui::MsgIcon::Question, c.buttons);
        EXPECT_EQ(answer, c.answer) << desktop() << ", Enter in " << laidOut.toStdString()
                                    << ", the focus on " << focused.toStdString();
        if (onGnomeEntry() && c.buttons == MsgButtons::YesNo) {
            EXPECT_TRUE(gnomeOrder) << "not GNOME's order: " << laidOut.toStdString();
        }
    }
    quillet::ui::setMessageBoxes(scripted);
}

} // namespace
