#pragma once
// The dialogs in which the card editor asks for a label prefix and a value: the shared part, and
// Tfrm2Items with a one-line value (Tfrm2Itemsbig has several lines). Texts in and out are 8-bit
// texts in code page 936; nothing is trimmed or checked here (the editor trims).
#include <QByteArray>
#include <QDialog>

class QLineEdit;
class QPushButton;

class TPrefixValueDialog : public QDialog
{
  public:
    // The label prefix offered to the user (may be empty).
    void SetPrefix(const QByteArray &prefix);
    // The caption becomes the kind's prompt ("请输入地址").
    void SetKind(int kind);
    QByteArray GetPrefix() const;
    virtual QByteArray GetValue() const = 0;

    QLineEdit *Edit1 = nullptr; // the label prefix
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

  protected:
    TPrefixValueDialog(QWidget *owner, const QString &name, int clientHeight,
                       const QString &designPrefix);
    void AddButtons(int top);
    // The value field takes the focus when the dialog shows, so the value is typed at once.
    void showEvent(QShowEvent *event) override;
    virtual QWidget *ValueField() const = 0;
};

class Tfrm2Items : public TPrefixValueDialog
{
  public:
    explicit Tfrm2Items(QWidget *owner);
    QByteArray GetValue() const override;

    QLineEdit *Edit2 = nullptr; // the value

  protected:
    QWidget *ValueField() const override;
};
