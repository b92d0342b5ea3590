// The card page's ordering and moving: dragging a node onto a sibling orders it there, cards
// move to another department chosen in the department picker, and a distributed card's holder
// can be made a department administrator.
#include "cardmgmt/uSortOrder.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufrmSelectDept.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>

namespace ui = quillet::ui;

namespace
{

// A card page tree node's drag: what the view itself would do with a drag (select the nodes
// passed over, move rows on its own) is left out; the page decides what a drop does.
class TTreeDragFilter : public QObject
{
  public:
    // The filter is parented to the tree, so it is destroyed with it. SetUpTreeDragging installs
    // it on the tree's viewport.
    TTreeDragFilter(TfmQuilletMain *page, QTreeWidget *tree)
        : QObject(tree), page_(page), tree_(tree)
    {
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the tree's own events reach here; the page is whole while the tree lives.
        QTreeWidget *tree = tree_;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            // A drag can start only from a left press that lands on a node. The press itself still
            // reaches the view, so it selects that node as usual.
            pressed_ = e->button() == Qt::LeftButton && tree->itemAt(e->position().toPoint());
            pressPos_ = e->position().toPoint();
            return false;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            return false;
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (!pressed_ || !(e->buttons() & Qt::LeftButton))
                return false;
            // Movement shorter than the platform's start-drag distance only holds the press, while
            // further movement starts the drag. pressed_ is cleared first so that this press
            // cannot start a second drag.
            if ((e->position().toPoint() - pressPos_).manhattanLength() >=
                QApplication::startDragDistance()) {
                pressed_ = false;
                startDrag(tree);
            }
            // Every move with the left button held after such a press is swallowed. This stops the
            // view from extending its selection across the rows passed over.
            return true; // the press's node stays the selected one
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(event);
            // TreeView1DragOver also scrolls the tree near its edges. The drag is accepted as a
            // move only when it comes from the tree itself.
            if (page_->TreeView1DragOver(e->source(), e->position().toPoint())) {
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            // The source may be gone by the time the deferred call runs. In that case the QPointer
            // gives null, and TreeView1DragDrop rejects a null source.
            const QPointer<QObject> source(e->source());
            const QPoint pos = e->position().toPoint();
            e->setDropAction(Qt::MoveAction);
            e->accept();
            // Handled once the drag has ended: the drop may ask and call the service.
            QTimer::singleShot(0, page_, [page = page_, source, pos] {
                page->TreeView1DragDrop(source.data(), pos);
            });
            return true;
        }
        default:
            return false;
        }
    }

  private:
    // Drags the tree's current item, which the press has just selected. The MIME data is an empty
    // payload of a private type; the drop uses the selection and the drop position rather than the
    // data.
    static void startDrag(QTreeWidget *tree)
    {
        QTreeWidgetItem *node = tree->currentItem();
        if (!node)
            return;
        auto *drag = new QDrag(tree);
        auto *data = new QMimeData;
        data->setData(QStringLiteral("application/x-quillet-tree-node"), QByteArray());
        drag->setMimeData(data);
        drag->setPixmap(node->icon(0).pixmap(tree->iconSize()));
        // exec blocks until the drop or the cancel. The drop event itself is handled by this same
        // filter.
        drag->exec(Qt::MoveAction);
    }

    TfmQuilletMain *page_;
    QTreeWidget *tree_;
    bool pressed_ = false;
    QPoint pressPos_;
};

// The nodes of the subtree that are expanded now.
void expandedNodes(QTreeWidgetItem *node, QList<QTreeWidgetItem *> &out)
{
    // Collects the node and its expanded descendants, stopping at any collapsed node, so the
    // expansion can be set again after the node is taken out and reinserted.
    if (!node->isExpanded())
        return;
    out << node;
    for (int i = 0; i < node->childCount(); ++i)
        expandedNodes(node->child(i), out);
}

} // namespace

// Must run once after TreeView1 exists. The view's own drag is turned off so that only the filter
// starts drags and only the page decides what a drop does.
void TfmQuilletMain::SetUpTreeDragging()
{
    TreeView1->setDragEnabled(false); // the filter starts the drag
    TreeView1->setAutoScroll(false);  // scrolling follows the drag-over rule below
    TreeView1->viewport()->setAcceptDrops(true);
    TreeView1->viewport()->installEventFilter(new TTreeDragFilter(this, TreeView1));
}

