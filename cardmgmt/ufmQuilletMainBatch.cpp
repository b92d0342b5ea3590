// The card page's batch card making: a template, then a member list and the item kinds to use;
// one local card per usable row under the selected department.
#include "card/uGenCard.h"
#include "cardmgmt/uGenMultCards.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "cardmgmt/ufrmTempate.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "core/ufrmWait.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QTreeWidget>

using namespace quillet;

void TfmQuilletMain::menu_e_newMultcardClick()
{
    TCardTreeNode *node = SelectedNode();
    if (!IsDepartmentLike(node) || !node->Department())
        return;
    const QString departId = node->Department()->departid;

    QString templateXml;
    {
        TfrmTempate chooser(this);
        chooser.SetTitle(QStringLiteral("选择批量制作名片的模板"));
        if (chooser.exec() != QDialog::Accepted)
            return;
        templateXml = chooser.GetSelectedTemplate();
    }
    auto warn = [this](const QString &text) {
        ui::messageBox(this, text, QStringLiteral("提示"), ui::MsgIcon::Warning);
    };
    if (templateXml.isEmpty()) {
        warn(QStringLiteral("没有选择模板"));
        return;
    }

    TfrmGenMultXml chooser(this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    if (chooser.GetRowCount() <= 1) {
        warn(QStringLiteral("文件中没有数据"));
        return;
    }
    QStringList codes;
    chooser.GetCheckedCodes(codes);
    codes.sort();
    if (codes.isEmpty()) {
        warn(QStringLiteral("没有选择需要导入的项"));
        return;
    }
    TGenCard generator;
    generator.AddTemplate(templateXml);
    generator.SetFieldCodes(codes);
    const QString alias = platform::fromCodePage936(dm_com->UserInfo.OrgName);

    auto *wait = new TfrmWait(this);
    wait->ShowProgress(QStringLiteral("正在导入，请稍候......"));
    wait->SetMax(chooser.GetRowCount());
    QElapsedTimer sincePaint;
    sincePaint.start();
    tagGenMultResult result;
    try {
        result = GenMultCards(chooser.Reader(), generator, alias, departId, [&](int row) {
            wait->SetPosition(row);
            // Keep the window painted on long lists; the user cannot act meanwhile.
            if (sincePaint.elapsed() >= 50) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sincePaint.restart();
            }
        });
    } catch (...) {
        wait->Finish();
        throw;
    }
    wait->Finish();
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
