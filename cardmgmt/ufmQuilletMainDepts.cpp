// The card page's commands on departments and on the organisation: adding a department under the
// selected one, its description, deleting it, and the organisation's profile.
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt/ufrmCompany.h"
#include "cardmgmt/ufrmNewDept.h"
#include "core/Uutil.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "core/ufrmWait.h"
#include "shell/uSessionCheck.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <set>

namespace ui = quillet::ui;

namespace
{

// Moves the local cards of the department and of every department linked below it in the local
// library to `to`; each department once, so links that loop end the walk. False when a move
// failed.
bool moveLocalSubtreeCards(const QString &departId, const QString &to, std::set<QString> &seen)
{
    if (!seen.insert(departId).second)
        return true;
    bool moved = true;
    if (const auto children = ListChildDepartments(departId))
        for (const QString &child : *children)
            moved = moveLocalSubtreeCards(child, to, seen) && moved;
    return MoveLocalCards(departId, to) && moved;
}

} // namespace

void TfmQuilletMain::SendSortLines(bool cards, const QString &parentId, const QStringList &lines)
{
    bool sent = false;
    runWithWaitText(this, QStringLiteral("正在提交，请稍候......"), [&] {
        sent = cards ? SortCard(parentId, lines) : SortChargeDepart(parentId, lines);
    });
    // Not reported: the tree keeps the order it shows, and the next load shows the service's.
    if (!sent)
        CheckSessionAndRelogin();
}

void TfmQuilletMain::menu_e_addsubdeptClick()
{
    TCardTreeNode *node = SelectedDeptNode();
    if (!node)
        return;
    // The new department's place and sort value follow the node's real children.
    if (!node->Department()->loaded) {
        node->Department()->loaded = true;
        ReloadNode(node);
        ExpandLoaded(node);
        ShowCardPage(1, node, -1);
    }
    TfrmNewDept dialog(this);
    dialog.exec();
    if (!dialog.Submitted)
        return;
    const QString parentId = node->Department()->departid;
    const QString name = dialog.DeptName();
    const QString desc = dialog.DeptDesc();
    tagQucardParam param;
    param.Input = QStringList{parentId, name, desc};
    RunCardJob(qcAddDepartment, &param, QStringLiteral("正在添加部门，请稍候......"));
    const QString newId = param.Text;
    if (newId.isEmpty())
        return WarnAndCheckSession(QStringLiteral("添加部门失败"), QStringLiteral("添加部门失败"));

    Panel14->show();
    Panel15->hide();
    SaveLocalDepartment(parentId, newId, name); // logs its own failure
    tagDEPARTMENT record;
    record.departid = newId;
    record.departname = name;
    record.desc = desc;
    // After the last department child, before the first card.
    const int place = node->FirstCardChild();
    int last = 1;
    for (int i = 0; i < place; ++i)
        if (const TCardTreeNode *child = AsCardNode(node->child(i)); child && child->Department())
            last = child->Department()->sort;
    record.sort = last + 100;
    SendSortLines(false, parentId, {newId + u'=' + QString::number(record.sort)});
    auto *added = new TCardTreeNode(nkDepartment, std::move(record));
    {
        const QSignalBlocker block(TreeView1);
        node->insertChild(place, added);
    }
    TreeView1->setCurrentItem(added);
    RefreshForSelection();
}

void TfmQuilletMain::menu_e_editdeptClick()
{
    TCardTreeNode *node = SelectedDeptNode();
    if (!node)
        return;
    const QString departId = node->Department()->departid;
    TfrmNewDept dialog(this);
    dialog.Edit_deptName->setText(node->Department()->departname);
    dialog.Edit_deptName->setEnabled(false);
    tagQucardParam param;
    param.Text = departId;
    RunCardJob(qcGetDepartmentDesc, &param, QStringLiteral("正在加载部门信息，请稍候......"));
    CheckSessionAndRelogin();
    if (const auto *lines = std::any_cast<QStringList>(&param.Output))
        dialog.Memo_deptDesc->setPlainText(lines->value(0));
    dialog.exec();
    if (!dialog.Submitted)
        return;
    QStringList lines{departId, dialog.DeptDesc()};
    if (RunCardJob(qcUpdateDepartmentDesc, &lines, QStringLiteral("正在修改，请稍候......")))
        ui::messageBox(this, QStringLiteral("部门信息修改成功"), QStringLiteral("成功"),
                       ui::MsgIcon::Information);
    else
        WarnAndCheckSession(QStringLiteral("部门信息修改失败"), QStringLiteral("失败"));
}

