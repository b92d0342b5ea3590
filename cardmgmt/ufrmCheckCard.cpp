/*
 * Review dialog over the step dialog's cards. The constructor adds the pass and reject buttons and
 * a sunken status box to the bottom bar. ShowReviewState sets the box and the buttons from each
 * shown card, and Review writes the new status to the local card library and then moves on to the
 * next card.
 */
#include "cardmgmt/ufrmCheckCard.h"

#include "cardmgmt/uCardDialogs.h"
#include "cardmgmt/uCardTreeNode.h"
#include "core/uCardInfo.h"
#include "core/uLook.h"
#include "core/uUiServices.h"
#include "core/udm_com.h"

#include <QLabel>
#include <QPushButton>

using namespace quillet;

namespace
{
} // namespace

TfrmCheckCard::TfrmCheckCard(QWidget *owner)
    : TCardStepDialog(owner, 600, 500, CheckCardNode, CheckCardIndex)
{
    setObjectName(QStringLiteral("frmCheckCard"));
    setWindowTitle(QStringLiteral("审核Tessel"));
    BuildLayout(QRect(60, 4, 472, 40), QPoint(15, 7), QPoint(96, 7));
    Button_pass = MakeBarButton(GroupBox_floot, "Button_pass", QStringLiteral("通过(&Y)"),
                                QRect(193, 7, 75, 25));
    // Enter passes the card.
    Button_pass->setDefault(true);
    Button_unpass = MakeBarButton(GroupBox_floot, "Button_unpass", QStringLiteral("不通过(&N)"),
                                  QRect(274, 7, 75, 25));
    Panel1 = new QLabel(GroupBox_floot);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(363, 8, 86, 22);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    FillWithColor(Panel1, kFormBlueColor);
    connect(Button_pass, &QPushButton::clicked, this, [this] { Button_passClick(); });
    connect(Button_unpass, &QPushButton::clicked, this, [this] { Button_unpassClick(); });
}

TfrmCheckCard::~TfrmCheckCard() = default;

void TfrmCheckCard::SetReviewButtons(bool enabled)
{
    Button_pass->setEnabled(enabled);
    Button_unpass->setEnabled(enabled);
}

void TfrmCheckCard::ShowReviewState(const tagCARDINFO &card)
{
    // Any status other than awaiting review, including passed or rejected, reads 已审核 with both
    // buttons off.
    const bool waiting = card.status == CardStatusAwaitingReview;
    Panel1->setText(waiting ? QStringLiteral("未审核") : QStringLiteral("已审核"));
    SetReviewButtons(waiting);
}

QString TfrmCheckCard::FetchCardData(tagCARDINFO &card)
{
    return FetchCardDataWaiting(this, card.cardid,
                                QStringLiteral("正在加载Tessel数据，请稍候......"));
}

QString TfrmCheckCard::FetchFailedText() const
{
    return QStringLiteral("获取Tessel数据失败");
}

void TfrmCheckCard::Button_passClick()
{
    Review(CardStatusAwaitingUpload);
}

void TfrmCheckCard::Button_unpassClick()
{
    Review(CardStatusReviewFailed);
}

void TfrmCheckCard::Review(int targetStatus)
{
    // Acts only on the card at index 0, and only while it still awaits review. The in-memory
    // status follows the library only when SetLocalCardStatus succeeds, so a failed write leaves
    // the card awaiting review.
    if (tagCARDINFO *card = CardAt(0); card && card->status == CardStatusAwaitingReview) {
        if (SetLocalCardStatus(card->cardid, targetStatus))
            card->status = targetStatus;
        else
            ui::messageBox(this, QStringLiteral("审核失败，请刷新后重试"), QStringLiteral("失败"),
                           ui::MsgIcon::Warning);
    }
    // Whatever happened above, the box and the buttons show reviewed and the dialog steps on to
    // the next card.
    Panel1->setText(QStringLiteral("已审核"));
    SetReviewButtons(false);
    Button_nextClick();
}
