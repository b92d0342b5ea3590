#pragma once
// What the card document's small dialogs share: a fixed client size in the dialog font, centred
// on the owner, and push buttons that never become the default button by themselves.
#include <QByteArray>
#include <QString>

class QDialog;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Fixed client size, font "微软雅黑" at the character height, placed over the owner's centre.
void SetUpCardDialog(QDialog *dialog, int clientWidth, int clientHeight, int charHeight);

// A 75 x 25 px button at (x, y). It is not an automatic default button: Enter in an edit field
// presses only the button the dialog names as its default.
QPushButton *AddDialogButton(QWidget *parent, const QString &name, const QString &caption, int x,
                             int y);

// A memo's text in code page 936 with CR LF line breaks, as card texts carry them.
QByteArray MemoText936(const QPlainTextEdit *memo);
