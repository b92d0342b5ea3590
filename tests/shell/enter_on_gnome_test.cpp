// Enter in the account forms on GNOME's desktop, pressed as a user does: the forgotten- and
// changed-password forms submit with their default button 提交; the registration form's 提交 is
// hidden, so Enter submits nothing there. As on every other desktop.
#include "ShellTestSupport.h"
#include "common/GnomeDesktop.h"
#include "shell/ufrmModifyPwd.h"
#include "shell/ufrmRegister.h"
#include "shell/ufrmSetPwd.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace
{

class EnterOnGnomeForms : public quillet::test::ShellWindowTest
{
};

TEST_F(EnterOnGnomeForms, EnterSubmitsTheFormsWhoseSubmitButtonIsShown)
{
    QUILLET_SKIP_UNLESS_ON_GNOME();
    TfrmSetPwd recovery(nullptr);
    TfrmModifyPwd change(nullptr);
    TfrmRegster registration(nullptr);
    const struct {
        QDialog *form;
        QStringList refusals; // what submitting the empty form says
    } cases[] = {
        {&recovery, {QStringLiteral("请输入邮箱")}},
        {&change, {QStringLiteral("密码6至15位")}},
        {&registration, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form->metaObject()->className());
        services.boxes.shown.clear();
        c.form->show();
        ASSERT_TRUE(quillet::test::pressEnterIn(c.form));
        EXPECT_EQ(services.boxes.texts(), c.refusals);
        EXPECT_TRUE(c.form->isVisible());
        c.form->hide();
    }
}

} // namespace
