/*
 * Lays out the frame's panels and adds helpers that pick a combo box entry by its text. Panel1
 * fills the frame with no margins, and Panel2 and Panel3 stack inside it with no spacing. The
 * QByteArray overload converts the text from code page 936 and then calls the QString one.
 */
#include "core/ufmP.h"

#include "platform/CodePage.h"

#include <QComboBox>
#include <QVBoxLayout>

TfmP::TfmP(QWidget *owner) : QFrame(owner)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    // With no fill and no system background, the parent's painting shows through the frame.
    setAttribute(Qt::WA_NoSystemBackground);
    resize(304, 368);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);

    auto *inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(35);
    inner->addWidget(Panel2);
    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // Stretch 1 gives Panel3 every pixel Panel2 does not take: at the initial 368 px height it
    // gets 333.
    inner->addWidget(Panel3, 1);
}

TfmP::~TfmP() = default;

void SelectComboText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void SelectComboText(QComboBox *combo, const QByteArray &text)
{
    // The bytes are converted before matching, so entries must hold the converted text.
    SelectComboText(combo, quillet::platform::fromCodePage936(text));
}
