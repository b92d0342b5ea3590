#pragma once
// The prompt for the name of a new exhibition group, with a proposed name.
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

class TfrmExhbInputName : public QDialog
{
    Q_OBJECT
  public:
    TfrmExhbInputName(QWidget *owner, const QString &defaultName);
    ~TfrmExhbInputName() override;

    // "确定": refuses an empty name.
    void Button1Click();

    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消
};

// The name the user confirmed in the prompt; nothing when cancelled.
std::optional<QString> AskExhibitionGroupName(QWidget *owner, const QString &defaultName);
