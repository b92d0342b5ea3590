#pragma once
// "创建群": creates a group, or a sub-group under a parent, and then asks for the group's
// contacts. The page reads Created after the dialog closed.
#include "core/uformBase.h"

#include <QByteArray>
#include <QString>

class QLabel;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TRadioGroup;

class TfrmGroupCreate : public TBaseForm
{
    Q_OBJECT
  public:
    // An empty parent id makes a top-level group.
    TfrmGroupCreate(QWidget *owner, const QString &parentId);
    ~TfrmGroupCreate() override;

    // "编辑头像": a picture from the logo cropper.
    void btnEditLogoClick();
    // Offers logo bytes (the cropper's result); a refused picture keeps the logo held before.
    void SetLogo(const QByteArray &bytes);
    // "提交".
    void Button1Click();
    // After the creation: asks for the new group's contacts.
    void NameContacts(const QString &groupId);

    QString ParentId;
    QByteArray LogoBytes;
    bool Created = false;

    QLineEdit *edtName = nullptr;
    QLabel *lblGroupType = nullptr;
    QComboBox *cbGroupType = nullptr; // hidden; nothing reads it
    TRadioGroup *rgMemType = nullptr;
    TRadioGroup *rgAddMode = nullptr;
    TRadioGroup *rgCanSearch = nullptr;
    TRadioGroup *rgInviteAuth = nullptr;
    TRadioGroup *rgMemVisual = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *btnEditLogo = nullptr;
    QPushButton *Button1 = nullptr; // 提交
};
