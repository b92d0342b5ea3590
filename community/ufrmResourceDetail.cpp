/*
 * Shows a resource record's title and text read-only and lists its attachments, each row keeping
 * its index into the record's attachfiles. A double click or the "下载" menu goes through
 * DownloadSelected, which checks the current row and its index before calling Download. Download
 * proposes a plain file name, asks for a target path and confirms any overwrite. It then streams
 * the file through writeFileSafely while a progress text is shown. Afterwards the session is
 * checked and one message reports success, or failure with the refusal text when a status-200
 * reply was refused.
 */
#include "community/ufrmResourceDetail.h"

#include "community/uGroupDialogs.h"
#include "community/uGroupForm.h"
#include "community/uResourceCommon.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/udm_transfer.h"
#include "core/ufrmWait.h"
#include "platform/HttpClient.h"
#include "platform/SafeWrite.h"
#include "shell/uSessionCheck.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

// Role under which each row stores its index into Detail.attachfiles.
constexpr int kFileRole = Qt::UserRole;

} // namespace

TfrmResourceDetail::TfrmResourceDetail(QWidget *owner, const tagGroupGetResourceInfoParam &detail)
    : TBaseForm(owner, 650, 390), Detail(detail)
{
    setObjectName(QStringLiteral("frmResourceDetail"));
    setWindowTitle(QStringLiteral("详细信息"));
    QWidget *body = Body();
    FillWithColor(body, kLightGreyColor);
    body->setFont(yaHeiFont(13));

    const auto caption = [body](const QString &text, int top) {
        auto *label = new QLabel(text, body);
        label->setGeometry(20, top, 50, 24);
    };
    caption(QStringLiteral("标题："), 14);
    Edit1 = new QLineEdit(Detail.title, body);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(70, 14, 559, 24);
    Edit1->setReadOnly(true);
    caption(QStringLiteral("内容："), 48);
    Memo1 = new QPlainTextEdit(Detail.remark, body);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(70, 48, 559, 215);
    Memo1->setReadOnly(true);
    caption(QStringLiteral("附件："), 273);
    ListView1 = ReportList(body, QStringLiteral("ListView1"), {QStringLiteral("附件列表")},
                           QRect(70, 273, 559, 105));
    ListView1->setToolTip(QStringLiteral("双击列表条目，或者鼠标右键可下载附件"));
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; color: blue; } "
                                            "QTreeWidget::item { height: 24px; }")
                                 .arg(TColorToQColor(kListColor).name()));
    // A null attachfiles leaves the list empty; rows are added in order, so the third attachment's
    // row stores 2.
    if (Detail.attachfiles)
        for (size_t i = 0; i < Detail.attachfiles->size(); ++i) {
            auto *row = new QTreeWidgetItem(ListView1, {(*Detail.attachfiles)[i].filename});
            row->setData(0, kFileRole, static_cast<int>(i));
        }
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { DownloadSelected(); });

    PopupMenu1 = new QMenu(this);
    QAction *download = PopupMenu1->addAction(QStringLiteral("下载"));
    download->setObjectName(QStringLiteral("popmnuDownload"));
    connect(download, &QAction::triggered, this, [this] { DownloadSelected(); });
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu appears only over a current row that is also selected; a current item left behind
    // after the selection was cleared shows nothing.
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QTreeWidgetItem *row = ListView1->currentItem();
        if (row && row->isSelected())
            PopupMenu1->popup(ListView1->viewport()->mapToGlobal(p));
    });
}

TfrmResourceDetail::~TfrmResourceDetail() = default;

void TfrmResourceDetail::DownloadSelected()
{
    QTreeWidgetItem *row = ListView1->currentItem();
    // The current item can outlive its selection, so an unselected row counts as no choice, as
    // does a missing attachment list.
    if (!row || !row->isSelected() || !Detail.attachfiles)
        return;
    const auto index = static_cast<size_t>(row->data(0, kFileRole).toInt());
    // The bound check keeps a stored index past the list's end from reaching the vector.
    if (index < Detail.attachfiles->size())
        Download((*Detail.attachfiles)[index]);
}

void TfrmResourceDetail::Download(const tagGroupFileInfoParam &file)
{
    // The service's name only proposes a name in the user's folder; it never becomes a path.
    const QString name = PlainFileName(file.filename);
    const QString path = ui::saveFileName(this, QStringLiteral("选择保存路径"), QString(), name,
                                          AttachmentSaveFilter(name));
    if (path.isEmpty())
        return;
    // Overwriting needs an explicit Yes; any other answer abandons the download.
    if (QFile::exists(path) &&
        ui::messageBox(this, QStringLiteral("文件已经存在！是否覆盖？"), kHintCaption,
                       ui::MsgIcon::None, ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    bool saved = false;
    QString refusal;
    // The lambda captures by reference, so saved and refusal carry its outcome out to the message
    // below.
    runWithProgressText(this, QStringLiteral("正在下载，请稍候......"), [&] {
        try {
            // saved is the writer's result, and the writer reports success only when
            // DownloadGroupFileData returns 200.
            saved = quillet::platform::writeFileSafely(
                path,
                [&](QIODevice &out) {
                    return DownloadGroupFileData(file.resid, QStringLiteral("0"), out) == 200;
                },
                quillet::platform::keptPermissions(path, quillet::platform::kDocumentMode));
        } catch (const quillet::platform::HttpError &e) {
            saved = false;
            // Only a 200 is refused for what its reply lacks; any other status failed as such.
            if (e.status() == 200)
                refusal = DownloadRefusalText(e);
        }
    });
    // The session is checked after every attempt, whether or not it saved.
    CheckSessionAndRelogin();
    const QString failed = QStringLiteral("下载失败");
    // For example, a saved file gives "下载完成", and a refused 200 reply with text X gives "下载失败：X".
    ui::messageBox(this,
                   saved               ? QStringLiteral("下载完成")
                   : refusal.isEmpty() ? failed
                                       : failed + QStringLiteral("：") + refusal,
                   kHintCaption);
}
