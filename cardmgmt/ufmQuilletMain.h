#pragma once
// The "名片" page: the organisation's department tree with the cards of each department on the
// left; on the right a command bar, the card list with a preview of the clicked card, or a hint
// when the selected node has no children. Server work runs on TThreadQuCard behind the page's
// wait dialog; messages, file dialogs and links go through the injectable services.
//
// ufmQuilletMain.cpp keeps the frame, the tree and its loading; ufmQuilletMainMenus.cpp the
// menus and image-labels with their states; ufmQuilletMainList.cpp the card list; the commands
// that the menus and image-labels run live in the units after it: ufmQuilletMainBatch.cpp
// (batch card making), ufmQuilletMainCards.cpp (uploading, distributing, withdrawing, deleting,
// saving cards), ufmQuilletMainOrder.cpp (ordering by dragging, moving cards, administrators) and
// ufmQuilletMainDepts.cpp (departments and the organisation's profile).
#include "cardmgmt/uCardTreeNode.h"
#include "cardmgmt/uThreadQuCardMain.h"
#include "core/ufmBaseP.h"

#include <QPixmap>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TCardListView;
class TImageLabel;
class TfmViewCard;

// Opens the notices (kind 1) or shared files (kind 11) of a department. The group pages'
// library provides it; the program's start installs it.
using TDeptResourceOpener =
    std::function<void(QWidget *owner, tagDEPARTMENT &department, int kind)>;
void SetDeptResourceOpener(TDeptResourceOpener opener);

class TfmQuilletMain : public TfmBaseP
{
    Q_OBJECT
  public:
    // Statuses of the status filter's entries; -1 is every status.
    static int StatusOfFilterIndex(int index);
    // Rows on one page of the list.
    static constexpr int RowsPerPage = 9999;

    explicit TfmQuilletMain(QWidget *owner);
    ~TfmQuilletMain() override;

    // --- frame and tree ---------------------------------------------------------------------
    // First tick after creation: builds the tree when a user is logged in; never again.
    void Timer1Timer();
    // Re-reads the workflow setting ([SETTINGS] OPENPRIMARYFUNC, 1 = simplified).
    void ReloadWorkflowMode();
    // The organisation as the only node, selected (which loads it) and expanded.
    void BuildTree();
    // Empties the tree and the list and adds the organisation's node, unselected.
    TCardTreeNode *AddRootNode();
    // Fetches the node's departments and cards anew, under the wait dialog.
    void LoadNodeChildren(TCardTreeNode *node);
    // Puts what a load brought under the node, then the department's local cards.
    void ApplyNodeLoad(TCardTreeNode *node, tagDeptNodeLoad load);
    void ReloadNode(TCardTreeNode *node);
    void RefreshForSelection();
    void TreeView1Change();
    void ShowNodePanels(TCardTreeNode *node);
    // Kind: 10 the organisation, 0 a department, 1 a card, 2 anything else.
    void UpdateCommandStates(int kind);
    void PopupMenu_treeviewPopup();
    void TreeView1DblClick();
    // A department opened by its arrow before it was selected: its children are fetched.
    void TreeView1Expanded(TCardTreeNode *node);
    void menu_f_refreshClick();
    void Image15Click();
    void Label15Click();
    void menu_e_importCardClick();
    void Popmnu_deptresnoticeClick();
    void Popmnu_deptresshareClick();

    TCardTreeNode *RootNode() const;
    TCardTreeNode *SelectedNode() const;
    bool IsRoot(const TCardTreeNode *node) const;
    // The organisation or a department (the first node, or a node of picture 0 or 1).
    bool IsDepartmentLike(const TCardTreeNode *node) const;
    // Expands the node and every loaded department below it.
    void ExpandLoaded(TCardTreeNode *node);

    // --- card list (ufmQuilletMainList.cpp) -------------------------------------------------
    void ShowCardPage(int page, TCardTreeNode *node, int status);
    void ShowSingleCard(tagCARDINFO *card, int status);
    QString StatusText(int status) const;
    void ComboBox1Change();
    void labPagefirstClick();
    void labPagePreClick();
    void labPageNextClick();
    void labPageendClick();
    void ListView1Click(int row, const QPoint &pos);
    void ListView1ColumnClick(int column);
    void CheckBox1Click();
    bool AnyRowChecked() const;
    void CheckAllRows(bool checked);
    void PreviewCard(int row);
    void Image14Click();

    // --- commands of the menus and image-labels (ufmQuilletMain<area>.cpp) -----------------
    void menu_e_newcardClick();
    void menu_e_viewcardClick();
    void menu_e_updatecardClick();
    void menu_e_confirmcardClick();
    void menu_e_uploadCardClick();
    void menu_e_uploadCardMultClick();
    void menu_e_sendcardClick();
    void menu_e_assignCardsClick();
    void menu_e_cacelAssignCardsClick();
    void menu_e_delcardClick();
    void tbtn_e_delcardClick();
    void popmnu_savequcClick();
    void Popmnu_movetoClick();
    void tbtn_e_movecardsClick();
    void popmnu_authtoadminClick();
    void popmnu_unauthtoadminClick();
    void menu_e_addsubdeptClick();
    void menu_e_editdeptClick();
    void menu_e_deldeptClick();
    void menu_editCominfoClick();
    void menu_e_SignCardClick();
    void menu_e_SignCardMultClick();
    void menu_s_vertifySignClick();
    void menu_s_cancelSignClick();
    void menu_e_newMultcardClick();

