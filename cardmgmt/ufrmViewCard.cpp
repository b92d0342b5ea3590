/*
 * The card-viewing step dialog. Its constructor hands TCardStepDialog the shared ViewCardNode and
 * ViewCardIndex, and it fills in the base class's hooks: the fetch, the failure text and the
 * last-card message.
 */
#include "cardmgmt/ufrmViewCard.h"

#include "cardmgmt/uCardTreeNode.h"
#include "cardmgmt/uThreadQuCardMain.h"
#include "core/uUiServices.h"

using namespace quillet;

TfrmViewCard *frmViewCard = nullptr;

TfrmViewCard::TfrmViewCard(QWidget *owner)
    : TCardStepDialog(owner, 600, 420, ViewCardNode, ViewCardIndex)
{
    setObjectName(QStringLiteral("frmViewCard"));
    setWindowTitle(QStringLiteral("查看Tessel"));
    BuildLayout(QRect(108, 6, 355, 40), QPoint(71, 8), QPoint(202, 8));
}

TfrmViewCard::~TfrmViewCard() = default;

QString TfrmViewCard::FetchCardData(tagCARDINFO &card)
{
    tagQucardParam param;
    param.Input = &card;
    // The job's parameters point to the card and to a local tagCARDINFO param, so the job must be
    // done by the time RunJob returns. After that, Text holds the fetched XML.
    auto *job = new TThreadQuCard(true);
    job->Command = qcGetCardData;
    job->Param = &param;
    RunJob(job, QStringLiteral("正在加载名片数据，请稍候......"));
    return param.Text;
}

QString TfrmViewCard::FetchFailedText() const
{
    return QStringLiteral("获取名片数据失败");
}

void TfrmViewCard::AtLastCard()
{
    ui::messageBox(this, QStringLiteral("已经是最后一张"), QString());
}
