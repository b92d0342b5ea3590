/*
 * A Tessel edit dialog built on TCardEditDialog, with five buttons in its bar, each wired to its
 * click handler. Timer1Timer loads the card of UpdateCardNode and keeps a copy in LoadedXml.
 * "重新制作" returns the editor to that copy, "打开" loads a card file, and "提交" closes the dialog with
 * Submitted set, but only when the card passes validation.
 */
#include "cardmgmt/ufrmUpdateCard.h"

#include "card/ufmCard.h"
#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/uCardTreeNode.h"
#include "core/uUiServices.h"
#include "shell/uSessionCheck.h"

#include <QPushButton>
#include <QTimer>

using namespace quillet;

TfrmUpdateCard::TfrmUpdateCard(QWidget *owner) : TCardEditDialog(owner, 1008, 608)
{
    setObjectName(QStringLiteral("frmUpdateCard"));
    setWindowTitle(QStringLiteral("修改Tessel"));
    setMinimumSize(500 + 2, 300 + 42);
    BuildLayout(QRect(299, 5, 407, 40));
    Button_open = AddButton("Button_open", QStringLiteral("打开"), QRect(12, 8, 68, 25));
    Button_createSide =
        AddButton("Button_createSide", QStringLiteral("制另一面"), QRect(91, 8, 68, 25));
    Button_reset = AddButton("Button_reset", QStringLiteral("重新制作"), QRect(171, 8, 68, 25));
    Button_submit = AddButton("Button_submit", QStringLiteral("提交"), QRect(250, 8, 68, 25));
    Button_save = AddButton("Button_save", QStringLiteral("另存为"), QRect(329, 8, 68, 25));
    connect(Button_reset, &QPushButton::clicked, this, [this] { Button_resetClick(); });
    connect(Button_createSide, &QPushButton::clicked, this, [this] { Button_createSideClick(); });
    connect(Button_open, &QPushButton::clicked, this, [this] { Button_openClick(); });
    connect(Button_save, &QPushButton::clicked, this, [this] { Button_saveClick(); });
    connect(Button_submit, &QPushButton::clicked, this, [this] { Button_submitClick(); });
}

TfrmUpdateCard::~TfrmUpdateCard() = default;

void TfrmUpdateCard::Timer1Timer()
{
    // Stopped first, so the load runs only once for each start of the timer, even when it fails.
    Timer1->stop();
    tagCARDINFO *card = UpdateCardNode ? UpdateCardNode->Card() : nullptr;
    if (!card) {
        ui::messageBox(this, QStringLiteral("获取Tessel数据失败"), QStringLiteral("失败"),
                       ui::MsgIcon::Warning);
        return;
    }
    // An empty XML in the record means the card was never fetched, so it is fetched now behind a
    // wait message.
    if (card->data.isEmpty()) {
        const QString text = FetchCardDataWaiting(
            this, card->cardid, QStringLiteral("正在加载Tessel数据，请稍候......"));
        if (text.isEmpty()) {
            ui::messageBox(this, QStringLiteral("获取Tessel数据失败"), QStringLiteral("失败"),
                           ui::MsgIcon::Warning);
            CheckSessionAndRelogin();
            return;
        }
        // Stored in the record, so a later edit of the same node skips the fetch.
        card->data = text;
    }
    LoadedXml = card->data;
    ResetEditor(LoadedXml);
}

void TfrmUpdateCard::Button_resetClick()
{
    ResetEditor(LoadedXml);
}

void TfrmUpdateCard::Button_openClick()
{
    QString text;
    // A cancelled open, or a file with no text, leaves the card being edited as it is.
    if (OpenCardFile(this, text) && !text.isEmpty())
        ResetEditor(text);
}

void TfrmUpdateCard::Button_submitClick()
{
    QString xml;
    // GetCardXml with true checks the card; any nonzero code is shown through CardCheckText, and
    // the dialog stays open.
    if (const int code = fmCard1->GetCardXml(true, xml); code != 0) {
        ui::messageBox(this, CardCheckText(code), QStringLiteral("提示"), ui::MsgIcon::Warning);
        return;
    }
    // Set before accept, so the opener can tell a submit from any other close.
    Submitted = true;
    accept();
}
