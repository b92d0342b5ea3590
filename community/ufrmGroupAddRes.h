#pragma once
// "新建公告" / "新建共享": a title, a text, attached files and, for a notice, its recipients.
// "发布" creates the resource, registers and sends each attachment, then names the recipients.
// A publication that stops part-way keeps what reached the server: pressing "发布" again goes on
// with the same resource and sends only what did not arrive.
#include "api/uctrlGroup.h"
#include "community/uResourceCommon.h"
#include "core/uformBase.h"

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmGroupAddRes : public TBaseForm
{
    Q_OBJECT
  public:
    TfrmGroupAddRes(QWidget *owner, int scope, int kind, const tagResourceOwner &resourceOwner);
    ~TfrmGroupAddRes() override;

    // "添加附件": the chosen files that exist and are at most 30 MB become rows.
    void Button1Click();
    // "清除附件".
    void Button3Click();
    // The pop-up's "删除": the selected row.
    void DeleteSelectedRow();
    // The recipients link.
    void Label4Click();
    // "发布"; the dialog ends with OK once everything arrived.
    void Button2Click();

    QString OwnerId;
    int Kind;
    int Scope;
    // Chosen in the recipients dialog; none until a choice was confirmed.
    std::optional<TAuthDatumIds> Recipients;
    tagResourceOwner OwnerRecord;
    // The resource an earlier "发布" made and could not finish; empty before.
    QString DatumId;

    QLineEdit *Edit1 = nullptr;      // title
    QPlainTextEdit *Memo1 = nullptr; // text
    QPushButton *Button1 = nullptr;  // 添加附件
    QPushButton *Button3 = nullptr;  // 清除附件
    QTreeWidget *ListView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    TImage *Label4 = nullptr;       // recipients link
    QPushButton *Button2 = nullptr; // 发布

  private:
    bool CreateResource(int attachCount);
    // Registers and sends one row's file; false after telling the user why it failed.
    bool SendAttachment(QTreeWidgetItem *row);
    bool NameRecipients();
    void Warn(const QString &text);
};
