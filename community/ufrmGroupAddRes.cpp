/*
 * Builds the notice or shared-resource form and publishes it in three server steps. CreateResource
 * makes the resource and stores its id in DatumId, SendAttachment registers and uploads each
 * listed file, and NameRecipients sets who receives it. Each row of the attachment list keeps, in
 * item data, the id and MD5 its file was registered with and whether its bytes arrived. A repeated
 * "发布" therefore skips finished rows and reuses registrations. The scope chooses between the
 * department and group calls, and the kind decides the title and whether the recipients link
 * shows.
 */
#include "community/ufrmGroupAddRes.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/ufrmResAuthView.h"
#include "core/Uutil.h"
#include "core/uDigest.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "platform/HttpClient.h"
#include "shell/uSessionCheck.h"
#include "shell/uShellLook.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

constexpr TColor kLinkColor = 13264128;
// Per row: the id the file was registered under and the digest it was registered with, and
// whether its bytes arrived.
constexpr int kResidRole = Qt::UserRole;
constexpr int kCheckRole = Qt::UserRole + 1;
constexpr int kSentRole = Qt::UserRole + 2;

// Missing also covers a file that exists but cannot be opened.
enum class ReadResult { Ok, Missing, TooLarge };

// The whole file, if it still exists and is not over the limit (checked again here, since the
// file may have changed since it was chosen).
ReadResult readAttachment(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return ReadResult::Missing;
    if (file.size() > kMaxAttachmentBytes)
        return ReadResult::TooLarge;
    // Reading one byte past kMaxAttachmentBytes catches a file that grew between the size check
    // and the read: if that extra byte arrives, the result is TooLarge.
    content = file.read(kMaxAttachmentBytes + 1);
    if (content.size() > kMaxAttachmentBytes)
        return ReadResult::TooLarge;
    return ReadResult::Ok;
}

QLabel *caption(QWidget *parent, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(left, top, 50, 24);
    return label;
}

} // namespace

TfrmGroupAddRes::TfrmGroupAddRes(QWidget *owner, int scope, int kind,
                                 const tagResourceOwner &resourceOwner)
    : TBaseForm(owner, 650, 461), OwnerId(resourceOwner.Id), Kind(kind), Scope(scope),
      OwnerRecord(resourceOwner)
{
    setObjectName(QStringLiteral("frmGroupAddRes"));
    setWindowTitle(kind == kResourceNotice ? QStringLiteral("新建公告")
                                           : QStringLiteral("新建共享"));

    QWidget *body = Body();
    FillWithColor(body, kLightGreyColor);
    body->setFont(yaHeiFont(13));
    auto *content = new QFrame(body);
    content->setObjectName(QStringLiteral("Panel1"));
    content->setGeometry(0, 0, 650, 420);
    FillWithColor(content, clWhite);

    caption(content, QStringLiteral("标题："), 20, 14);
    Edit1 = new QLineEdit(content);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(70, 14, 559, 24);

    caption(content, QStringLiteral("正文："), 20, 48);
    Memo1 = new QPlainTextEdit(content);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(70, 48, 559, 198);

    caption(content, QStringLiteral("附件："), 20, 256);
    Button1 = PushButton(content, QStringLiteral("Button1"), QStringLiteral("添加附件"),
                         QRect(70, 256, 75, 25));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button3 = PushButton(content, QStringLiteral("Button3"), QStringLiteral("清除附件"),
                         QRect(155, 256, 75, 25));
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    ListView1 = ReportList(content, QStringLiteral("ListView1"), {QStringLiteral("附件列表")},
                           QRect(70, 288, 559, 122));
    ListView1->setToolTip(QStringLiteral("鼠标右键可以清除选定的附件"));
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; } "
                                            "QTreeWidget::item { height: 24px; }")
                                 .arg(TColorToQColor(kListColor).name()));
    PopupMenu1 = new QMenu(this);
    QAction *remove = PopupMenu1->addAction(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("popmnuDelete"));
    connect(remove, &QAction::triggered, this, [this] { DeleteSelectedRow(); });
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens only when the current row is also selected, so a right click with no selected
    // row offers nothing to delete.
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this, remove](const QPoint &p) {
        remove->setVisible(ListView1->currentItem() != nullptr &&
                           ListView1->currentItem()->isSelected());
        if (remove->isVisible())
            PopupMenu1->popup(ListView1->viewport()->mapToGlobal(p));
    });

    auto *bottom = new QFrame(body);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setGeometry(0, 420, 650, 41);
    FillWithColor(bottom, kBarGreyColor);
    Label4 = new TImage(bottom);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setText(RecipientsCaption(kind));
    Label4->setGeometry(20, 0, 160, 41);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;")
                              .arg(TColorToQColor(kLinkColor).name()));
    Label4->OnClick = [this](TImage *) { Label4Click(); };
    Label4->setVisible(kind == kResourceNotice);
    Button2 = PushButton(bottom, QStringLiteral("Button2"), QStringLiteral("发布"),
                         QRect(554, 8, 75, 25));
    Button2->setDefault(true); // Enter in the title publishes, not "添加附件"
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TfrmGroupAddRes::~TfrmGroupAddRes() = default;

