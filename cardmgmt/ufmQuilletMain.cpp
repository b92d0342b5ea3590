/*
 * Runs the card page window: a department tree on the left and, on the right, a command bar over
 * either the card list with its preview or a hint panel. A short single-fire timer builds the tree
 * once the user is logged in. Selecting or opening a department runs a load job, one at a time,
 * that replaces the node's children with server departments, server cards and then local cards.
 * After that the command states, list and panels are refreshed. The list's rows point into the
 * tree nodes' records, so the list model is cleared before any node is deleted.
 */
#include "cardmgmt/ufmQuilletMain.h"

#include "card/ufmViewCard.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/uImageLabel.h"
#include "cardmgmt/uPageLook.h"
#include "core/uColor.h"
#include "core/uLook.h"
#include "core/uSettings.h"
#include "core/udm_com.h"
#include "core/uformBase.h"
#include "shell/uSessionCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>

namespace
{

// Fixed width of the preview panel (Panel8) beside the list.
constexpr int kPreviewWidth = 463;

// One opener shared by every page, made on first use and empty until SetDeptResourceOpener fills
// it. OpenDeptResources tests it before each call.
TDeptResourceOpener &deptResourceOpener()
{
    static TDeptResourceOpener opener;
    return opener;
}

} // namespace

// Replaces the shared opener for every page, not just this one.
void SetDeptResourceOpener(TDeptResourceOpener opener)
{
    deptResourceOpener() = std::move(opener);
}

// Maps a filter combo index to a status code. The table lines up with ComboBox1's seven items, so
// index 2 gives 3. Index 0 and any index out of range give -1.
int TfmQuilletMain::StatusOfFilterIndex(int index)
{
    static constexpr int statuses[] = {-1, 0, 3, 4, 30, 11, 21};
    return index >= 0 && index < static_cast<int>(std::size(statuses)) ? statuses[index] : -1;
}

// Order matters: BuildFrame makes ListView1 and Image14/Image15, which the calls after it use.
// ReloadWorkflowMode's refresh does nothing yet, since the tree is still empty.
TfmQuilletMain::TfmQuilletMain(QWidget *owner) : TfmBaseP(owner)
{
    setObjectName(QStringLiteral("TfmQuilletMain"));
    resize(1340, 516);
    CheckOffPicture = QPixmap(PngResourcePath("IDB_PNG_TESSEL_CHECKDEF"));
    CheckOnPicture = QPixmap(PngResourcePath("IDB_PNG_TESSEL_CHECKDOWN"));
    BuildFrame();
    BuildMenus();
    SetUpTreeDragging();
    ListView1->SetCheckPictures(CheckOffPicture, CheckOnPicture);
    BindImageButton(Image14, 1);
    BindImageButton(Image15, 2);
    ReloadWorkflowMode();

    // Stopped at its first timeout, so the tree is built once, after the constructor has returned
    // and the event loop is running.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TfmQuilletMain::Timer1Timer);
    Timer1->start();
}

TfmQuilletMain::~TfmQuilletMain()
{
    // The rows point into the tree's records.
    ListView1->Model()->Clear();
}

// --- layout ---------------------------------------------------------------------------------

