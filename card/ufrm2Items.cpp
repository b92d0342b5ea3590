/*
 * Provides prefix-and-value dialogs. TPrefixValueDialog builds the dialog frame and the prefix
 * field; a subclass adds its value field and then calls AddButtons. On showing, the base gives the
 * focus to whatever field the subclass's ValueField returns. Tfrm2Items supplies a one-line value
 * field and starts with the prefix 电话. Texts go in and out as code page 936 bytes.
 */
#include "card/ufrm2Items.h"

#include "card/uCardDialogParts.h"
#include "core/Udefinedata.h"
#include "platform/CodePage.h"

#include <QLineEdit>
#include <QPushButton>

using quillet::platform::fromCodePage936;
using quillet::platform::toCodePage936;

TPrefixValueDialog::TPrefixValueDialog(QWidget *owner, const QString &name, int clientHeight,
                                       const QString &designPrefix)
    : QDialog(owner)
{
    setObjectName(name);
    SetUpCardDialog(this, 525, clientHeight, 13);
    Edit1 = new QLineEdit(designPrefix, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 24, 121, 21);
}

void TPrefixValueDialog::AddButtons(int top)
{
    // OK accepts and Cancel rejects the dialog; neither button reads or checks the fields.
    BitBtn1 = AddDialogButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"), 88, top);
    BitBtn2 = AddDialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"), 336, top);
    BitBtn1->setDefault(true); // Enter in a one-line field confirms
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TPrefixValueDialog::SetPrefix(const QByteArray &prefix)
{
    Edit1->setText(fromCodePage936(prefix));
}

void TPrefixValueDialog::SetKind(int kind)
{
    // The caption is the kind's prompt, decoded from code page 936.
    setWindowTitle(fromCodePage936(GetItemPrompt(kind)));
}

QByteArray TPrefixValueDialog::GetPrefix() const
{
    return toCodePage936(Edit1->text());
}

void TPrefixValueDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set here rather than in the constructor; by the time the dialog shows, the subclass
    // is complete and the virtual ValueField reaches its override.
    ValueField()->setFocus();
}

Tfrm2Items::Tfrm2Items(QWidget *owner)
    : TPrefixValueDialog(owner, QStringLiteral("frm2Items"), 137, QStringLiteral("电话"))
{
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(135, 24, 361, 21);
    // The buttons go at y 80, below the fields placed at y 24.
    AddButtons(80);
}

QByteArray Tfrm2Items::GetValue() const
{
    return toCodePage936(Edit2->text());
}

QWidget *Tfrm2Items::ValueField() const
{
    return Edit2;
}
