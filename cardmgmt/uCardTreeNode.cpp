/*
 * Builds the card page's tree nodes, each owning a department or card record through unique_ptr,
 * and defines the globals that hand nodes to the page's dialogs. Nodes are told apart from other
 * tree items by their Type, which AsCardNode checks before it casts.
 */
#include "cardmgmt/uCardTreeNode.h"

#include "core/udm_com.h"
#include "platform/CodePage.h"

#include <QIcon>
#include <array>

namespace
{

const QIcon &nodeIcon(int kind)
{
    // One shared icon per kind: a department may hold ten thousand card nodes.
    static const std::array<QIcon, 3> icons = {
        QIcon(QStringLiteral(":/cardpage/tree0.png")),
        QIcon(QStringLiteral(":/cardpage/tree1.png")),
        QIcon(QStringLiteral(":/cardpage/tree2.png")),
    };
    // kind indexes the array directly, so only 0, 1 and 2 are valid.
    return icons[static_cast<size_t>(kind)];
}

} // namespace

// Every node pointer starts null and both indexes start at -1, meaning no dialog holds a node.
TCardTreeNode *NewCardDeptNode = nullptr;
TCardTreeNode *UpdateCardNode = nullptr;
TCardTreeNode *ViewCardNode = nullptr;
int ViewCardIndex = -1;
TCardTreeNode *CheckCardNode = nullptr;
int CheckCardIndex = -1;
QString TemplateText;

TCardTreeNode::TCardTreeNode(TCardNodeKind kind, tagDEPARTMENT department)
    : QTreeWidgetItem(Type), imageIndex_(kind),
      department_(std::make_unique<tagDEPARTMENT>(std::move(department)))
{
    setText(0, department_->departname);
    setIcon(0, nodeIcon(kind));
    // The record's loaded flag decides whether the expand arrow shows before any child is fetched.
    ShowChildrenFetched(this, department_->loaded);
}

TCardTreeNode::TCardTreeNode(tagCARDINFO card)
    : QTreeWidgetItem(Type), imageIndex_(nkCard),
      card_(std::make_unique<tagCARDINFO>(std::move(card)))
{
    setText(0, card_->name);
    setIcon(0, nodeIcon(nkCard));
}

TCardTreeNode::~TCardTreeNode() = default;

void TCardTreeNode::SetCard(std::unique_ptr<tagCARDINFO> card)
{
    card_ = std::move(card);
}

int TCardTreeNode::FirstCardChild() const
{
    // Example: two department children followed by cards gives 2. With no cards the result is
    // childCount(), the insertion point after the departments.
    const int n = childCount();
    for (int i = 0; i < n; ++i)
        if (const TCardTreeNode *c = AsCardNode(child(i)); c && c->ImageIndex() == nkCard)
            return i;
    return n;
}

void ShowChildrenFetched(QTreeWidgetItem *node, bool fetched)
{
    node->setChildIndicatorPolicy(fetched ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                          : QTreeWidgetItem::ShowIndicator);
}

TCardTreeNode *AsCardNode(QTreeWidgetItem *item)
{
    // Checking type() first makes the static_cast valid; null or any other item gives null.
    return item && item->type() == TCardTreeNode::Type ? static_cast<TCardTreeNode *>(item)
                                                       : nullptr;
}

tagDEPARTMENT OrganisationDepartment()
{
    tagDEPARTMENT org;
    // Without dm_com the record stays default-constructed. The user info fields are code page 936
    // bytes.
    if (dm_com) {
        org.departid = quillet::platform::fromCodePage936(dm_com->UserInfo.UserId);
        org.departname = quillet::platform::fromCodePage936(dm_com->UserInfo.OrgName);
    }
    return org;
}
