/*
 * The card maker on the edit dialog: the editor scrolls inside ScrollBox1. The timer's single tick
 * shows the form and asks the template chooser for the starting XML. Submit validates the card and
 * stores it under the tree node's department with NewCardAlias, then either resets to the same
 * template or closes.
 */
#include "cardmgmt/ufrmMakeCard.h"

#include "card/ufmCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/uCardTreeNode.h"
#include "cardmgmt/ufrmTempate.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace quillet;

namespace
{
// Below this the editor keeps its height and the scroll box scrolls.
constexpr int kMinEditorHeight = 560;
} // namespace

QString NewCardAlias()
{
    // The organisation name is converted from code page 936; with no dm_com the alias is just
    // 的Tessel.
    const QString org = dm_com ? platform::fromCodePage936(dm_com->UserInfo.OrgName) : QString();
    return org + QStringLiteral("的Tessel");
}

TfrmMakeCard::TfrmMakeCard(QWidget *owner) : TCardEditDialog(owner, 1008, 613)
{
    setObjectName(QStringLiteral("frmMakeCard"));
    setWindowTitle(QStringLiteral("制作Tessel"));
    setMinimumSize(600 + 2, 400 + 42);
    ScrollBox1 = new QScrollArea(Body());
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    BuildLayout(QRect(300, 6, 407, 40), ScrollBox1);
    fmCard1->setMinimumHeight(kMinEditorHeight);
    Button_reset = AddButton("Button_reset", QStringLiteral("重新制作"), QRect(10, 8, 68, 25));
    Button_createSide =
        AddButton("Button_createSide", QStringLiteral("背面"), QRect(90, 8, 68, 25));
    Button_open = AddButton("Button_open", QStringLiteral("打开"), QRect(170, 8, 68, 25));
    Button_save = AddButton("Button_save", QStringLiteral("另存为"), QRect(250, 8, 68, 25));
    Button_submit = AddButton("Button_submit", QStringLiteral("提交"), QRect(330, 8, 68, 25));
    connect(Button_reset, &QPushButton::clicked, this, [this] { Button_resetClick(); });
    connect(Button_createSide, &QPushButton::clicked, this, [this] { Button_createSideClick(); });
    connect(Button_open, &QPushButton::clicked, this, [this] { Button_openClick(); });
    connect(Button_save, &QPushButton::clicked, this, [this] { Button_saveClick(); });
    connect(Button_submit, &QPushButton::clicked, this, [this] { Button_submitClick(); });
}

TfrmMakeCard::~TfrmMakeCard() = default;

void TfrmMakeCard::Timer1Timer()
{
    // Stopped first, so the chooser opens only once.
    Timer1->stop();
    FormShow();
    TfrmTempate chooser(this);
    // A cancelled chooser gives "", which starts a blank card.
    TemplateXml = chooser.exec() == QDialog::Accepted ? chooser.GetSelectedTemplate() : QString();
    ResetEditor(TemplateXml);
}

void TfrmMakeCard::Button_resetClick()
{
    ResetEditor(TemplateXml);
}

void TfrmMakeCard::Button_openClick()
{
    QString text;
    // An opened card replaces the editor's content but not TemplateXml, so 重新制作 and the next card
    // still start from the template. An empty file is ignored.
    if (OpenCardFile(this, text) && !text.isEmpty())
        ResetEditor(text);
}

void TfrmMakeCard::Button_submitClick()
{
    QString xml;
    // A non-zero code from the editor's check is shown through CardCheckText, and the card is not
    // stored.
    if (const int code = fmCard1->GetCardXml(true, xml); code != 0) {
        ui::messageBox(this, CardCheckText(code), QStringLiteral("提示"), ui::MsgIcon::Warning);
        return;
    }
    // Without a department the card is not stored rather than stored nowhere.
    const tagDEPARTMENT *department = NewCardDeptNode ? NewCardDeptNode->Department() : nullptr;
    // An empty id means nothing was stored, either because there is no department or because
    // InsertLocalCard failed.
    const QString id =
        department ? InsertLocalCard(xml, NewCardAlias(), department->departid) : QString();
    // Set before the outcome is known, so the opener reloads whenever a valid card was submitted.
    CardsMade = true;
    const bool again = id.isEmpty()
                           ? ui::messageBox(this, QStringLiteral("保存Tessel失败！是否继续制作？"),
                                            QStringLiteral("提示"), ui::MsgIcon::Warning,
                                            ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes
                           : ui::messageBox(this, QStringLiteral("保存Tessel成功！是否继续制作？"),
                                            QStringLiteral("提示"), ui::MsgIcon::Question,
                                            ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes;
    if (again)
        ResetEditor(TemplateXml);
    else
        close();
}
