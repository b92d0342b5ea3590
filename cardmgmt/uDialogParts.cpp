/*
 * Builds the parts of the card page's dialogs with absolute placement. Labels and buttons go at
 * given coordinates, and memos get a length cap that is enforced after each edit. The dialog body
 * is split into two bands, and the bottom band is filled with the shared bar grey.
 */
#include "cardmgmt/uDialogParts.h"

#include "core/uLook.h"
#include "core/uformBase.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

QLabel *AddLabel(QWidget *parent, const QString &name, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

void LimitLength(QPlainTextEdit *memo, int count)
{
    // The cap is applied after the edit. setPlainText fires textChanged again, but by then the
    // text fits, so the second call returns at once. Example: count 10, and a paste leaves 14
    // characters with the cursor at 14; the text is cut to 10 characters and the cursor is put at
    // 10.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, count] {
        const QString text = memo->toPlainText();
        if (text.size() <= count)
            return;
        QTextCursor cursor = memo->textCursor();
        const int position = std::min(cursor.position(), count);
        // setPlainText moves the cursor, so a fresh cursor is fetched and set back to the clamped
        // position.
        memo->setPlainText(text.left(count));
        cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
}

TDialogBands AddBottomBar(QWidget *body, const QString &barName, int barHeight)
{
    // Laid out: the body gets its size only when the dialog is first laid out.
    TDialogBands bands;
    // The margins and spacing are zero, and the upper band has stretch 1, so the bar keeps exactly
    // barHeight and the upper band takes the rest.
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bands.upper = new QWidget(body);
    bands.upper->setObjectName(QStringLiteral("Upper"));
    column->addWidget(bands.upper, 1);
    bands.bar = new QFrame(body);
    bands.bar->setObjectName(barName);
    bands.bar->setFixedHeight(barHeight);
    FillWithColor(bands.bar, kBarGreyColor);
    column->addWidget(bands.bar);
    return bands;
}

QPushButton *AddButton(QWidget *parent, const QString &name, const QString &caption,
                       const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}