void TfrmGroupAddRes::Button1Click()
{
    const QStringList paths = ui::openFileNames(this, QStringLiteral("选择附件"), QString(),
                                                QStringLiteral("所有文件|*.*"));
    bool tooLarge = false;
    bool invalid = false;
    for (const QString &path : paths) {
        // A negative length marks a file that could not be measured. Such files and oversized ones
        // are left out of the list, and each kind of problem is reported once, however many files
        // had it.
        const qint64 length = GetFileLength(path);
        if (length < 0)
            invalid = true;
        else if (length > kMaxAttachmentBytes)
            tooLarge = true;
        else
            new QTreeWidgetItem(ListView1, {path});
    }
    if (tooLarge)
        ui::messageBox(this, QStringLiteral("单个附件大小不能超过 30 MB"), kHintCaption);
    if (invalid)
        ui::messageBox(this, QStringLiteral("无效的文件"), kHintCaption);
}

void TfrmGroupAddRes::Button3Click()
{
    ListView1->clear();
}

void TfrmGroupAddRes::DeleteSelectedRow()
{
    QTreeWidgetItem *row = ListView1->currentItem();
    // Deletes only when the current row is still selected; deleting the item also removes it from
    // the list.
    if (row && row->isSelected())
        delete row;
}

void TfrmGroupAddRes::Label4Click()
{
    // Passes the previous choice, or null before any confirmed choice. Only an accepted dialog
    // replaces Recipients; a cancel keeps the old choice.
    TfrmResAuthView view(this, Scope, Kind, Recipients ? &*Recipients : nullptr, QString(),
                         OwnerRecord);
    if (view.exec() == QDialog::Accepted)
        Recipients = std::move(view.ChosenList);
}

void TfrmGroupAddRes::Warn(const QString &text)
{
    ui::messageBox(this, text, kHintCaption, ui::MsgIcon::Warning);
}

void TfrmGroupAddRes::Button2Click()
{
    // Title and text are checked before anything is sent. Once CreateResource has succeeded they
    // are read-only, so these checks keep passing on a retry.
    if (Edit1->text().isEmpty()) {
        Warn(QStringLiteral("请输入标题"));
        Edit1->setFocus();
        return;
    }
    if (Memo1->toPlainText().isEmpty()) {
        Warn(QStringLiteral("请输入内容"));
        Memo1->setFocus();
        return;
    }
    // The attachment count goes to the server only when the resource is first created. A retry
    // with DatumId set skips creation and keeps the original resource.
    if (DatumId.isEmpty() && !CreateResource(ListView1->topLevelItemCount()))
        return;
    // Rows are sent in list order and the first failure stops the loop, leaving later rows for the
    // next "发布"; rows already marked sent are skipped.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListView1->topLevelItem(i);
        if (!row->data(0, kSentRole).toBool() && !SendAttachment(row))
            return;
    }
    if (!NameRecipients())
        return;
    // Clears the choice only after every step has succeeded.
    Recipients.reset();
    ui::messageBox(this, QStringLiteral("发布成功"), kHintCaption);
    accept();
}