void TfmQuilletMain::menu_e_deldeptClick()
{
    TCardTreeNode *node = SelectedDeptNode();
    TCardTreeNode *parent = node ? AsCardNode(node->parent()) : nullptr;
    // The organisation itself has no parent to take its cards.
    if (!parent || !parent->Department())
        return;
    const QString departId = node->Department()->departid;
    const QString question =
        QStringLiteral("您将要删除【") + node->Department()->departname +
        QStringLiteral(
            "】，\n其所有子部门将直接删除，所有名片将被移到其上级主管部门，\n是否删除？");
    if (ui::messageBox(this, question, QStringLiteral("提示"), ui::MsgIcon::Warning,
                       ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    tagQucardParam param;
    param.Text = departId;
    if (!RunCardJob(qcDeleteDepartment, &param, QStringLiteral("正在删除部门，请稍候......")))
        return WarnAndCheckSession(QStringLiteral("删除失败"), QStringLiteral("提示"));
    // As promised: every local card of the subtree goes to the parent before the links go.
    // A card that could not be moved keeps its department's rows, so it is not left in none.
    std::set<QString> seen;
    if (moveLocalSubtreeCards(departId, parent->Department()->departid, seen))
        DeleteLocalDepartment(departId);
    ReloadDepartment(parent);
    RefreshForSelection();
}

void TfmQuilletMain::menu_editCominfoClick()
{
    TCardTreeNode *node = SelectedDeptNode();
    if (!node)
        return;
    TfrmCompany dialog(this);
    QStringList profile;
    tagQucardParam load;
    load.Text = node->Department()->departid;
    load.Input = &profile;
    RunCardJob(qcGetCompanyInfo, &load, QStringLiteral("正在加载，请稍候......"));
    CheckSessionAndRelogin();
    if (const auto *company = std::any_cast<tagCOMPANY>(&load.Output)) {
        dialog.Edit_legalname->setText(company->legalname);
        dialog.Edit_reglocation->setText(company->reglocation);
        dialog.Edit_regmoney->setText(company->regmoney);
        dialog.ComboBox_corpchar->setCurrentText(company->corpchar);
        dialog.ComboBox_trade->setCurrentText(company->trade);
        dialog.Memo_range->setPlainText(company->range);
        dialog.SetRegDate(UnixMsToDateTime(company->regdate));
        dialog.Memo_infomation->setPlainText(profile.value(0));
    }
    dialog.exec();
    if (!dialog.Submitted)
        return;
    tagCOMPANY company;
    company.regdate = DateTimeToUnixMs(dialog.RegDate());
    company.regmoney = dialog.Edit_regmoney->text();
    company.reglocation = dialog.Edit_reglocation->text();
    company.legalname = dialog.Edit_legalname->text();
    company.corpchar = dialog.ComboBox_corpchar->currentText();
    company.range = dialog.Memo_range->toPlainText();
    company.trade = dialog.ComboBox_trade->currentText();
    tagQucardParam save;
    save.Input = company;
    save.Text = dialog.Memo_infomation->toPlainText();
    if (RunCardJob(qcSaveCompanyInfo, &save, QStringLiteral("正在修改，请稍候......")))
        ui::messageBox(this, QStringLiteral("修改成功"), QStringLiteral("成功"),
                       ui::MsgIcon::Information);
    else
        WarnAndCheckSession(QStringLiteral("修改失败"), QStringLiteral("失败"));
}
