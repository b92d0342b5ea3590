/*
 * Shows the organisation's exhibitions as a two-level tree under one root node, with a read-only
 * sheet of the selected exhibition's details beside it. A 10 ms timer runs the first load after
 * the constructor has returned. A refresh, or a create, update or delete that succeeds, rebuilds
 * the tree from the server list, which frees every node and its record. Each exhibition node owns
 * its record; a record from the list is replaced by the full one the first time it is shown. The
 * same QAction objects sit in the main menu and on the toolbar, and the popup menu's entries
 * forward to them.
 */
#include "community/ufmExhibitions.h"

#include "cardmgmt/uPageLook.h"
#include "community/uExhibitionCommon.h"
#include "community/uExhibitionSheet.h"
#include "community/ufrmExhbCreateExhibit.h"
#include "community/ufrmExhbGroup.h"
#include "community/ufrmExhbUpdateExhibit.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui = quillet::ui;

namespace
{

// The image index tells the root from an exhibition node and also picks the icon, so code that
// needs to know a node's kind tests this value.
constexpr int kRootImage = 0;
constexpr int kExhibitionImage = 1;

// Any index other than kRootImage gets the file icon.
QIcon nodeIcon(int imageIndex)
{
    return QApplication::style()->standardIcon(imageIndex == kRootImage ? QStyle::SP_DirIcon
                                                                        : QStyle::SP_FileIcon);
}

} // namespace

// The item type UserType + 7 is what SelectedNode checks before its static_cast, so the two must
// stay the same.
TExhibitionNode::TExhibitionNode(const QString &text, int imageIndex,
                                 std::unique_ptr<tagExhibitinfoParam> record)
    : QTreeWidgetItem(UserType + 7), imageIndex_(imageIndex), record_(std::move(record))
{
    setText(0, text);
    setIcon(0, nodeIcon(imageIndex));
}

TExhibitionNode::~TExhibitionNode() = default;

// The node owns the record: the old one is released as soon as the new one is moved in.
void TExhibitionNode::SetRecord(std::unique_ptr<tagExhibitinfoParam> record)
{
    record_ = std::move(record);
}

TfmExhibitions::TfmExhibitions(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmExhibitions"));
    resize(943, 581);
    FillWithColor(this, kPaneGreyColor);
    // The menus must exist first, because the toolbar below adds the same action objects. Enabling
    // or disabling an action therefore changes its menu entry and its toolbar button together.
    BuildMenus();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(52);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FillWithColor(ToolBar1, kPaneGreyColor);
    ToolBar1->addAction(mnurefush);
    ToolBar1->addSeparator();
    for (QAction *a : {mnucreateexhibition, mnuenumexhbgroup, mnudeleteexhb, mnuupdateexhb})
        ToolBar1->addAction(a);
    outer->addWidget(ToolBar1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter, 1);
    // The popup's entries are shown or hidden for the current selection just before the menu
    // opens.
    TreeView1 = MakePageTree(splitter, kPaneGreyColor, 13, [this](const QPoint &at) {
        PopupMenu1Popup();
        PopupMenu1->popup(at);
    });
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setMinimumWidth(100);
    QPalette blue = TreeView1->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    TreeView1->setPalette(blue);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });

    Panel3 = new QWidget(splitter);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *right = new QVBoxLayout(Panel3);
    right->setContentsMargins(0, 0, 0, 0);
    Panel2 = new TExhibitionSheet(nullptr, TExhibitionSheet::ReadOnly, QSize(700, 500));
    ScrollBox1 = CentredSheetBox(Panel3, Panel2);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1Area"));
    right->addWidget(ScrollBox1);
    // Hidden until an exhibition node is selected. ShowExhibitionDetails sets its visibility on
    // each selection.
    Panel3->hide();
    splitter->setSizes({350, 593});

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is not single-shot; Timer1Timer stops it on its first timeout, so the first load
    // runs once, after construction has finished.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

TfmExhibitions::~TfmExhibitions() = default;

