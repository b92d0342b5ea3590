/*
 * Three dialogs for group joining: the list of outside requests, the answer to one request, and
 * the message for the organisation's own request. The list dialog keeps a reference to the
 * caller's requests and stores each row's index into them; Request maps a row back with a bounds
 * check. AnswerAll sends AgreeGroup for every row inside one wait dialog, deleting the rows the
 * service accepted and counting the rest; a double click opens TfrmGroupApplydeal, whose Yes or No
 * result removes the row. Flag 0 agrees and flag 1 refuses in both dialogs.
 */
#include "community/ufrmGroupjoindeal.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "core/uLook.h"
#include "core/uMethodBase.h"
#include "core/uResultCode.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"
#include "shell/uSessionCheck.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

// The index into Requests, not the row's position, so it stays right after other rows are deleted.
constexpr int kIndexRole = Qt::UserRole;

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

} // namespace

// --- TfrmGroupjoindeal -------------------------------------------------------------------------

TfrmGroupjoindeal::TfrmGroupjoindeal(QWidget *owner, const TRecordList<tagEnumApplyParam> &requests)
    : TBaseForm(owner, 740, 390), Requests(requests)
{
    setObjectName(QStringLiteral("frmGroupjoindeal"));
    setWindowTitle(QStringLiteral("外部申请加入群请求"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);

    ListView1 = ReportList(body, QStringLiteral("ListView1"),
                           {QStringLiteral("群"), QStringLiteral("申请者"),
                            QStringLiteral("申请留言"), QStringLiteral("申请者信息")},
                           QRect(0, 0, 740, 349));
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShowGridLines(ListView1);
    ListView1->header()->setStretchLastSection(false);
    // Only the message column stretches; the other three keep their set widths.
    ListView1->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    ListView1->setColumnWidth(0, 150);
    ListView1->setColumnWidth(1, 150);
    ListView1->setColumnWidth(3, 100);
    for (size_t i = 0; i < requests.size(); ++i) {
        const tagEnumApplyParam &r = requests[i];
        auto *item = new QTreeWidgetItem(ListView1, {r.groupname, r.peer101, r.remark, r.peer102});
        item->setData(0, kIndexRole, static_cast<int>(i));
    }
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { ListView1DblClick(item); });

    auto *bar = new QFrame(body);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setGeometry(0, 349, 740, 41);
    FillWithColor(bar, kBarGreyColor);
    Label1 = makeLabel(bar, QStringLiteral("Label1"), QStringLiteral("注：双击列表条目可单个处理"),
                       QRect(12, 0, 300, 41));
    Button1 = PushButton(bar, QStringLiteral("Button1"), QStringLiteral("全部同意"),
                         QRect(540, 8, 84, 26));
    Button2 = PushButton(bar, QStringLiteral("Button2"), QStringLiteral("全部拒绝"),
                         QRect(640, 8, 84, 26));
    connect(Button1, &QPushButton::clicked, this, [this] { AnswerAll(0); });
    connect(Button2, &QPushButton::clicked, this, [this] { AnswerAll(1); });
}

TfrmGroupjoindeal::~TfrmGroupjoindeal() = default;

const tagEnumApplyParam *TfrmGroupjoindeal::Request(const QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    const int index = item->data(0, kIndexRole).toInt();
    return index >= 0 && static_cast<size_t>(index) < Requests.size()
               ? &Requests[static_cast<size_t>(index)]
               : nullptr;
}

void TfrmGroupjoindeal::AnswerAll(int flag)
{
    // With nothing left to answer the dialog just closes, without the question.
    if (ListView1->topLevelItemCount() == 0) {
        close();
        return;
    }
    if (ui::messageBox(this, QStringLiteral("处理确认！"), kHintCaption, ui::MsgIcon::Question,
                       ui::MsgButtons::OkCancel) != ui::MsgAnswer::Ok)
        return;
    int failed = 0;
    int failCode = 0;
    runWithWaitText(this, QStringLiteral("正在处理，请稍候......"), [&] {
        // i only advances on a failure: deleting an accepted row moves the next one into position
        // i. E.g. rows A, B, C: A accepted and deleted, B is now at 0; B fails, failed 1, i 1; C
        // is then at 1.
        for (int i = 0; i < ListView1->topLevelItemCount();) {
            QTreeWidgetItem *item = ListView1->topLevelItem(i);
            const tagEnumApplyParam *request = Request(item);
            // A row without a request counts as a failure, with whatever LastResultCode holds at
            // that moment.
            if (request && AgreeGroup(request->authid, flag)) {
                delete item;
                continue;
            }
            ++failed;
            // Only the last failure's code is kept and shown.
            failCode = LastResultCode;
            ++i;
        }
    });
    if (failed > 0) {
        ui::messageBox(this,
                       QString::number(failed) + QStringLiteral(" 条申请处理失败，仍留在列表中：") +
                           ResultText(failCode),
                       kHintCaption, ui::MsgIcon::Warning);
        // Later successful calls in the loop may have changed LastResultCode, so the last
        // failure's code is put back before the session check.
        LastResultCode = failCode;
        CheckSessionAndRelogin();
        return;
    }
    CheckSessionAndRelogin();
    ui::messageBox(this, QStringLiteral("处理完成！"), kHintCaption);
    // Every request was answered, so the dialog closes.
    close();
}

