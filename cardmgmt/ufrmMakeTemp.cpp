/*
 * Template designer on the edit dialog. The timer's tick loads TemplateText into the editor, 打开
 * can replace it with a template file, and submit checks the card and a non-empty template name
 * before accepting. RunTemplateDesigner runs the dialog modally and, when it was submitted, reads
 * the card XML, its check code and the name from the dialog, which still exists.
 */
#include "cardmgmt/ufrmMakeTemp.h"

#include "card/ufmCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/uCardTreeNode.h"
#include "core/uUiServices.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace quillet;

TfrmMakeTemp::TfrmMakeTemp(QWidget *owner) : TCardEditDialog(owner, 1008, 613)
{
    setObjectName(QStringLiteral("frmMakeTemp"));
    setWindowTitle(QStringLiteral("制作模板"));
    setMinimumSize(650 + 2, 300 + 42);
    BuildLayout(QRect(203, 5, 601, 40));
    Button_reset = AddButton("Button_reset", QStringLiteral("重新制作"), QRect(12, 8, 68, 25));
    Button_createSide =
        AddButton("Button_createSide", QStringLiteral("背面"), QRect(85, 8, 68, 25));
    Button1 = AddButton("Button1", QStringLiteral("打开"), QRect(159, 8, 68, 25));
    Button_save = AddButton("Button_save", QStringLiteral("另存为"), QRect(233, 8, 68, 25));
    Button_submit = AddButton("Button_submit", QStringLiteral("提交"), QRect(307, 8, 68, 25));

    Panel_Top = new QFrame(GroupBox_floot);
    Panel_Top->setObjectName(QStringLiteral("Panel_Top"));
    Panel_Top->setGeometry(390, 6, 205, 28);
    Label1 = new QLabel(QStringLiteral("模板名称:"), Panel_Top);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 0, 64, 28);
    // Starts with a default name, so submit fails the name check only if the user clears it.
    editTempName = new QLineEdit(QStringLiteral("名片模板"), Panel_Top);
    editTempName->setObjectName(QStringLiteral("editTempName"));
    editTempName->setPlaceholderText(QStringLiteral("请输入模板名称"));
    editTempName->setGeometry(66, 2, 138, 24);

    connect(Button_reset, &QPushButton::clicked, this, [this] { Button_resetClick(); });
    connect(Button_createSide, &QPushButton::clicked, this, [this] { Button_createSideClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button_save, &QPushButton::clicked, this, [this] { Button_saveClick(); });
    connect(Button_submit, &QPushButton::clicked, this, [this] { Button_submitClick(); });
}

TfrmMakeTemp::~TfrmMakeTemp() = default;

void TfrmMakeTemp::Timer1Timer()
{
    Timer1->stop();
    // TemplateXml keeps the starting text, which 重新制作 restores.
    TemplateXml = TemplateText;
    ResetEditor(TemplateXml);
}

void TfrmMakeTemp::Button_resetClick()
{
    ResetEditor(TemplateXml);
}

void TfrmMakeTemp::Button1Click()
{
    QString text;
    if (!OpenTemplateFile(this, text))
        return;
    // Assigned even when the file read is empty; the editor then keeps its content, but a later
    // 重新制作 resets to "".
    TemplateXml = text;
    if (!TemplateXml.isEmpty())
        Button_resetClick();
}

void TfrmMakeTemp::Button_submitClick()
{
    QString xml;
    // The card is checked before the name, so a card error is reported first.
    if (const int code = fmCard1->GetCardXml(true, xml); code != 0) {
        ui::messageBox(this, CardCheckText(code), QStringLiteral("提示"), ui::MsgIcon::Warning);
        return;
    }
    if (editTempName->text().isEmpty()) {
        ui::messageBox(this, QStringLiteral("请输入模板名称"), QStringLiteral("提示"),
                       ui::MsgIcon::Warning);
        editTempName->setFocus();
        return;
    }
    Submitted = true;
    accept();
}

TDesignedTemplate RunTemplateDesigner(QWidget *owner)
{
    TfrmMakeTemp designer(owner);
    designer.exec();
    TDesignedTemplate made;
    made.Submitted = designer.Submitted;
    if (made.Submitted) {
        // The dialog object is still in scope after exec, so its editor and name field can still
        // be read. The card accepted by submit is read again with the same check, and Code carries
        // that check's result.
        made.Code = designer.fmCard1->GetCardXml(true, made.Xml);
        made.Name = designer.editTempName->text();
    }
    return made;
}