    // --- ordering by dragging (ufmQuilletMainOrder.cpp) ---------------------------------------
    // A drag over the tree at pos (the tree's client area): whether a drop is offered there.
    // Near the top or bottom edge the tree scrolls one line.
    bool TreeView1DragOver(QObject *source, const QPoint &pos);
    // The selected node dropped onto the node at pos: ordered just before it.
    void TreeView1DragDrop(QObject *source, const QPoint &pos);

    // --- page fields --------------------------------------------------------------------------
    int CurrentPage = 1;
    int PageCount = 1;
    int SortColumn = 0;
    bool SortAscending = true;
    bool SimplifiedFlow = true;
    QPixmap CheckOffPicture;
    QPixmap CheckOnPicture;

    // --- controls, named as the design names them -------------------------------------------
    QSplitter *Splitter1 = nullptr;
    QFrame *Panel_left = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QFrame *Panel2 = nullptr;  // command bar
    QFrame *Panel6 = nullptr;  // command image-labels
    QFrame *Panel11 = nullptr; // "移动名片", "删除名片"
    QComboBox *ComboBox1 = nullptr;
    TImage *Image15 = nullptr; // refresh
    QCheckBox *CheckBox1 = nullptr;
    QFrame *Panel14 = nullptr; // list, preview and paging
    TCardListView *ListView1 = nullptr;
    QFrame *Panel8 = nullptr; // preview
    TImage *Image14 = nullptr;
    TfmViewCard *fmViewCard1 = nullptr;
    QFrame *Panel1 = nullptr; // paging bar
    QLabel *labPageno = nullptr;
    TImage *labPagefirst = nullptr;
    TImage *labPagePre = nullptr;
    TImage *labPageNext = nullptr;
    TImage *labPageend = nullptr;
    QFrame *Panel15 = nullptr; // hint
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    TImageLabel *Label15 = nullptr;
    TImageLabel *Label1 = nullptr;  // 新建部门
    TImageLabel *Label2 = nullptr;  // 添加名片
    TImageLabel *Label3 = nullptr;  // 编辑部门
    TImageLabel *Label4 = nullptr;  // 删除部门
    TImageLabel *Label5 = nullptr;  // 查看名片
    TImageLabel *Label6 = nullptr;  // 修改名片
    TImageLabel *Label7 = nullptr;  // 批量分发
    TImageLabel *Label8 = nullptr;  // 审核名片
    TImageLabel *Label9 = nullptr;  // 移动名片
    TImageLabel *Label10 = nullptr; // 上载Tessel
    TImageLabel *Label11 = nullptr; // 分发Tessel
    TImageLabel *Label12 = nullptr; // 删除名片
    QTimer *Timer1 = nullptr;

    // The frame's menu: no window shows it, but it keeps the commands' enabled states.
    QMenu *menu_main = nullptr;
    QMenu *PopupMenu_treeview = nullptr;

  private:
    void BuildFrame();
    void BuildCommandBar(QWidget *right);
    void BuildListArea(QWidget *right);
    void BuildHintPanel(QWidget *right);
    // The menus, the command image-labels and their states (ufmQuilletMainMenus.cpp).
    void BuildMenus();
    void BuildCommandLabels();
    QAction *AddEntry(QMenu *menu, const char *name, const QString &caption,
                      void (TfmQuilletMain::*handler)());
    void OpenDeptResources(int kind);
    // Shared by the command units: the selected card node, or the selected organisation or
    // department node, with its record (null otherwise).
    TCardTreeNode *SelectedCardNode() const;
    TCardTreeNode *SelectedDeptNode() const;
    // Runs a card job under the wait dialog; ThreadOk.
    int RunCardJob(int command, void *param, const QString &waitText);
    // A warning, then the session check.
    void WarnAndCheckSession(const QString &text, const QString &caption);
    // Card ids of the checked rows in row order: local cards (3, 4, 11) and the others.
    void CollectCheckedCards(QStringList &localIds, QStringList &serverIds) const;
    // Reloads the department; when a node below it is selected, by selecting the department.
    void ReloadDepartment(TCardTreeNode *department);
    // Ordering lines to the service for a parent's departments or cards.
    void SendSortLines(bool cards, const QString &parentId, const QStringList &lines);
    bool MoveCardsOnServer(const QStringList &cardIds, const QString &departId);
    void SetDepartmentAdmin(bool make);
    void SetUpTreeDragging();
    void ShowPagingLook(TImage *link, int state);

    bool hintAddsDepartment_ = true; // what the hint panel's button does
};
