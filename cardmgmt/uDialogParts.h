#pragma once
// What the card page's own dialogs share: their font, labels placed at design coordinates, memos
// that hold at most a number of characters, and the grey bottom bar with its buttons.
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// A label of its text's size at (x, y).
QLabel *AddLabel(QWidget *parent, const QString &name, const QString &text, int x, int y);

// Typing or pasting beyond `count` characters is cut off at `count`.
void LimitLength(QPlainTextEdit *memo, int count);

// The body of a dialog split into an upper area and a bottom bar (`barHeight` px,
// kBarGreyColor). Controls go into either at design coordinates.
struct TDialogBands {
    QWidget *upper = nullptr;
    QFrame *bar = nullptr;
};
TDialogBands AddBottomBar(QWidget *body, const QString &barName, int barHeight);

// A push button of the size at (x, y).
QPushButton *AddButton(QWidget *parent, const QString &name, const QString &caption,
                       const QRect &geometry);
