// The card page's batch card making: a template, then a member list and the item kinds to use;
// one local card per usable row under the selected department.
#include "card/uGenCard.h"
#include "cardmgmt/uBatchImport.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"

#include <QFrame>
#include <QTreeWidget>

using namespace quillet;

void TfmQuilletMain::menu_e_newMultcardClick()
{
    TCardTreeNode *node = SelectedNode();
    if (!IsDepartmentLike(node) || !node->Department())
        return;
    const QString departId = node->Department()->departid;

    TGenCard generator;
    const std::unique_ptr<TfrmGenMultXml> chooser = ChooseBatchRows(this, generator);
    if (!chooser)
        return;
    const QString alias = platform::fromCodePage936(dm_com->UserInfo.OrgName);
    const tagGenMultResult result =
        RunBatchUnderWait(this, chooser->GetRowCount(), [&](const auto &progress) {
            return GenMultCards(chooser->Reader(), generator, alias, departId, progress);
        });
    ui::messageBox(this, GenMultDoneText(result), QStringLiteral("提示"));

    TreeView1->setCurrentItem(node);
    // The list's rows point into the records that the reload replaces.
    Panel14->hide();
    Panel15->show();
    ReloadNode(node);
    Panel15->hide();
    Panel14->show();
    ExpandLoaded(node);
}
