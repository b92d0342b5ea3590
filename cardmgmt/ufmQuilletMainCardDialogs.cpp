// The card page's commands that open the card dialogs: viewing and reviewing cards. Each hands the
// node it acts on to its dialog through the hand-over globals.
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufrmCheckCard.h"
#include "cardmgmt/ufrmViewCard.h"

#include <QTreeWidget>

namespace
{

// The card node and its department, set up for a stepping dialog; false without a card node.
bool HandOverCard(TCardTreeNode *node, TCardTreeNode *&deptNode, int &index)
{
    auto *parent = node && node->Card() ? AsCardNode(node->parent()) : nullptr;
    if (!parent)
        return false;
    deptNode = parent;
    index = parent->indexOfChild(node);
    return true;
}

} // namespace

void TfmQuilletMain::menu_e_viewcardClick()
{
    if (!HandOverCard(SelectedNode(), ViewCardNode, ViewCardIndex))
        return;
    TfrmViewCard dialog(this);
    frmViewCard = &dialog;
    dialog.exec();
    frmViewCard = nullptr;
    RefreshForSelection();
}

void TfmQuilletMain::menu_e_confirmcardClick()
{
    if (!HandOverCard(SelectedNode(), CheckCardNode, CheckCardIndex))
        return;
    {
        TfrmCheckCard dialog(this);
        dialog.exec();
    }
    RefreshForSelection();
}
