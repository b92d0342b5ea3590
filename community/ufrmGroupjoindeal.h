#pragma once
// Outside parties' requests to join the organisation's groups: "外部申请加入群请求" answers all
// at once, "加入请求" one at a time. Each answer is judged by its own result: an answered request
// leaves the list, one the service refused stays there and is reported.
#include "api/uctrlGroup.h"
#include "core/uformBase.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmGroupjoindeal : public TBaseForm
{
    Q_OBJECT
  public:
    // The requests stay the caller's; the dialog lists them in order.
    TfrmGroupjoindeal(QWidget *owner, const TRecordList<tagEnumApplyParam> &requests);
    ~TfrmGroupjoindeal() override;

    // "全部同意" (flag 0) and "全部拒绝" (flag 1).
    void AnswerAll(int flag);
    // Double click: answers the entry's request in its own dialog.
    void ListView1DblClick(QTreeWidgetItem *item);
    // The request of an entry; null for none.
    const tagEnumApplyParam *Request(const QTreeWidgetItem *item) const;

    const TRecordList<tagEnumApplyParam> &Requests;

    QTreeWidget *ListView1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr; // 全部同意
    QPushButton *Button2 = nullptr; // 全部拒绝
};

class TfrmGroupApplydeal : public TBaseForm
{
    Q_OBJECT
  public:
    TfrmGroupApplydeal(QWidget *owner, const tagEnumApplyParam &request);
    ~TfrmGroupApplydeal() override;

    // Sends the answer (0 agree, 1 refuse). Accepted by the service: the dialog ends with Yes
    // or No; refused: the reason is shown and the dialog stays, so the request stays open.
    void Answer(int flag);

    QString AuthId;

    QLabel *lblName = nullptr;
    QLabel *lblGroup = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr; // 同意
    QPushButton *Button2 = nullptr; // 拒绝
};

// "申请加入": the message that goes with the organisation's own request to join a group.
class TfrmGroupjoinmessage : public TBaseForm
{
    Q_OBJECT
  public:
    explicit TfrmGroupjoinmessage(QWidget *owner);
    ~TfrmGroupjoinmessage() override;

    QString Remark() const;

    class QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消
};
