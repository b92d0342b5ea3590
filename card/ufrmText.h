#pragma once
// The dialog in which the card editor asks for the text of one text item. Texts in and out are
// 8-bit texts in code page 936, as text items keep them.
#include <QByteArray>
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmText : public QDialog
{
  public:
    explicit TfrmText(QWidget *owner);

    // Caption and the memo's tool tip; an empty prompt gives an empty caption.
    void SetPrompt(const QByteArray &prompt);
    void SetMemoText(const QByteArray &text);
    // The memo's text, line breaks (CR LF) included; the caption when the memo is empty.
    QByteArray GetResultText() const;

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消
};
