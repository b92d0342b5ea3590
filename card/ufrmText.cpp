/*
 * Asks for one text item's text in a memo, captioned with the prompt. Texts arrive and leave in
 * code page 936 and are converted to and from Qt strings only at these edges.
 */
#include "card/ufrmText.h"

#include "card/uCardDialogParts.h"
#include "platform/CodePage.h"

#include <QPlainTextEdit>
#include <QPushButton>

using quillet::platform::fromCodePage936;
using quillet::platform::toCodePage936;

TfrmText::TfrmText(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmText"));
    SetUpCardDialog(this, 383, 145, 12);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 361, 73);
    BitBtn1 = AddDialogButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"), 56, 100);
    BitBtn2 = AddDialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"), 264, 100);
    BitBtn1->setDefault(true); // the memo keeps Enter for its new lines
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmText::SetPrompt(const QByteArray &prompt)
{
    const QString text = fromCodePage936(prompt);
    setWindowTitle(text);
    // The tool tip keeps the prompt visible while the memo is being edited.
    Memo1->setToolTip(text);
}

void TfrmText::SetMemoText(const QByteArray &text)
{
    Memo1->setPlainText(fromCodePage936(text));
}

QByteArray TfrmText::GetResultText() const
{
    const QByteArray text = MemoText936(Memo1);
    // An empty memo falls back to the caption in code page 936, so accepting it unchanged returns
    // the prompt as the text.
    return text.isEmpty() ? toCodePage936(windowTitle()) : text;
}
