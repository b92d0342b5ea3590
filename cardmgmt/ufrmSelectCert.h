#pragma once
// Chooser of the signing certificate: the certificates of the certificate folder with whom they
// were issued to and by, their validity and whether their key can sign; new ones are imported
// from .pfx/.p12 files here.
#include "core/uformBase.h"

#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmSelectCert : public TBaseForm
{
    Q_OBJECT
  public:
    // target: what is about to be signed, shown above the list.
    TfrmSelectCert(QWidget *owner, const QString &target);
    ~TfrmSelectCert() override;

    // The id of the chosen certificate once the dialog was accepted.
    QString SelectedId() const { return selectedId_; }

    // Fills the list from the folder and selects `id` (else the first row).
    void LoadCertificates(const QString &id = QString());
    void btnImportClick();
    void Button1Click();

    QLabel *Label1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QLabel *LabelEmpty = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消

  private:
    QString selectedId_;
};
