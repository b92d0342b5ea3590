#pragma once
// Base of the card editor's item property frames: a 35-px header panel over a body panel, on a
// frame that paints no background of its own.
#include <QByteArray>
#include <QFrame>
#include <QString>

class QComboBox;

class TfmP : public QFrame
{
    Q_OBJECT
  public:
    explicit TfmP(QWidget *owner);
    ~TfmP() override;

    QFrame *Panel1 = nullptr; // fills the frame
    QFrame *Panel2 = nullptr; // header, top, 35 px
    QFrame *Panel3 = nullptr; // body, the rest
};

// Selects the first entry whose text equals the text exactly (case-sensitive); when none does,
// the selection stays as it was.
void SelectComboText(QComboBox *combo, const QString &text);
// The same for an 8-bit code page 936 text.
void SelectComboText(QComboBox *combo, const QByteArray &text);