bool TfmQuilletMain::TreeView1DragOver(QObject *source, const QPoint &pos)
{
    QScrollBar *bar = TreeView1->verticalScrollBar();
    // Scrolls only when the tree can scroll. The pointer scrolls up within one font height of the
    // top, and down within one font height plus 16 pixels of the bottom. For example, with a
    // 300-pixel viewport and a 16-pixel font, any y above 268 scrolls down one step.
    if (bar->maximum() > bar->minimum()) {
        // pixelSize is -1 for a font set in points, so the font metrics' height is used instead.
        const int fontHeight =
            std::abs(TreeView1->font().pixelSize() > 0 ? TreeView1->font().pixelSize()
                                                       : TreeView1->fontMetrics().height());
        if (pos.y() < fontHeight)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (pos.y() > TreeView1->viewport()->height() - fontHeight - 16)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    return source == TreeView1;
}

// Orders the selected node just before the node under the drop point. Both must be siblings of the
// same kind under a department, and they must not be the same node. Cards with a sort of -1 are
// refused, with a message asking for the card to be uploaded first.
void TfmQuilletMain::TreeView1DragDrop(QObject *source, const QPoint &pos)
{
    TCardTreeNode *x = SelectedNode();
    TCardTreeNode *t = AsCardNode(TreeView1->itemAt(pos));
    if (source != TreeView1 || !x || !t || x == t || x->parent() != t->parent() ||
        x->ImageIndex() != t->ImageIndex())
        return;
    TCardTreeNode *p = AsCardNode(x->parent());
    if (!p || !p->Department())
        return;
    const bool cards = x->ImageIndex() == nkCard;
    if (cards && (!x->Card() || !t->Card()))
        return;
    if (!cards && (!x->Department() || !t->Department()))
        return;
    if (cards && (x->Card()->sort == -1 || t->Card()->sort == -1)) {
        ui::messageBox(this, QStringLiteral("请先上载再排序"), QString());
        return;
    }

    // One entry is made per child, including nodes with nothing to order (given -1), so that the
    // indices passed to DropSortMoves match the parent's child indices.
    std::vector<TSortSibling> siblings;
    const int n = p->childCount();
    siblings.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TCardTreeNode *c = AsCardNode(p->child(i));
        if (c && c->Card())
            siblings.push_back({c->Card()->sort, true});
        else if (c && c->Department())
            siblings.push_back({c->Department()->sort, false});
        else
            siblings.push_back({-1, true}); // nothing to order
    }
    const int xi = p->indexOfChild(x);
    const int ti = p->indexOfChild(t);
    QStringList lines;
    // Each returned move gives a child index and its new sort. The value is written to the node at
    // once and also sent as an "id=sort" line.
    for (const TSortMove &m : DropSortMoves(siblings, xi, ti)) {
        TCardTreeNode *c = AsCardNode(p->child(m.index));
        const QString id = cards ? c->Card()->cardid : c->Department()->departid;
        (cards ? c->Card()->sort : c->Department()->sort) = m.sort;
        lines << id + u'=' + QString::number(m.sort);
    }
    // A failed send only triggers a session check. The sort values already written above stay as
    // they are.
    SendSortLines(cards, p->Department()->departid, lines);

    // Just before the target, still selected, its subtree opened as it was.
    QList<QTreeWidgetItem *> expanded;
    expandedNodes(x, expanded);
    {
        // Signals are blocked so that taking the node out, putting it back and selecting it do not
        // fire the selection handlers partway through.
        const QSignalBlocker block(TreeView1);
        p->takeChild(p->indexOfChild(x));
        // The target's index is read after the take, so x always lands just before t. For example,
        // with x at 2 and t at 5, the take moves t to 4, and x is inserted at 4.
        p->insertChild(p->indexOfChild(t), x);
        TreeView1->setCurrentItem(x);
    }
    for (QTreeWidgetItem *node : expanded)
        node->setExpanded(true);
}

// Returns the job's result as a bool and shows a warning, with a session check, when it fails.
bool TfmQuilletMain::MoveCardsOnServer(const QStringList &cardIds, const QString &departId)
{
    tagQucardParam param;
    param.Input = cardIds;
    param.Text = departId;
    const int ok = RunCardJob(qcMoveCards, &param, QStringLiteral("正在提交，请稍候......"));
    if (!ok)
        WarnAndCheckSession(QStringLiteral("移动失败"), QStringLiteral("提示"));
    return ok;
}

