#pragma once
// "群设置": shows a group's settings and lets its administrator change them. An ordinary member
// sees them read-only; an internal group's administrator changes only the name, the remark and
// the logo. A successful change is written back into the page's group record.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <QByteArray>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TRadioGroup;

class TfrmGrInfoManage : public TBaseForm
{
    Q_OBJECT
  public:
    // The mode of an internal group; any other mode is the account's level in the group.
    static constexpr int InternalMode = 100;

    // The record stays the caller's and is changed in place after a successful change.
    TfrmGrInfoManage(QWidget *owner, tagEnumGroupParam &group);
    ~TfrmGrInfoManage() override;

    void btnEditLogoClick();
    // Offers logo bytes (the cropper's result); a refused picture keeps the logo held before.
    void SetLogo(const QByteArray &bytes);
    // "应用".
    void Button1Click();
    // The keys "应用" sends besides "groupid".
    QStringList ChangedKeys() const;
    // The logo text "应用" sends: the stored text until a new picture was accepted.
    QString LogoText() const;

    tagEnumGroupParam &Group;
    int Mode = 0;
    QByteArray LogoBytes;
    bool LogoChanged = false;

    QLabel *Image1 = nullptr;
    QPushButton *btnEditLogo = nullptr;
    QLineEdit *edtGroupNo = nullptr;
    QLineEdit *edtName = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    TRadioGroup *rgAddMode = nullptr;
    TRadioGroup *rgCanSearch = nullptr;
    TRadioGroup *rgInviteAuth = nullptr;
    TRadioGroup *rgMemVisual = nullptr;
    TRadioGroup *rgMemType = nullptr;
    TRadioGroup *rgAutoEx = nullptr;
    QPushButton *Button1 = nullptr; // 应用

  private:
    void ApplyMode();
    void Fill();
};
