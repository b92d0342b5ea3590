#pragma once
// A node of the card page's department tree: the organisation (the first node), a department or
// a card. The node owns its record, which lives as long as the node.
#include "api/uctrlDepart.h"
#include "core/uCardInfo.h"

#include <QString>
#include <QTreeWidgetItem>
#include <memory>

// Node kinds, which are also the nodes' picture indexes.
enum TCardNodeKind : int {
    nkRoot = 0,
    nkDepartment = 1,
    nkCard = 2,
};

class TCardTreeNode : public QTreeWidgetItem
{
  public:
    static constexpr int Type = QTreeWidgetItem::UserType + 2;

    // The organisation or a department; the text is the department's name.
    TCardTreeNode(TCardNodeKind kind, tagDEPARTMENT department);
    // A card; the text is the card's name.
    explicit TCardTreeNode(tagCARDINFO card);
    ~TCardTreeNode() override;

    // The node's picture index (TCardNodeKind).
    int ImageIndex() const { return imageIndex_; }
    // The record; null for the other kind of node.
    tagDEPARTMENT *Department() const { return department_.get(); }
    tagCARDINFO *Card() const { return card_.get(); }
    // Replaces the card record; the old one is released.
    void SetCard(std::unique_ptr<tagCARDINFO> card);

    // Children in order are departments, then cards; the index of the first card child, or
    // childCount() when there is none.
    int FirstCardChild() const;

  private:
    int imageIndex_;
    std::unique_ptr<tagDEPARTMENT> department_;
    std::unique_ptr<tagCARDINFO> card_;
};

// A department whose children were never fetched shows the expand arrow, as it may hold
// departments; once they are fetched, only a department with children keeps it.
void ShowChildrenFetched(QTreeWidgetItem *node, bool fetched);

// The node, when the item is one of the card page's nodes.
TCardTreeNode *AsCardNode(QTreeWidgetItem *item);

// The signed-in organisation as the record of a tree's top node: its id and name.
tagDEPARTMENT OrganisationDepartment();

// Hand-over between the card page and its dialogs, set by the page right before it opens one.
extern TCardTreeNode *NewCardDeptNode; // the department that new cards go into
extern TCardTreeNode *UpdateCardNode;  // the card the editing dialog changes
extern TCardTreeNode *ViewCardNode;    // the department the viewer steps through
extern int ViewCardIndex;              // the shown child; -1 when no viewer is open
extern TCardTreeNode *CheckCardNode;   // the same pair for the review dialog
extern int CheckCardIndex;
extern QString TemplateText; // card XML the template designer starts from ("" a blank card)
