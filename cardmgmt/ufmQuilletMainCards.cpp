// The card page's commands on cards: uploading, distributing, withdrawing, deleting and saving
// them as card files, for the selected card or department or for the checked rows.
#include "card/uCardFile.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/uCardSaving.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "shell/uSessionCheck.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace ui = quillet::ui;

namespace
{

// Builds the caption once on first use and returns a reference to that one string, so every
// message in this unit shares it.
const QString &hint()
{
    static const QString text = QStringLiteral("提示");
    return text;
}

// The wait text shown while a card job runs; built once, like hint().
const QString &submitting()
{
    static const QString text = QStringLiteral("正在提交，请稍候......");
    return text;
}

// True only for a Yes answer; No or closing the box counts as a cancel. Deleting passes the
// warning icon instead of the default question icon.
bool ask(QWidget *owner, const QString &text, const QString &caption,
         ui::MsgIcon icon = ui::MsgIcon::Question)
{
    return ui::messageBox(owner, text, caption, icon, ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes;
}

void warn(QWidget *owner, const QString &text, const QString &caption)
{
    ui::messageBox(owner, text, caption, ui::MsgIcon::Warning);
}

void inform(QWidget *owner, const QString &text, const QString &caption)
{
    ui::messageBox(owner, text, caption, ui::MsgIcon::Information);
}

// Why a card of this status cannot be distributed; "" when it can.
QString distributionRefusal(int status, bool simplified)
{
    // Statuses 0 (distributed) and 21 (withdrawn) are refused in either workflow. The simplified
    // workflow accepts every other status, because the job is then told to upload first (Flag 1 in
    // menu_e_sendcardClick). Example: CardStatusAwaitingReview gives "" when simplified and the
    // review hint otherwise.
    switch (status) {
    case 0:
        return QStringLiteral("已分发，不可重复分发！");
    case 21:
        return QStringLiteral("已撤销，不可分发！");
    default:
        break;
    }
    if (simplified)
        return {};
    switch (status) {
    case CardStatusAwaitingReview:
        return QStringLiteral("未审核，请先审核名片！");
    case CardStatusAwaitingUpload:
        return QStringLiteral("未上载，请先上载到服务器！");
    case CardStatusReviewFailed:
        return QStringLiteral("审核未通过，不可分发！");
    // Awaiting distribution and 31 pass; any other status gets the general refusal.
    case CardStatusAwaitingDistribution:
    case 31:
        return {};
    default:
        return QStringLiteral("只能分发未分发的名片！");
    }
}

} // namespace

// --- helpers the command units share -------------------------------------------------------------

TCardTreeNode *TfmQuilletMain::SelectedCardNode() const
{
    // Null when nothing is selected, when the node is the organisation or a department, or when
    // the node carries no card record.
    TCardTreeNode *node = SelectedNode();
    return node && !IsDepartmentLike(node) && node->Card() ? node : nullptr;
}

TCardTreeNode *TfmQuilletMain::SelectedDeptNode() const
{
    // Both the node's kind and its department record are needed, so commands can use Department()
    // without a further check.
    TCardTreeNode *node = SelectedNode();
    return IsDepartmentLike(node) && node->Department() ? node : nullptr;
}

int TfmQuilletMain::RunCardJob(int command, void *param, const QString &waitText)
{
    // The job is given only the raw param pointer. Each caller here passes a local and reads its
    // results back after RunJob returns; the return value is the success flag the callers test.
    auto *job = new TThreadQuCard(true);
    job->Command = command;
    job->Param = param;
    return RunJob(job, waitText);
}

void TfmQuilletMain::WarnAndCheckSession(const QString &text, const QString &caption)
{
    warn(this, text, caption);
    CheckSessionAndRelogin();
}

// Rows without a card record are skipped. Example: checked rows of statuses 3, 0 and 11 put the
// first and third ids in localIds and the second in serverIds.
void TfmQuilletMain::CollectCheckedCards(QStringList &localIds, QStringList &serverIds) const
{
    const TCardListModel *rows = ListView1->Model();
    for (int r = 0; r < rows->Count(); ++r)
        if (rows->IsChecked(r))
            if (const tagCARDINFO *card = rows->Card(r))
                (IsLocalCardStatus(card->status) ? localIds : serverIds) << card->cardid;
}

void TfmQuilletMain::ReloadDepartment(TCardTreeNode *department)
{
    // Walks up from the current item. The flag is set when an item's parent is the department, so
    // it covers descendants at any depth. The department itself selected leaves the flag false,
    // and the department is reloaded directly.
    bool below = false;
    for (QTreeWidgetItem *n = TreeView1->currentItem(); n && !below; n = n->parent())
        below = n->parent() == department;
    // The selected node is about to go; selecting the department reloads it and shows it.
    if (below)
        TreeView1->setCurrentItem(department);
    else
        ReloadNode(department);
    // Expands on both paths, so the reloaded departments are shown open.
    ExpandLoaded(department);
}

// --- commands
// --------------------------------------------------------------------------------------

void TfmQuilletMain::menu_e_uploadCardClick()
{
    TCardTreeNode *node = SelectedCardNode();
    if (!node)
        return;
    tagCARDINFO *card = node->Card();
    // Only a card awaiting upload goes on. Review states get their own warnings, and every other
    // status counts as already uploaded.
    switch (card->status) {
    case CardStatusReviewFailed:
        return warn(this, QStringLiteral("审核未通过，不可上载！"), hint());
    case CardStatusAwaitingReview:
        return warn(this, QStringLiteral("未审核，请先审核！"), hint());
    case CardStatusAwaitingUpload:
        break;
    default:
        return warn(this, QStringLiteral("已上载，无需重复上载！"), hint());
    }
    if (!ask(this, QStringLiteral("您确定要上载名片[ ") + card->name + QStringLiteral(" ]吗？"),
             hint()))
        return;
    // When the parent is not a card node, or has no department record, the job gets an empty
    // department id.
    const TCardTreeNode *parent = AsCardNode(node->parent());
    // The job changes the record it is given while the list may paint this one.
    tagCARDINFO copy = *card;
    tagQucardParam param;
    param.Input = &copy;
    param.Text = parent && parent->Department() ? parent->Department()->departid : QString();
    param.Flag = 0;
    // Flag 0 here; only distribution uses Flag to ask for an upload first.
    const int ok = RunCardJob(qcUploadCard, &param, submitting());
    // Also after a failed check the card is on the service under its new id.
    *card = copy;
    RefreshForSelection();
    if (ok)
        inform(this, QStringLiteral("上载成功"), QStringLiteral("成功"));
    else
        WarnAndCheckSession(QStringLiteral("上载失败"), QStringLiteral("失败"));
}

void TfmQuilletMain::menu_e_uploadCardMultClick()
{
    TCardTreeNode *node = SelectedDeptNode();
    if (!node)
        return;
    const tagDEPARTMENT *dept = node->Department();
    if (!ask(this,
             QStringLiteral("您确定要上载[ ") + dept->departname +
                 QStringLiteral(" ]下待上载的名片吗？"),
             hint()))
        return;
    const bool withSubDepartments =
        ask(this, QStringLiteral("是否同时上载子部门下待上载的名片？"), hint());
    // Flag 1 asks the job to include sub-departments.
    tagQucardParam param;
    param.Text = dept->departid;
    param.Flag = withSubDepartments ? 1 : 0;
    RunCardJob(qcUploadDepartmentCards, &param, submitting());
    // The job's return value is ignored. The counts it leaves in Output decide the message; when
    // Output holds no tagUploadCounts, the default counts are shown.
    tagUploadCounts counts;
    if (const auto *done = std::any_cast<tagUploadCounts>(&param.Output))
        counts = *done;
    QString text = QStringLiteral("上载完成：成功 %1 张，失败 %2 张。")
                       .arg(counts.Uploaded)
                       .arg(counts.Failed);
    // The unconfirmed count is mentioned only when it is above zero.
    if (counts.Unchecked > 0)
        text += QStringLiteral("其中 %1 张上载后未能确认审核。").arg(counts.Unchecked);
    // Any failure or unconfirmed card warns and checks the session; otherwise a plain information
    // box.
    if (counts.Failed > 0 || counts.Unchecked > 0)
        WarnAndCheckSession(text, hint());
    else
        inform(this, text, hint());
    // The node is reloaded in every case, since part of a batch may have uploaded.
    ReloadNode(node);
    ExpandLoaded(node);
}

void TfmQuilletMain::menu_e_sendcardClick()
{
    TCardTreeNode *node = SelectedCardNode();
    if (!node)
        return;
    tagCARDINFO *card = node->Card();
    if (const QString refusal = distributionRefusal(card->status, SimplifiedFlow);
        !refusal.isEmpty())
        return warn(this, refusal, hint());
    if (!ask(this, QStringLiteral("您确定要分发名片[ ") + card->name + QStringLiteral(" ]吗？"),
             hint()))
        return;
    // The job works on a copy, which is written back into the record afterwards, as in uploading.
    TCardTreeNode *parent = AsCardNode(node->parent());
    tagCARDINFO copy = *card;
    tagQucardParam param;
    param.Input = &copy;
    param.Text = parent && parent->Department() ? parent->Department()->departid : QString();
    // In the simplified workflow a local card is uploaded first.
    param.Flag = SimplifiedFlow ? 1 : 0;
    // The copy is written back whether or not the job succeeded.
    const int ok = RunCardJob(qcAssignCard, &param, submitting());
    *card = copy;
    if (ok) {
        // Shown at once and painted, before the department reload brings the service's status.
        card->status = 31; // until the reload brings the service's status
        ListView1->viewport()->update();
        inform(this, QStringLiteral("操作成功"), QString());
        // Reloading the department replaces its card records; ReloadDepartment selects the
        // department first when this card is the selected node.
        if (parent)
            ReloadDepartment(parent);
    } else {
        WarnAndCheckSession(QStringLiteral("操作失败!"), QString());
    }
    RefreshForSelection();
}

void TfmQuilletMain::menu_e_assignCardsClick()
{
    TCardTreeNode *node = SelectedDeptNode();
    if (!node)
        return;
    const tagDEPARTMENT *dept = node->Department();
    // Children before this index are departments, the rest cards. Example: 2 departments and 3
    // cards give firstCard 2 and childCount 5, so both flags are true.
    const int firstCard = node->FirstCardChild();
    const bool hasDepartments = firstCard > 0;
    const bool hasCards = firstCard < node->childCount();
    const QString nothing = QStringLiteral("没有可分发的名片");
    if (!hasDepartments && !hasCards) {
        ui::messageBox(this, nothing, QString());
        return;
    }
    if (!ask(this,
             QStringLiteral("您确定要分发[ ") + dept->departname + QStringLiteral(" ]下的名片吗？"),
             QString()))
        return;
    // The sub-department question is asked only when sub-departments exist.
    const bool withSubDepartments =
        hasDepartments && ask(this, QStringLiteral("是否分发子部门下的名片？"), hint());
    // A department with only sub-departments, whose user declines them, has nothing to distribute.
    if (!hasCards && !withSubDepartments) {
        ui::messageBox(this, nothing, QString());
        return;
    }
    tagQucardParam param;
    // Here Input carries the sub-department choice, while Flag carries the workflow.
    param.Input = withSubDepartments ? 1 : 0;
    param.Text = dept->departid;
    param.Flag = SimplifiedFlow ? 1 : 0;
    if (RunCardJob(qcAssignDepartmentCards, &param, submitting())) {
        inform(this, QStringLiteral("批量分发操作执行成功"), QStringLiteral("成功"));
        ReloadNode(node);
        ExpandLoaded(node);
    } else {
        WarnAndCheckSession(QStringLiteral("分发失败，请检查网络是否通常"), QString());
    }
}

void TfmQuilletMain::menu_e_cacelAssignCardsClick()
{
    TCardTreeNode *node = SelectedCardNode();
    if (!node)
        return;
    tagCARDINFO *card = node->Card();
    const QString notDistributed = QStringLiteral("未分发，无需撤销");
    // Only a distributed card (status 0) can be withdrawn.
    if (card->status != 0)
        return warn(this, notDistributed, hint());
    if (!ask(this, QStringLiteral("您确定要撤销分发名片[ ") + card->name + QStringLiteral(" ]吗？"),
             hint()))
        return;
    tagQucardParam param;
    param.Text = card->cardid;
    if (RunCardJob(qcCancelAssign, &param, submitting())) {
        // The record is marked withdrawn locally; no reload follows.
        card->status = 21;
        inform(this, QStringLiteral("撤销成功"), QStringLiteral("成功"));
    } else {
        WarnAndCheckSession(notDistributed, hint());
    }
    RefreshForSelection();
}

void TfmQuilletMain::menu_e_delcardClick()
{
    TCardTreeNode *node = SelectedCardNode();
    if (!node)
        return;
    if (!ask(this,
             QStringLiteral("您确定要删除名片[ ") + node->Card()->name + QStringLiteral(" ]吗？"),
             hint(), ui::MsgIcon::Warning))
        return;
    tagQucardParam param;
    param.Text = node->Card()->cardid;
    if (RunCardJob(qcDeleteCard, &param, QStringLiteral("正在删除，请稍候......"))) {
        // The rows point into the record that goes with the node.
        ListView1->Model()->Clear();
        ListView1->ClearHover();
        // Blocks the tree's signals while the node is deleted, so the deletion does not reach the
        // page's selection handlers; RefreshForSelection below updates the page once.
        const QSignalBlocker block(TreeView1);
        delete node;
    } else {
        WarnAndCheckSession(QStringLiteral("删除失败"), QStringLiteral("失败"));
    }
    RefreshForSelection();
}

void TfmQuilletMain::tbtn_e_delcardClick()
{
    QStringList localIds, serverIds;
    CollectCheckedCards(localIds, serverIds);
    if (localIds.isEmpty() && serverIds.isEmpty())
        return warn(this, QStringLiteral("请勾选要删除的名片"), hint());
    if (!ask(this, QStringLiteral("您确定要删除吗？"), hint(), ui::MsgIcon::Warning))
        return;
    // Local cards are removed by DeleteLocalCards without a job; server cards go in one job.
    DeleteLocalCards(localIds);
    if (!serverIds.isEmpty()) {
        tagQucardParam param;
        param.Input = serverIds;
        if (!RunCardJob(qcDeleteCards, &param, QStringLiteral("正在删除，请稍候......")))
            warn(this, QStringLiteral("删除名片失败"), hint());
        // The session is checked after every server delete, whether it succeeded or not.
        CheckSessionAndRelogin();
    }
    TCardTreeNode *node = SelectedNode();
    if (!node)
        return;
    // With a card selected, its department is selected instead, which reloads it and drops the
    // card's node.
    if (!IsDepartmentLike(node)) {
        node = AsCardNode(node->parent());
        if (!node)
            return;
        ListView1->Model()->Clear();
        ListView1->ClearHover();
        TreeView1->setCurrentItem(node); // which reloads it
    } else {
        ReloadNode(node);
    }
    ExpandLoaded(node);
    // Back to the first page with every status (-1), as the checked rows may be gone.
    ShowCardPage(1, node, -1);
}

void TfmQuilletMain::popmnu_savequcClick()
{
    TCardTreeNode *node = SelectedCardNode();
    if (!node)
        return;
    tagCARDINFO *card = node->Card();
    // Data is fetched only when the record has none. The text is kept on the record, so later
    // saves skip the job.
    if (card->data.isEmpty()) {
        tagQucardParam param;
        param.Input = card;
        RunCardJob(qcGetCardData, &param, QStringLiteral("正在加载名片数据，请稍候......"));
        // Success is judged by the returned text, not by the job's result.
        if (param.Text.isEmpty())
            return WarnAndCheckSession(QStringLiteral("获取名片数据失败"), QStringLiteral("失败"));
        card->data = param.Text;
    }
    const QString path = ui::saveFileName(this, QStringLiteral("另存为"), QString(), QString(),
                                          QStringLiteral("QUC|*.QUC"), QStringLiteral("QUC"));
    if (path.isEmpty())
        return;
    // An existing file is replaced only after an Ok answer.
    if (QFileInfo::exists(path) &&
        ui::messageBox(this, QStringLiteral("文件已经存在！是否覆盖？"), QString(),
                       ui::MsgIcon::None, ui::MsgButtons::OkCancel) != ui::MsgAnswer::Ok)
        return;
    // The card file is built in memory first, and the bytes are saved only when writing them
    // succeeded.
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    if (!WriteCardFile(stream, card->data.toUtf8()) || !SaveCardFileBytes(path, bytes))
        warn(this, QStringLiteral("保存文件失败"), QStringLiteral("失败"));
}