void TfmQuilletMain::BuildFrame()
{
    // The right column's layout is made before BuildCommandBar, BuildListArea and BuildHintPanel,
    // which add themselves to it through right->layout(), in that top-to-bottom order.
    FillWithColor(this, clWhite);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(3);
    outer->addWidget(Splitter1);

    Panel_left = PagePanel(Splitter1, "Panel_left", kPaneGreyColor);
    Panel_left->setMinimumWidth(100);
    auto *left = new QVBoxLayout(Panel_left);
    left->setContentsMargins(0, 5, 0, 0); // the 5-high strip above the tree
    left->setSpacing(0);
    // Right-clicking the tree pops up the tree menu at the global position.
    TreeView1 = MakePageTree(Panel_left, kPaneGreyColor, 15,
                             [this](const QPoint &global) { PopupMenu_treeview->popup(global); });
    left->addWidget(TreeView1);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
    // AsCardNode's result goes straight to TreeView1Expanded, whose IsDepartmentLike check also
    // turns away a null node.
    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { TreeView1Expanded(AsCardNode(item)); });

    auto *right = new QWidget(Splitter1);
    right->setObjectName(QStringLiteral("PanelRight"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    BuildCommandBar(right);
    BuildListArea(right);
    BuildHintPanel(right);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The tree gets 300 and the right side the rest. With the 1340 width set in the constructor,
    // that is 1040.
    Splitter1->setSizes({300, width() - 300});
}

void TfmQuilletMain::BuildCommandBar(QWidget *right)
{
    Panel2 = PagePanel(right, "Panel2", kCommandBarColor);
    Panel2->setFixedHeight(40);
    right->layout()->addWidget(Panel2);
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(6, 0, 6, 0);
    bar->setSpacing(6);

    Panel6 = PagePanel(Panel2, "Panel6", kCommandBarColor);
    auto *commands = new QHBoxLayout(Panel6);
    commands->setContentsMargins(0, 0, 0, 0);
    commands->setSpacing(4);
    bar->addWidget(Panel6);
    auto *separator = new QFrame(Panel2);
    separator->setObjectName(QStringLiteral("Bevel1"));
    separator->setFixedSize(1, 24);
    FillWithColor(separator, clSilver);
    bar->addWidget(separator);

    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("全部"), QStringLiteral("已分发"), QStringLiteral("待审核"),
                         QStringLiteral("待上载"), QStringLiteral("待分发"),
                         QStringLiteral("未通过"), QStringLiteral("已撤销")});
    ComboBox1->hide(); // in the design, and nothing shows it
    bar->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });

    Panel11 = PagePanel(Panel2, "Panel11", kCommandBarColor);
    auto *always = new QHBoxLayout(Panel11);
    always->setContentsMargins(0, 0, 0, 0);
    always->setSpacing(4);
    bar->addWidget(Panel11);
    BuildCommandLabels();
    bar->addStretch(1);

    Image15 = new TImage(Panel2);
    Image15->setObjectName(QStringLiteral("Image15"));
    Image15->setToolTip(QStringLiteral("刷新"));
    Image15->setCursor(Qt::PointingHandCursor);
    Image15->OnClick = [this](TImage *) { Image15Click(); };
    bar->addWidget(Image15);

    // Sits on the bar's bottom edge, where the bar clips it.
    CheckBox1 = new QCheckBox(QStringLiteral("全选"), Panel2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(760, 40, 60, 17);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
}

void TfmQuilletMain::BuildListArea(QWidget *right)
{
    Panel14 = PagePanel(right, "Panel14", clWhite);
    right->layout()->addWidget(Panel14);
    auto *column = new QVBoxLayout(Panel14);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    // Row and column clicks of the card list go to this page's handlers.
    ListView1 = new TCardListView(Panel14);
    ListView1->OnRowClick = [this](int r, const QPoint &pos) { ListView1Click(r, pos); };
    ListView1->OnColumnClick = [this](int c) { ListView1ColumnClick(c); };
    row->addWidget(ListView1, 1);

    Panel8 = PagePanel(Panel14, "Panel8", clWhite);
    Panel8->setFixedWidth(kPreviewWidth);
    Panel8->setFrameShape(QFrame::NoFrame);
    auto *preview = new QVBoxLayout(Panel8);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(0);
    auto *title = PagePanel(Panel8, "Panel9", kCommandBarColor);
    title->setFixedHeight(40);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 0, 8, 0);
    auto *picture = new QLabel(title);
    picture->setObjectName(QStringLiteral("Image13"));
    picture->setPixmap(QPixmap(QStringLiteral(":/cardpage/tree2.png")));
    titleRow->addWidget(picture);
    titleRow->addStretch(1);
    Image14 = new TImage(title);
    Image14->setObjectName(QStringLiteral("Image14"));
    Image14->setFixedSize(24, 24);
    Image14->setCursor(Qt::PointingHandCursor);
    Image14->OnClick = [this](TImage *) { Image14Click(); };
    titleRow->addWidget(Image14);
    preview->addWidget(title);
    fmViewCard1 = new TfmViewCard(Panel8);
    fmViewCard1->setObjectName(QStringLiteral("fmViewCard1"));
    preview->addWidget(fmViewCard1, 1);
    Panel8->hide();
    row->addWidget(Panel8);

    Panel1 = PagePanel(Panel14, "Panel1", clWhite);
    Panel1->setFixedHeight(50);
    auto *paging = new QHBoxLayout(Panel1);
    paging->addStretch(1);
    labPageno = new QLabel(QStringLiteral("第1/1页"), Panel1);
    labPageno->setObjectName(QStringLiteral("labPageno"));
    QPalette green = labPageno->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    labPageno->setPalette(green);
    paging->addWidget(labPageno);
    // Each paging link is a TImage with the three-state look from ShowPagingLook. Its handler
    // member is called on click.
    const auto link = [this, paging](const char *name, const QString &text,
                                     void (TfmQuilletMain::*handler)()) {
        auto *l = new TImage(Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setText(text);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(12);
        l->setFont(f);
        ShowPagingLook(l, 0);
        l->OnMouseEnter = [this](TImage *s) { ShowPagingLook(s, 1); };
        l->OnMouseDown = [this](TImage *s, Qt::MouseButton) { ShowPagingLook(s, 2); };
        l->OnMouseLeave = [this](TImage *s) { ShowPagingLook(s, 0); };
        l->OnClick = [this, handler](TImage *) { (this->*handler)(); };
        paging->addWidget(l);
        return l;
    };
    labPagefirst = link("labPagefirst", QStringLiteral("首页"), &TfmQuilletMain::labPagefirstClick);
    labPagePre = link("labPagePre", QStringLiteral("上一页"), &TfmQuilletMain::labPagePreClick);
    labPageNext = link("labPageNext", QStringLiteral("下一页"), &TfmQuilletMain::labPageNextClick);
    labPageend = link("labPageend", QStringLiteral("尾页"), &TfmQuilletMain::labPageendClick);
    paging->addSpacing(20);
    Panel1->hide(); // in the design, and nothing shows it
    column->addWidget(Panel1);
}