bool TfrmGroupAddRes::CreateResource(int attachCount)
{
    QString id;
    runWithWaitText(this, QStringLiteral("正在提交，请稍候..."), [&] {
        id =
            Scope == kScopeDepartment
                ? AddDepartResource(OwnerId, Edit1->text(), Memo1->toPlainText(), Kind, attachCount)
                : GroupAddResource(OwnerId, Edit1->text(), Memo1->toPlainText(), Kind, attachCount);
    });
    // An empty id is the only failure sign. DatumId stays empty, so the next "发布" tries creation
    // again.
    if (id.isEmpty()) {
        Warn(QStringLiteral("发布失败"));
        CheckSessionAndRelogin();
        return false;
    }
    DatumId = id;
    // The resource now carries this title and text; a later try goes on with it.
    Edit1->setReadOnly(true);
    Memo1->setReadOnly(true);
    return true;
}

bool TfrmGroupAddRes::SendAttachment(QTreeWidgetItem *row)
{
    const QString path = row->text(0);
    QByteArray content;
    switch (readAttachment(path, content)) {
    case ReadResult::Missing:
        Warn(QStringLiteral("文件不存在,添加资源失败"));
        return false;
    case ReadResult::TooLarge:
        Warn(QStringLiteral("单个附件大小不能超过 30 MB"));
        return false;
    case ReadResult::Ok:
        break;
    }
    // The MD5 hex of the bytes just read decides whether an earlier registration still fits this
    // file.
    const QString checkstr =
        QString::fromLatin1(Md5Hex(content.constData(), static_cast<size_t>(content.size())));
    // A file registered by an earlier try is sent again under its id, unless it changed since.
    QString resid = row->data(0, kResidRole).toString();
    if (row->data(0, kCheckRole).toString() != checkstr)
        resid.clear();
    int status = 0;
    runWithProgressText(this, QStringLiteral("正在提交：") + path, [&] {
        if (resid.isEmpty()) {
            const auto record = GroupUploadGroupfile(DatumId, QFileInfo(path).fileName(), checkstr);
            // If registration fails, the lambda leaves status at 0, which is reported below as a
            // failed upload.
            if (!record || record->resid.isEmpty())
                return;
            resid = record->resid;
            // The id and digest are stored as soon as registration succeeds, so a failed upload
            // can be retried under the same id.
            row->setData(0, kResidRole, resid);
            row->setData(0, kCheckRole, checkstr);
        }
        try {
            QBuffer body(&content);
            body.open(QIODevice::ReadOnly);
            // The bytes are sent from memory, not re-read from the file, so they match the digest
            // just registered.
            status = UploadGroupFileData(resid, QStringLiteral("0"), body);
        } catch (const quillet::platform::HttpError &) {
            status = 0;
        }
    });
    // Only HTTP 200 counts as arrived; an HttpError was already turned into status 0.
    if (status != 200) {
        Warn(QStringLiteral("附件上载失败,发布失败"));
        CheckSessionAndRelogin();
        return false;
    }
    row->setData(0, kSentRole, true);
    return true;
}

bool TfrmGroupAddRes::NameRecipients()
{
    // Null when no recipients were confirmed.
    const TAuthDatumIds *ids = Recipients ? &*Recipients : nullptr;
    bool named = false;
    runWithWaitText(this, kWaitSubmitting, [&] {
        // Tries up to three times, stopping at the first success; the whole loop runs under a
        // single wait text.
        for (int attempt = 0; attempt < 3 && !named; ++attempt)
            named = Scope == kScopeDepartment ? Authcompanydatum(OwnerId, DatumId, ids)
                                              : AuthGroupDatum(OwnerId, DatumId, ids);
    });
    if (!named) {
        Warn(QStringLiteral("接收者设置失败,发布失败"));
        CheckSessionAndRelogin();
    }
    return named;
}
