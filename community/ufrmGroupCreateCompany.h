#pragma once
// "创建单位内部群": creates an internal group of the organisation, whose members only its
// administrator adds or removes. The page reads Created after the dialog closed.
#include "core/uformBase.h"

#include <QByteArray>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmGroupCreateCompany : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmGroupCreateCompany(QWidget *owner);
    ~TfrmGroupCreateCompany() override;

    // "选择图 片": a picture file as the logo; a cancelled dialog or a refused picture keeps the
    // logo chosen before.
    void btnChooseLogoClick();
    void Button1Click(); // 提交

    QByteArray LogoBytes;
    bool Created = false;

    QLineEdit *edtName = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *btnChooseLogo = nullptr;
    QLabel *lblNote = nullptr;
    QPushButton *Button1 = nullptr;
};
