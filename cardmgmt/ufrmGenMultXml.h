#pragma once
// The spreadsheet field chooser ("选择信息列表文件"): opens a member list and lets the user tick
// the item kinds to use. Its reader keeps the workbook open until the dialog is freed, so the
// opener reads the rows after the dialog closed with the OK result.
#include "cardmgmt/Ugendefxml.h"
#include "core/uformBase.h"

#include <QStringList>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TfrmGenMultXml : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmGenMultXml(QWidget *owner);
    ~TfrmGenMultXml() override;

    void SetFieldsEnabled(bool enabled);
    void btnSelectfileClick();
    void CheckBox15Click();
    // Appends the code of every enabled, ticked box, in the group's order.
    void GetCheckedCodes(QStringList &codes) const;
    int GetRowCount() const;
    bool GetRowFields(int row, QStringList &lines) const;
    const TGendefXML &Reader() const { return *reader_; }

    QLabel *Label4 = nullptr;
    QPushButton *btnSelectfile = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label3 = nullptr;
    QCheckBox *CheckBox15 = nullptr; // "全选"
    QGroupBox *GroupBox1 = nullptr;
    QPushButton *Button1 = nullptr; // "确定"

  private:
    QCheckBox *BoxOfCode(int code) const;
    std::unique_ptr<TGendefXML> reader_;
};

// Shown when a member list cannot be opened; says why when the reason is known.
QString OpenSheetFailedText(quillet::platform::XlsOpenFailure why);
