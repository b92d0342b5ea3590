#pragma once
// The "发布会展" page: the organisation's own exhibitions as a tree, the details of the selected
// one, and the commands to create, change and delete an exhibition and to manage its groups.
// Server calls run on the user-interface thread behind the page's wait window.
#include "api/uctrlExhibition.h"
#include "core/ufmBaseP.h"

#include <QTreeWidgetItem>
#include <memory>

class QAction;
class QMenu;
class QScrollArea;
class QTimer;
class QToolBar;
class QTreeWidget;
class TExhibitionSheet;

// A node of the exhibition tree: the root (image 0, no record) or an exhibition (image 1) that
// owns its record.
class TExhibitionNode : public QTreeWidgetItem
{
  public:
    TExhibitionNode(const QString &text, int imageIndex,
                    std::unique_ptr<tagExhibitinfoParam> record = {});
    ~TExhibitionNode() override;

    int ImageIndex() const { return imageIndex_; }
    tagExhibitinfoParam *Record() const { return record_.get(); }
    void SetRecord(std::unique_ptr<tagExhibitinfoParam> record);

  private:
    int imageIndex_;
    std::unique_ptr<tagExhibitinfoParam> record_;
};

class TfmExhibitions : public TfmBaseP
{
    Q_OBJECT
  public:
    explicit TfmExhibitions(QWidget *owner);
    ~TfmExhibitions() override;

    // Rebuilds the tree; validate 1 renews the exhibition login first.
    void LoadExhibitionTree(int validate);
    void TreeView1Change();
    void UpdateCommands();
    void ShowExhibitionDetails();
    void Timer1Timer();
    void PopupMenu1Popup();

    void mnurefushClick();
    void mnucreateexhibitionClick();
    void mnuenumexhbgroupClick();
    void mnudeleteexhbClick();
    void mnuupdateexhbClick();

    // The selected node; null when none.
    TExhibitionNode *SelectedNode() const;
    // The selected exhibition's node (with a record, image 1); null otherwise.
    TExhibitionNode *SelectedExhibition() const;

    TExhibitionNode *RootNode = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QWidget *Panel3 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    TExhibitionSheet *Panel2 = nullptr;
    QTimer *Timer1 = nullptr;

    QMenu *MainMenu1 = nullptr; // "会展组织方": never shown, keeps the commands
    QAction *mnurefush = nullptr;
    QAction *mnucreateexhibition = nullptr;
    QAction *mnuenumexhbgroup = nullptr;
    QAction *mnudeleteexhb = nullptr;
    QAction *mnuupdateexhb = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *popmnugroup = nullptr;
    QAction *popmnudeleteexhb = nullptr;
    QAction *popmnuupdateexhb = nullptr;

  private:
    void BuildMenus();
};
