/*
 * Runs two member jobs for a managed group from its page. One makes cards from the rows the user
 * picks and uploads them into the group. The other asks the service to distribute the group's
 * cards. Both end with a message to the user and refresh the page's member list once the upload or
 * distribution has run.
 */
#include "community/uGroupMemberImport.h"

#include "card/uGenCard.h"
#include "cardmgmt/Ugendefxml.h"
#include "cardmgmt/uBatchImport.h"
#include "cardmgmt/ufrmGenMultXml.h"
#include "community/uGroupDialogs.h"
#include "community/ufmGroup.h"
#include "core/uUiServices.h"

namespace ui = quillet::ui;

void ImportGroupMembers(TfmGroup *page, tagEnumGroupParam &group)
{
    const QString groupId = group.groupid;
    QStringList cards;
    tagGenMultResult result;
    {
        TGenCard generator;
        const std::unique_ptr<TfrmGenMultXml> chooser = ChooseBatchRows(page, generator);
        if (!chooser)
            return;
        tagGenMultRules rules;
        // A row is usable only when field 179 holds non-blank text; other rows are counted as
        // skipped.
        rules.usable = [](const QStringList &fields) {
            return !FieldValue(fields, QStringLiteral("179")).trimmed().isEmpty();
        };
        // Each generated card is collected in row order for one later upload. Returning true
        // reports that storing succeeded.
        rules.store = [&cards](const QString &card) {
            cards << card;
            return true;
        };
        result = RunBatchUnderWait(page, chooser->GetRowCount(), [&](const auto &progress) {
            rules.progress = progress;
            return GenCardsFromRows(chooser->Reader(), generator, rules);
        });
    }
    if (!cards.isEmpty()) {
        tagQucardParam param;
        param.Text = groupId;
        param.Input = cards;
        RunGroupJob<TThreadQuCard>(page, qcUploadGroupCards, param,
                                   QStringLiteral("正在导入，请稍候......"));
        // A job that ended without its counts uploaded nothing we can vouch for.
        const auto *counts = OutputOf<tagUploadCounts>(param);
        // Without counts, the whole batch counts as refused. Example: with 50 cards made and
        // counts reporting 3 failed, Made becomes 47 and 3 are added under the refusal reason.
        const int refused = counts ? counts->Failed : static_cast<int>(cards.size());
        result.Made -= refused;
        result.AddFailed(QStringLiteral("服务器未接受上传到群的名片"), refused);
        page->ListGroupMembers(1);
    }
    ui::messageBox(page, GenMultDoneText(result), kHintCaption);
}

void DistributeGroupMembers(TfmGroup *page, tagEnumGroupParam &group)
{
    tagQucardParam param;
    param.Text = group.groupid;
    // A failed job gets the shared failure report and leaves the list as it is.
    if (!RunGroupJob<TThreadQuCard>(page, qcAssignGroupCards, param,
                                    QStringLiteral("正在分发，请稍候......"))) {
        ReportFailure(page);
        return;
    }
    ui::messageBox(page, QStringLiteral("操作完成"), kHintCaption);
    page->ListGroupMembers(1);
}