void TfmQuilletMain::Popmnu_movetoClick()
{
    TCardTreeNode *node = SelectedCardNode();
    if (!node)
        return;
    // The card is copied so that the branch below reads its id and status from the copy rather
    // than from the node.
    const tagCARDINFO card = *node->Card();
    TfrmSelectDept dialog(this);
    const int result = dialog.exec();
    const bool added = dialog.DeptAdded;
    const QString target = dialog.GetSelectedDeptId();
    bool moved = false;
    // Without a department chosen the card stays where it is.
    if (result == QDialog::Accepted && !target.isEmpty()) {
        // Cards whose status marks them as local are moved in the local library. All other cards
        // are moved on the service.
        if (IsLocalCardStatus(card.status)) {
            moved = MoveLocalCard(card.cardid, target);
        } else {
            moved = MoveCardsOnServer({card.cardid}, target);
        }
    }
    // The tree is reloaded from the organisation when the dialog added a department or the move
    // succeeded, since either one changes what the tree shows.
    if (added || moved) {
        if (TCardTreeNode *root = RootNode())
            ReloadDepartment(root);
    }
}

void TfmQuilletMain::tbtn_e_movecardsClick()
{
    QStringList localIds, serverIds;
    // The checked rows are split into locally kept cards and cards on the service, because each
    // kind is moved a different way.
    CollectCheckedCards(localIds, serverIds);
    if (localIds.isEmpty() && serverIds.isEmpty()) {
        ui::messageBox(this, QStringLiteral("请勾选要移动的名片"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        return;
    }
    QString target;
    {
        // The dialog is scoped so it is closed and destroyed before any move or reload starts.
        TfrmSelectDept dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        target = dialog.GetSelectedDeptId();
    }
    // With no department chosen, nothing moves, but the organisation is still selected and shown
    // again below.
    if (!target.isEmpty()) {
        // Local moves report nothing; a card that cannot move stays where it was.
        for (const QString &id : localIds)
            MoveLocalCard(id, target);
        if (!serverIds.isEmpty())
            MoveCardsOnServer(serverIds, target);
    }
    TCardTreeNode *root = RootNode();
    if (!root)
        return;
    // The organisation is shown anew also when it was selected already.
    if (TreeView1->currentItem() != root)
        TreeView1->setCurrentItem(root);
    else
        TreeView1Change();
    ExpandLoaded(root);
    // 10 is the kind that kindRule maps to OnRoot, matching the organisation that is now selected.
    UpdateCommandStates(10);
}

// Grants or removes department-administrator rights for the selected card's holder in the card's
// parent department. Only cards with status 0 are accepted; any other status only shows a warning.
void TfmQuilletMain::SetDepartmentAdmin(bool make)
{
    TCardTreeNode *node = SelectedCardNode();
    const TCardTreeNode *parent = node ? AsCardNode(node->parent()) : nullptr;
    if (!parent || !parent->Department())
        return;
    // The parent check above already rules out a null node, so the card is read without a further
    // check.
    const tagCARDINFO &card = *node->Card();
    if (card.status != 0) {
        ui::messageBox(this,
                       make ? QStringLiteral("名片没有分发到员工帐号下，不可授权为管理员")
                            : QStringLiteral("该名片没有分发到员工帐号下，不可执行此操作"),
                       QStringLiteral("提示"), ui::MsgIcon::Warning);
        return;
    }
    const QString departId = parent->Department()->departid;
    const QString cardId = card.cardid;
    bool ok = false;
    runWithWaitText(this, QStringLiteral("正在提交，请稍候......"), [&] {
        ok = make ? AuthToAdmin(departId, cardId, 999) : CancelAdmin(departId, cardId);
    });
    if (ok)
        ui::messageBox(this, make ? QStringLiteral("授权成功") : QStringLiteral("操作成功"),
                       QString());
    else
        WarnAndCheckSession(make ? QStringLiteral("授权失败") : QStringLiteral("操作失败"),
                            QString());
}

void TfmQuilletMain::popmnu_authtoadminClick()
{
    SetDepartmentAdmin(true);
}

void TfmQuilletMain::popmnu_unauthtoadminClick()
{
    SetDepartmentAdmin(false);
}
