// The card page's commands that open the card dialogs: making cards, viewing, changing and
// reviewing them. Each hands the node it acts on to its dialog through the hand-over globals.
#include "card/ufmCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufrmCheckCard.h"
#include "cardmgmt/ufrmMakeCard.h"
#include "cardmgmt/ufrmUpdateCard.h"
#include "cardmgmt/ufrmViewCard.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "shell/uSessionCheck.h"

#include <QFrame>
#include <QTreeWidget>
#include <memory>

using namespace quillet;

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

void TfmQuilletMain::menu_e_newcardClick()
{
    TCardTreeNode *node = SelectedNode();
    if (!IsDepartmentLike(node) || !node->Department())
        return;
    NewCardDeptNode = node;
    TfrmMakeCard dialog(this);
    dialog.exec();
    NewCardDeptNode = nullptr;
    if (!dialog.CardsMade)
        return;
    TreeView1->setCurrentItem(node);
    // The list's rows point into the records that the reload replaces.
    Panel14->hide();
    Panel15->show();
    ReloadNode(node);
    Panel15->hide();
    Panel14->show();
    ExpandLoaded(node);
}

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

void TfmQuilletMain::menu_e_updatecardClick()
{
    TCardTreeNode *node = SelectedNode();
    tagCARDINFO *card = node ? node->Card() : nullptr;
    if (!card)
        return;
    if (card->status == 21) { // withdrawn
        ui::messageBox(this, QStringLiteral("名片已经撤销分发，不可修改"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        return;
    }
    UpdateCardNode = node;
    TfrmUpdateCard dialog(this);
    dialog.exec();
    UpdateCardNode = nullptr;
    if (!dialog.Submitted)
        return;
    QString xml;
    if (const int code = dialog.fmCard1->GetCardXml(true, xml); code != 0) {
        ui::messageBox(this, CardCheckText(code), QStringLiteral("提示"), ui::MsgIcon::Warning);
        return;
    }
    QStringList lines{card->cardid, xml};
    auto *job = new TThreadQuCard(true);
    job->Command = qcUpdateCard;
    job->Param = &lines;
    RunJob(job, QStringLiteral("正在修改，请稍候......"));
    if (!ThreadOk) {
        ui::messageBox(this, QStringLiteral("修改名片失败"), QStringLiteral("失败"),
                       ui::MsgIcon::Warning);
        CheckSessionAndRelogin();
        return;
    }
    auto changed = std::make_unique<tagCARDINFO>();
    try {
        *changed = Tdm_com::ParseCardInfo(xml);
    } catch (const std::exception &) {
        // The editor's own XML; should it not read, the row keeps empty texts.
    }
    changed->cardid = card->cardid;
    // A local card is waiting for review again, as the library now says; a server card keeps
    // its status until its department is loaded again.
    changed->status = IsLocalCardStatus(card->status) ? CardStatusAwaitingReview : card->status;
    changed->data = xml;
    node->SetCard(std::move(changed));
    node->setText(0, node->Card()->name);
    RefreshForSelection();
    ui::messageBox(this, QStringLiteral("修改成功"), QStringLiteral("成功"),
                   ui::MsgIcon::Information);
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
