/*
 * Runs the setup launcher. It refuses the superuser, then shows the main form until the event loop
 * ends. Every message to the user goes through a replaceable hook, which falls back to a warning
 * box.
 */
#include "launcher/uLauncherApp.h"

#include "launcher/Ufrmmain.h"
#include "platform/Product.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace quillet::launcher
{

namespace
{

MessageHook &messageHook()
{
    // A function-local static, so the hook exists before anyone sets it; while it is empty,
    // showMessage uses the message box.
    static MessageHook hook;
    return hook;
}

} // namespace

QString failureCaption()
{
    return QStringLiteral("应用程序初始化失败");
}

void setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void showMessage(QWidget *owner, const QString &text, const QString &caption)
{
    if (messageHook())
        messageHook()(owner, text, caption);
    else
        QMessageBox::warning(owner, caption, text);
}

int runLauncher(uid_t effectiveUser)
{
    quillet::platform::useChineseLocale();
    // Run through sudo, it would leave root's files in the user's folders (or install for root).
    if (effectiveUser == 0) {
        showMessage(nullptr, QStringLiteral("请以普通用户身份运行安装程序，不要使用 root。"),
                    failureCaption());
        return 1;
    }
    TForm1 form;
    form.show();
    const int code = QApplication::exec();
    // A form that reports failure forces exit code 1, whatever exec returned.
    return form.Failed() ? 1 : code;
}

} // namespace quillet::launcher