void TfmExhibitions::BuildMenus()
{
    MainMenu1 = new QMenu(QStringLiteral("会展组织方"), this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QStyle *style = QApplication::style();
    // Takes the action pointer by reference so that the member field receives the new action. Each
    // entry calls its member handler through the given pointer-to-member.
    const auto entry = [&](QAction *&action, const char *name, const QString &caption,
                           QStyle::StandardPixmap icon, void (TfmExhibitions::*handler)()) {
        action = MainMenu1->addAction(style->standardIcon(icon), caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(caption);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    entry(mnurefush, "mnurefush", QStringLiteral("刷新"), QStyle::SP_BrowserReload,
          &TfmExhibitions::mnurefushClick);
    MainMenu1->addSeparator();
    entry(mnucreateexhibition, "mnucreateexhibition", QStringLiteral("创建会展"),
          QStyle::SP_FileDialogNewFolder, &TfmExhibitions::mnucreateexhibitionClick);
    entry(mnuenumexhbgroup, "mnuenumexhbgroup", QStringLiteral("会展群"),
          QStyle::SP_FileDialogDetailedView, &TfmExhibitions::mnuenumexhbgroupClick);
    entry(mnudeleteexhb, "mnudeleteexhb", QStringLiteral("删除会展"), QStyle::SP_TrashIcon,
          &TfmExhibitions::mnudeleteexhbClick);
    entry(mnuupdateexhb, "mnuupdateexhb", QStringLiteral("修改会展"),
          QStyle::SP_FileDialogContentsView, &TfmExhibitions::mnuupdateexhbClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // A popup entry copies its caption from the linked action when it is built, and triggering it
    // triggers that action. The command therefore runs through one handler.
    const auto popup = [&](QAction *&action, const char *name, QAction *linked) {
        action = PopupMenu1->addAction(linked->text());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, linked, &QAction::trigger);
    };
    popup(popmnugroup, "popmnugroup", mnuenumexhbgroup);
    popup(popmnudeleteexhb, "popmnudeleteexhb", mnudeleteexhb);
    popup(popmnuupdateexhb, "popmnuupdateexhb", mnuupdateexhb);
}

TExhibitionNode *TfmExhibitions::SelectedNode() const
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    // Any other item type yields null, so the static_cast never applies to a foreign item.
    return item && item->type() == QTreeWidgetItem::UserType + 7
               ? static_cast<TExhibitionNode *>(item)
               : nullptr;
}

TExhibitionNode *TfmExhibitions::SelectedExhibition() const
{
    TExhibitionNode *node = SelectedNode();
    // Requires a record and a non-root image. The commands that act on one exhibition rely on this
    // before they dereference Record().
    return node && node->Record() && node->ImageIndex() != kRootImage ? node : nullptr;
}

void TfmExhibitions::Timer1Timer()
{
    // Stopping first keeps the 10 ms timer from firing again while the load is still running.
    Timer1->stop();
    LoadExhibitionTree(1);
}

void TfmExhibitions::LoadExhibitionTree(int validate)
{
    TreeView1->setFocus();
    // Clearing deletes every node and, with it, the record each one owns. Any pointer to an old
    // record is invalid after this.
    TreeView1->clear();
    RootNode = new TExhibitionNode(QStringLiteral("创建的会展"), kRootImage);
    TreeView1->addTopLevelItem(RootNode);
    // Stays empty when the server list fails; then only the root is shown.
    std::optional<TRecordList<tagExhibitinfoParam>> list;
    runWithWaitText(this, kWaitLoading, [&] {
        if (validate == 1)
            RevalidateExhibitionLogin();
        list = ListExhibitinfo();
    });
    if (list)
        for (tagExhibitinfoParam &record : *list) {
            // The name is copied before the record is moved. The order in which function arguments
            // are evaluated is unspecified, so record.name could already be moved from when the
            // node constructor read it.
            const QString name = record.name;
            RootNode->addChild(new TExhibitionNode(
                name, kExhibitionImage, std::make_unique<tagExhibitinfoParam>(std::move(record))));
        }
    CheckSessionAndRelogin();
    // Selecting the root runs TreeView1Change. That disables the exhibition commands and hides the
    // detail panel.
    TreeView1->setCurrentItem(RootNode);
    TreeView1->expandAll();
}

void TfmExhibitions::TreeView1Change()
{
    // A null current item, for instance while the tree is being cleared, leaves the command states
    // as they were.
    if (!SelectedNode())
        return;
    UpdateCommands();
    ShowExhibitionDetails();
}

void TfmExhibitions::UpdateCommands()
{
    const TExhibitionNode *node = SelectedNode();
    // Only the image index is tested here. The command handlers also check for a record through
    // SelectedExhibition.
    const bool exhibition = node && node->ImageIndex() == kExhibitionImage;
    for (QAction *a : {mnuenumexhbgroup, mnudeleteexhb, mnuupdateexhb})
        a->setEnabled(exhibition);
}

void TfmExhibitions::ShowExhibitionDetails()
{
    TExhibitionNode *node = SelectedNode();
    if (!node)
        return;
    Panel3->setVisible(node->ImageIndex() == kExhibitionImage);
    // The root, or a node without a record, leaves the sheet with its earlier content, but the
    // sheet is hidden because of the line above.
    if (node->ImageIndex() != kExhibitionImage || !node->Record())
        return;
    // Records from the list are not marked as loaded. The first display fetches the full record
    // and marks it 1, so later selections make no server call. If the fetch fails, the list record
    // is shown and the next selection tries again.
    if (node->Record()->loaded != 1) {
        // The id is copied because SetRecord below frees the record it came from.
        const QString id = node->Record()->exhibitid;
        std::optional<tagExhibitinfoParam> full;
        runWithWaitText(this, kWaitLoading, [&] { full = GetExhibitinfo(id); });
        if (full) {
            full->loaded = 1;
            node->SetRecord(std::make_unique<tagExhibitinfoParam>(std::move(*full)));
        }
    }
    Panel2->Fill(*node->Record());
}

void TfmExhibitions::PopupMenu1Popup()
{
    const bool shown = SelectedExhibition() != nullptr;
    // These entries are hidden rather than disabled, so on the root the popup shows no exhibition
    // commands.
    for (QAction *a : {popmnugroup, popmnudeleteexhb, popmnuupdateexhb})
        a->setVisible(shown);
}

void TfmExhibitions::mnurefushClick()
{
    LoadExhibitionTree(0);
}

void TfmExhibitions::mnucreateexhibitionClick()
{
    bool created = false;
    {
        // The dialog is scoped so that it is destroyed before the tree is rebuilt.
        TfrmCreateExhb dialog(this);
        dialog.exec();
        created = dialog.Created;
    }
    if (created)
        LoadExhibitionTree(0);
}

void TfmExhibitions::mnuenumexhbgroupClick()
{
    const TExhibitionNode *node = SelectedExhibition();
    if (!node)
        return;
    // The dialog gets a pointer into the node's record. No reload happens here, so the record
    // outlives the modal dialog.
    TfrmExhbGroup dialog(this, node->Record());
    dialog.exec();
}

void TfmExhibitions::mnudeleteexhbClick()
{
    const TExhibitionNode *node = SelectedExhibition();
    if (!node)
        return;
    // Copied because the lambda below runs after the confirmation and must not depend on the node.
    const QString id = node->Record()->exhibitid;
    if (ui::messageBox(this,
                       QStringLiteral("您确定要删除[ ") + node->Record()->name +
                           QStringLiteral(" ]吗？"),
                       QStringLiteral("确认"), ui::MsgIcon::Question,
                       ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    bool deleted = false;
    runWithWaitText(this, kWaitLoading, [&] { deleted = ExhbDeleteExhb(id); });
    if (!deleted) {
        // The message comes from LastResultCode, which the failed delete call leaves behind. The
        // session check then follows.
        ui::messageBox(this, ResultText(LastResultCode), QStringLiteral("删除失败"),
                       ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
        return;
    }
    ui::messageBox(this, QStringLiteral("删除成功"), kHintCaption);
    // The rebuild frees this node, so node must not be used after this line.
    LoadExhibitionTree(0);
}

void TfmExhibitions::mnuupdateexhbClick()
{
    const TExhibitionNode *node = SelectedExhibition();
    if (!node)
        return;
    bool updated = false;
    {
        // The dialog holds the node's record pointer. Its scope closes before LoadExhibitionTree
        // frees that record.
        TfrmUpdateExhb dialog(this, node->Record());
        dialog.exec();
        updated = dialog.Updated;
    }
    if (updated)
        LoadExhibitionTree(0);
}
