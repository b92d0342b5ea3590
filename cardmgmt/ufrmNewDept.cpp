/*
 * A small fixed-size dialog that collects a department's name and description. The name is capped
 * at 30 characters and the description is limited to 200 through LimitLength. "提交" refuses an
 * empty name; otherwise it sets Submitted and accepts. A caller runs exec, checks Submitted, and
 * then reads DeptName and DeptDesc, which return the widgets' texts unchanged.
 */
#include "cardmgmt/ufrmNewDept.h"

#include "cardmgmt/uDialogParts.h"
#include "core/uLook.h"
#include "core/uUiServices.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ui = quillet::ui;

TfrmNewDept::TfrmNewDept(QWidget *owner) : TBaseForm(owner, 333, 197)
{
    setObjectName(QStringLiteral("frmNewDept"));
    setWindowTitle(QStringLiteral("编辑部门信息"));
    QWidget *body = Body();
    body->setFont(yaHeiFont(13));

    GroupBox1 = new QGroupBox(body);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 317, 152);
    Label1 = AddLabel(GroupBox1, QStringLiteral("Label1"), QStringLiteral("部门名称："), 20, 20);
    Edit_deptName = new QLineEdit(GroupBox1);
    Edit_deptName->setObjectName(QStringLiteral("Edit_deptName"));
    Edit_deptName->setGeometry(104, 16, 185, 25);
    // The line edit itself cuts typed or pasted text at 30 characters, so DeptName never returns
    // more than that.
    Edit_deptName->setMaxLength(30);
    Edit_deptName->setPlaceholderText(QStringLiteral("请输入部门名称"));
    Label2 = AddLabel(GroupBox1, QStringLiteral("Label2"), QStringLiteral("部门简介："), 20, 52);
    Memo_deptDesc = new QPlainTextEdit(GroupBox1);
    Memo_deptDesc->setObjectName(QStringLiteral("Memo_deptDesc"));
    Memo_deptDesc->setGeometry(104, 50, 185, 92);
    Memo_deptDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_deptDesc->setToolTip(QStringLiteral("不超过200个字"));
    LimitLength(Memo_deptDesc, 200);

    Button_save = new QPushButton(QStringLiteral("提交"), body);
    Button_save->setObjectName(QStringLiteral("Button_save"));
    Button_save->setGeometry(134, 164, 75, 25);
    Button_save->setDefault(true);
    connect(Button_save, &QPushButton::clicked, this, [this] { Button_saveClick(); });
    // The name field has the focus when the dialog opens, so the user can type the name straight
    // away.
    Edit_deptName->setFocus();
}

TfrmNewDept::~TfrmNewDept() = default;

QString TfrmNewDept::DeptName() const
{
    return Edit_deptName->text();
}

QString TfrmNewDept::DeptDesc() const
{
    return Memo_deptDesc->toPlainText();
}

void TfrmNewDept::Button_saveClick()
{
    // Only a completely empty text is refused. The text is not trimmed, so a name of spaces passes
    // this check.
    if (Edit_deptName->text().isEmpty()) {
        ui::messageBox(this, QStringLiteral("请输入部门名称"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        Edit_deptName->setFocus();
        return;
    }
    // Submitted is set before accept, so a caller reading it after exec sees true. Closing the
    // dialog any other way leaves it false.
    Submitted = true;
    accept();
}