void TfrmGroupjoindeal::ListView1DblClick(QTreeWidgetItem *item)
{
    const tagEnumApplyParam *request = Request(item);
    if (!request)
        return;
    TfrmGroupApplydeal answer(this, *request);
    const int result = answer.exec();
    // Any other result, such as closing the window, leaves the row and its request in the list.
    if (result == kModalYes || result == kModalNo)
        delete item;
}

// --- TfrmGroupApplydeal ------------------------------------------------------------------------

TfrmGroupApplydeal::TfrmGroupApplydeal(QWidget *owner, const tagEnumApplyParam &request)
    : TBaseForm(owner, 446, 213), AuthId(request.authid)
{
    setObjectName(QStringLiteral("frmGroupApplydeal"));
    setWindowTitle(QStringLiteral("加入请求"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);
    makeLabel(body, QStringLiteral("Label1"), QStringLiteral("申请人："), QRect(20, 14, 110, 22))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblName = makeLabel(body, QStringLiteral("lblName"), request.peer101, QRect(136, 14, 290, 22));
    makeLabel(body, QStringLiteral("Label2"), QStringLiteral("申请加入您的群："),
              QRect(20, 42, 110, 22))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblGroup =
        makeLabel(body, QStringLiteral("lblGroup"), request.groupname, QRect(136, 42, 290, 22));
    makeLabel(body, QStringLiteral("Label3"), QStringLiteral("申请留言："), QRect(20, 70, 110, 22))
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Memo1 = new QPlainTextEdit(request.remark, body);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(136, 70, 290, 90);
    // The applicant's message is shown but cannot be edited.
    Memo1->setReadOnly(true);
    Button1 = PushButton(body, QStringLiteral("Button1"), QStringLiteral("同意"),
                         QRect(136, 174, 75, 27));
    Button2 = PushButton(body, QStringLiteral("Button2"), QStringLiteral("拒绝"),
                         QRect(236, 174, 75, 27));
    connect(Button1, &QPushButton::clicked, this, [this] { Answer(0); });
    connect(Button2, &QPushButton::clicked, this, [this] { Answer(1); });
}

TfrmGroupApplydeal::~TfrmGroupApplydeal() = default;

void TfrmGroupApplydeal::Answer(int flag)
{
    bool answered = false;
    // AuthId was copied from the request at construction, so the dialog does not depend on the
    // caller's record.
    runWithWaitText(this, kWaitSubmitting, [&] { answered = AgreeGroup(AuthId, flag); });
    if (!answered) {
        // On a refusal the dialog stays open, so the caller sees no Yes or No and keeps the row.
        ReportFailure(this);
        return;
    }
    // Agree ends with kModalYes and refuse with kModalNo; the caller treats both as answered.
    done(flag == 0 ? kModalYes : kModalNo);
}

// --- TfrmGroupjoinmessage ----------------------------------------------------------------------

TfrmGroupjoinmessage::TfrmGroupjoinmessage(QWidget *owner) : TBaseForm(owner, 332, 131)
{
    setObjectName(QStringLiteral("frmGroupjoinmessage"));
    setWindowTitle(QStringLiteral("申请加入"));
    QWidget *body = Body();
    FillWithColor(body, clWhite);
    makeLabel(body, QStringLiteral("Label1"), QStringLiteral("请输入申请留言："),
              QRect(20, 14, 290, 22));
    Edit1 = new QLineEdit(body);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(20, 42, 292, 26);
    // Limits the message to 30 characters.
    Edit1->setMaxLength(30);
    Button1 =
        PushButton(body, QStringLiteral("Button1"), QStringLiteral("确定"), QRect(80, 90, 75, 27));
    Button2 =
        PushButton(body, QStringLiteral("Button2"), QStringLiteral("取消"), QRect(178, 90, 75, 27));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGroupjoinmessage::~TfrmGroupjoinmessage() = default;

QString TfrmGroupjoinmessage::Remark() const
{
    // Returned as typed, untrimmed and possibly empty.
    return Edit1->text();
}