void TfmQuilletMain::ShowPagingLook(TImage *link, int state)
{
    // 0 at rest, 1 under the mouse, 2 pressed.
    QFont f = link->font();
    f.setUnderline(state != 0);
    f.setBold(state == 2);
    link->setFont(f);
    QPalette pal = link->palette();
    // Pressed links turn dark red and bold, the others blue, and any state but rest is underlined.
    pal.setColor(QPalette::WindowText, state == 2 ? QColor(128, 0, 0) : QColor(0, 0, 255));
    link->setPalette(pal);
    link->setCursor(state == 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TfmQuilletMain::BuildHintPanel(QWidget *right)
{
    // Shown in place of the list area when a selected department has no children. ShowNodePanels
    // sets Label13's text and Label15's caption then.
    Panel15 = PagePanel(right, "Panel15", clWhite);
    right->layout()->addWidget(Panel15);
    auto *column = new QVBoxLayout(Panel15);
    column->setContentsMargins(60, 60, 20, 20);
    column->setSpacing(12);
    Label13 = new QLabel(Panel15);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setFont(yaHeiFont(20));
    column->addWidget(Label13);
    Label14 =
        new QLabel(QStringLiteral("(在左侧的公司或部门上点击鼠标右键可以进行更多操作)"), Panel15);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setFont(yaHeiFont(13));
    QPalette grey = Label14->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    Label14->setPalette(grey);
    column->addWidget(Label14);
    column->addSpacing(20);
    Label15 = new TImageLabel(Panel15, QStringLiteral("新建部门"), "IDB_PNG_BUTTONON",
                              "IDB_PNG_BUTTONDEF", "IDB_PNG_BUTTONDOWN");
    Label15->setObjectName(QStringLiteral("Label15"));
    QFont big = yaHeiFont(18);
    Label15->setFont(big);
    QPalette white = Label15->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label15->setPalette(white);
    Label15->OnClick = [this](TImage *) { Label15Click(); };
    column->addWidget(Label15);
    column->addStretch(1);
    Panel15->hide();
}

// --- start-up and workflow -------------------------------------------------------------------

void TfmQuilletMain::Timer1Timer()
{
    // Stopping first keeps this a single run. processEvents lets the window paint before the load
    // job starts. When no one is logged in nothing is built, and the timer is not restarted.
    Timer1->stop();
    QCoreApplication::processEvents();
    if (dm_com && dm_com->LoggedIn) {
        BuildTree();
        TreeView1->setFocus();
    }
}

void TfmQuilletMain::ReloadWorkflowMode()
{
    // A config value of 1 selects the simplified workflow. The model learns it before the refresh
    // repaints.
    SimplifiedFlow = quillet::config::OpenPrimaryFunc.get() == 1;
    ListView1->Model()->SetSimplifiedFlow(SimplifiedFlow);
    RefreshForSelection();
}

// --- tree -------------------------------------------------------------------------------------

TCardTreeNode *TfmQuilletMain::RootNode() const
{
    // Null while the tree is empty.
    return AsCardNode(TreeView1->topLevelItem(0));
}

TCardTreeNode *TfmQuilletMain::SelectedNode() const
{
    return AsCardNode(TreeView1->currentItem());
}

bool TfmQuilletMain::IsRoot(const TCardTreeNode *node) const
{
    return node && node == RootNode();
}

// True for the root and for nodes drawn as the root or a department. A card node or a null node
// gives false.
bool TfmQuilletMain::IsDepartmentLike(const TCardTreeNode *node) const
{
    return node &&
           (IsRoot(node) || node->ImageIndex() == nkRoot || node->ImageIndex() == nkDepartment);
}

void TfmQuilletMain::BuildTree()
{
    TCardTreeNode *root = AddRootNode();
    // Selecting the root loads it; the view may have made it current on its own already.
    if (TreeView1->currentItem() == root)
        TreeView1Change();
    else
        TreeView1->setCurrentItem(root);
    // Opens the root and every department below it already marked loaded.
    ExpandLoaded(root);
    // 10 is the command-state kind for the root, as in RefreshForSelection.
    UpdateCommandStates(10);
}

// The list is cleared before the tree, since its rows point into the nodes' records. Signals are
// blocked so neither clearing nor adding the root fires currentItemChanged; BuildTree makes the
// selection itself afterwards.
TCardTreeNode *TfmQuilletMain::AddRootNode()
{
    ListView1->Model()->Clear();
    {
        const QSignalBlocker block(TreeView1);
        TreeView1->clear();
    }
    auto *root = new TCardTreeNode(nkRoot, OrganisationDepartment());
    {
        const QSignalBlocker block(TreeView1);
        TreeView1->addTopLevelItem(root);
    }
    return root;
}

void TfmQuilletMain::LoadNodeChildren(TCardTreeNode *node)
{
    // WaitForm set means a job is already running. A node without a department record has nothing
    // to load.
    if (!node || !node->Department() || WaitForm) // one job at a time
        return;
    // The rows point into the records about to go.
    ListView1->Model()->Clear();
    ListView1->ClearHover();
    {
        const QSignalBlocker block(TreeView1);
        // Blocked so that losing a current child mid-reload does not run TreeView1Change, which
        // would load again.
        qDeleteAll(node->takeChildren());
    }
    tagQucardParam param;
    param.Text = node->Department()->departid;
    auto *job = new TThreadQuCard(true);
    job->Command = qcLoadDepartmentNode;
    job->Param = &param;
    RunJob(job, QStringLiteral("正在加载，请稍候......"));
    // A missing or other-typed Output leaves both lists empty, so the node then gets only its
    // local cards.
    tagDeptNodeLoad load;
    if (auto *loaded = std::any_cast<tagDeptNodeLoad>(&param.Output))
        load = std::move(*loaded);
    ApplyNodeLoad(node, std::move(load));
}

// Children are added departments first, then server cards, then local cards; ExpandLoaded depends
// on departments coming first. New departments start unloaded, so they stay closed until opened,
// and each is saved in the local library under its parent.
void TfmQuilletMain::ApplyNodeLoad(TCardTreeNode *node, tagDeptNodeLoad load)
{
    const QString parentId = node->Department()->departid;
    QList<QTreeWidgetItem *> children;
    if (load.Departments) {
        for (tagDEPARTMENT &d : *load.Departments) {
            d.loaded = false;
            SaveLocalDepartment(parentId, d.departid, d.departname); // logs its own failure
            children << new TCardTreeNode(nkDepartment, std::move(d));
        }
    }
    if (load.Cards)
        for (tagCARDINFO &c : *load.Cards)
            children << new TCardTreeNode(std::move(c));
    // Cards still in the local library, listed after the server's cards.
    if (auto local = ListLocalCards(parentId))
        for (tagCARDINFO &c : *local)
            children << new TCardTreeNode(std::move(c));
    node->addChildren(children);
    ShowChildrenFetched(node, true);
    RefreshForSelection();
}

// Loads the node, then checks the session, resets the list header's image and clears the hover
// row.
void TfmQuilletMain::ReloadNode(TCardTreeNode *node)
{
    LoadNodeChildren(node);
    CheckSessionAndRelogin();
    ListView1->Model()->SetHeaderImageIndex(0);
    ListView1->ClearHover();
}

void TfmQuilletMain::ExpandLoaded(TCardTreeNode *node)
{
    if (!node)
        return;
    node->setExpanded(true);
    // Only the children before the first card are visited, which holds because ApplyNodeLoad puts
    // departments first. Unloaded departments are not opened.
    const int n = node->FirstCardChild(); // cards have no children
    for (int i = 0; i < n; ++i)
        if (TCardTreeNode *child = AsCardNode(node->child(i));
            child && child->Department() && child->Department()->loaded)
            ExpandLoaded(child);
}

void TfmQuilletMain::RefreshForSelection()
{
    // Does nothing with no selection.
    TCardTreeNode *node = SelectedNode();
    if (!node)
        return;
    const bool card = !IsDepartmentLike(node);
    // Kinds: 10 root, 0 department, 1 card with a record, 2 a card node without one.
    int kind = 2;
    if (IsRoot(node))
        kind = 10;
    else if (!card)
        kind = 0;
    else if (node->Card())
        kind = 1;
    UpdateCommandStates(kind);
    ShowCardPage(1, node, -1);
    // A leaf card is shown on its own, and the node's text follows the card's current name.
    if (card && node->childCount() == 0 && node->Card()) {
        ShowSingleCard(node->Card(), -1);
        node->setText(0, node->Card()->name);
    }
}

void TfmQuilletMain::TreeView1Change()
{
    // The preview is hidden and the filter reset to its first item without firing ComboBox1Change.
    Panel8->hide();
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(0);
    }
    RefreshForSelection();
    ListView1->SetShowCheckBoxes(true);
    ShowNodePanels(SelectedNode());
    ListView1->Model()->SetHeaderImageIndex(0);
}

void TfmQuilletMain::ShowNodePanels(TCardTreeNode *node)
{
    if (!node)
        return;
    // A card node keeps the list area and loads nothing.
    if (!IsDepartmentLike(node)) {
        Panel15->hide();
        Panel14->show();
        return;
    }
    // Marked loaded before the reload, so the itemExpanded that ExpandLoaded causes returns at
    // once instead of loading a second time.
    if (node->Department())
        node->Department()->loaded = true;
    ReloadNode(node);
    const bool root = IsRoot(node);
    // The choice is made on the children the reload just brought. An empty department gets the
    // hint panel, whose button adds a department at the root and a card elsewhere.
    if (node->childCount() > 0) {
        Panel15->hide();
        Panel14->show();
    } else {
        Panel14->hide();
        Panel15->show();
        hintAddsDepartment_ = root;
        Label13->setText(root ? QStringLiteral("点击以下按钮可以新建部门，还可以为员工制作名片")
                              : QStringLiteral("点击以下按钮可以为员工添加名片,还可以新建子部门"));
        Label15->SetCaption(root ? QStringLiteral("新建部门") : QStringLiteral("添加名片"));
    }
    ExpandLoaded(node);
    ShowCardPage(1, node, -1);
}

void TfmQuilletMain::TreeView1Expanded(TCardTreeNode *node)
{
    // Opening a department by its arrow fetches what it holds, as selecting it does.
    if (!IsDepartmentLike(node) || !node->Department() || node->Department()->loaded)
        return;
    // Set before reloading, so a nested expand signal during the load does not start another one.
    node->Department()->loaded = true;
    ReloadNode(node);
}

void TfmQuilletMain::TreeView1DblClick()
{
    TCardTreeNode *node = SelectedNode();
    // Only a card node with a card record opens the card view.
    if (node && !IsDepartmentLike(node) && node->Card())
        menu_e_viewcardClick();
}

void TfmQuilletMain::menu_f_refreshClick()
{
    TCardTreeNode *node = SelectedNode();
    // Needs a department node with a record; for anything else the refresh does nothing.
    if (!IsDepartmentLike(node) || !node->Department())
        return;
    ReloadNode(node);
    ListView1->Model()->SetHeaderImageIndex(0);
    ExpandLoaded(node);
}

void TfmQuilletMain::Image15Click()
{
    menu_f_refreshClick();
}

void TfmQuilletMain::Label15Click()
{
    // hintAddsDepartment_ was set by ShowNodePanels when the hint panel was last shown.
    if (hintAddsDepartment_)
        menu_e_addsubdeptClick();
    else
        menu_e_newcardClick();
}

void TfmQuilletMain::menu_e_importCardClick() {}

void TfmQuilletMain::OpenDeptResources(int kind)
{
    TCardTreeNode *node = SelectedNode();
    // Does nothing without a department selected or with no opener set. The opener gets this page,
    // the department record and the kind.
    if (!IsDepartmentLike(node) || !node->Department() || !deptResourceOpener())
        return;
    deptResourceOpener()(this, *node->Department(), kind);
}

void TfmQuilletMain::Popmnu_deptresnoticeClick()
{
    OpenDeptResources(1);
}

void TfmQuilletMain::Popmnu_deptresshareClick()
{
    OpenDeptResources(11);
}
