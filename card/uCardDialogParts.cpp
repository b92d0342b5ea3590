/*
 * Gives card dialogs their font, fixed size, title bar and centring, makes fixed-size named push
 * buttons, and converts memo text to code page 936.
 */
#include "card/uCardDialogParts.h"

#include "core/uLook.h"
#include "core/uformBase.h"
#include "platform/CodePage.h"

#include <QDialog>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

void SetUpCardDialog(QDialog *dialog, int clientWidth, int clientHeight, int charHeight)
{
    dialog->setFont(yaHeiFont(charHeight));
    dialog->setFixedSize(clientWidth, clientHeight);
    quillet::ui::useDialogTitleBar(dialog);
    CentreWhenFirstShown(dialog, true);
}

QPushButton *AddDialogButton(QWidget *parent, const QString &name, const QString &caption, int x,
                             int y)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 25);
    return button;
}

QByteArray MemoText936(const QPlainTextEdit *memo)
{
    // "a\nb" becomes "a\r\nb" before conversion.
    return quillet::platform::toCodePage936(
        memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}
