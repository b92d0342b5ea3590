/*
 * Builds the multi-line form of the prefix-and-value dialog. A scrolling, non-wrapping memo takes
 * the place of the value field, the base class reaches it through ValueField, and GetValue returns
 * its text as MemoText936 encodes it.
 */
#include "card/ufrm2Itemsbig.h"

#include "card/uCardDialogParts.h"

#include <QPlainTextEdit>

Tfrm2Itemsbig::Tfrm2Itemsbig(QWidget *owner)
    : TPrefixValueDialog(owner, QStringLiteral("frm2Itemsbig"), 165, QStringLiteral("其他："))
{
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(135, 24, 361, 85);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no wrapping, each line of the value stays one line, and the horizontal bar reaches long
    // ones.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    AddButtons(121);
}

QByteArray Tfrm2Itemsbig::GetValue() const
{
    return MemoText936(Memo1);
}

QWidget *Tfrm2Itemsbig::ValueField() const
{
    return Memo1;
}
