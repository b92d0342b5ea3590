/*
 * Turns spreadsheet rows into cards. GenCardsFromRows walks the rows and filters each through
 * rules.usable. It generates a card with TGenCard, passes it to rules.store, and tallies the
 * outcomes in a tagGenMultResult. GenMultCards supplies the card page's rules, wraps the loop in
 * one local transaction, and moves the made cards to failed when the commit does not happen.
 */
#include "cardmgmt/uGenMultCards.h"

#include "card/uGenCard.h"
#include "cardmgmt/Ugendefxml.h"
#include "core/Udefinedata.h"
#include "core/Ulog.h"
#include "core/udm_com.h"
#include "platform/CodePage.h"

#include <exception>

namespace
{

QString rowText(const char16_t *format, int row)
{
    return QString::fromUtf16(format).arg(row);
}

// Whitespace is trimmed first, so a value of only spaces counts as not filled.
bool filled(const QStringList &fields, const char *code)
{
    return !FieldValue(fields, QString::fromLatin1(code)).trimmed().isEmpty();
}

// Why the generator made no card of the last row.
QString generationFailure(const TGenCard &generator)
{
    using quillet::platform::fromCodePage936;
    // Any Result other than -1 is reported through the check message of ErrorCode. At -1 the
    // reason comes from MissingKinds: empty means no template holds all the items; otherwise each
    // missing kind is quoted in turn, so two kinds A and B give “A”“B”.
    if (generator.Result != -1)
        return QStringLiteral("生成的名片不合要求（%1）")
            .arg(fromCodePage936(GetCardCheckMessage(generator.ErrorCode)));
    if (generator.MissingKinds.isEmpty())
        return QStringLiteral("没有一个模板能容纳这一行的全部项");
    QString kinds;
    for (int kind : generator.MissingKinds)
        kinds += u'“' + fromCodePage936(GetItemTypeName(kind)) + u'”';
    return QStringLiteral("模板缺少%1项").arg(kinds);
}

} // namespace

// Only the first reason is tracked. Example: reasons A, B, A give Failed 3, FirstReason A and
// FirstReasonRows 2. Counts of zero or below are ignored, so a failed commit with nothing made
// adds nothing.
void tagGenMultResult::AddFailed(const QString &reason, int rows)
{
    if (rows <= 0)
        return;
    Failed += rows;
    if (FirstReason.isEmpty())
        FirstReason = reason;
    if (reason == FirstReason)
        FirstReasonRows += rows;
}

tagGenMultResult GenCardsFromRows(const TGendefXML &rows, TGenCard &generator,
                                  const tagGenMultRules &rules)
{
    tagGenMultResult result;
    QStringList lines;
    // Row 1 is the heading, so the loop starts at 2 and includes the last row.
    for (int r = 2; r <= rows.GetRowCount(); ++r) {
        lines.clear();
        const bool read = rows.GetRowFields(r, lines);
        // A row that reads but has no fields is an empty row and counts as skipped; only a failed
        // read counts as a failure.
        if (!read || lines.isEmpty()) {
            WriteLog(rowText(u"第 %1 条数据读取失败", r));
            if (read)
                ++result.Skipped;
            else
                result.AddFailed(QStringLiteral("无法读取这一行"));
        } else if (!rules.usable(lines)) {
            ++result.Skipped;
        } else {
            // Exceptions from building, generating or storing are caught per row, so one bad row
            // never ends the loop.
            try {
                const QString card = generator.GenerateCard(Tdm_com::MakeCardXml(lines));
                WriteLog(rowText(u"第 %1 条数据:", r));
                WriteLog(card);
                if (card.isEmpty()) {
                    const QString why = generationFailure(generator);
                    WriteLog(rowText(u"第 %1 条数据生成失败:", r) + why);
                    result.AddFailed(why);
                } else if (!rules.store(card)) {
                    WriteLog(rowText(u"第 %1 条数据导入失败:", r) + rules.storeFailure);
                    result.AddFailed(rules.storeFailure);
                } else {
                    ++result.Made;
                }
            } catch (const std::exception &e) {
                const QString why =
                    QStringLiteral("导入时出错（%1）").arg(QString::fromLocal8Bit(e.what()));
                WriteLog(rowText(u"第 %1 条数据异常导入失败:", r) + why);
                result.AddFailed(why);
            }
        }
        // Progress is reported for every row, whether it was skipped, failed or made.
        if (rules.progress)
            rules.progress(r);
    }
    return result;
}

tagGenMultResult GenMultCards(const TGendefXML &rows, TGenCard &generator, const QString &alias,
                              const QString &departId, const std::function<void(int row)> &progress)
{
    tagGenMultRules rules;
    rules.usable = [](const QStringList &fields) {
        // A row needs field 101 filled and at least one of 179 and 133.
        return filled(fields, "101") && (filled(fields, "179") || filled(fields, "133"));
    };
    rules.store = [&](const QString &card) {
        return !InsertLocalCard(card, alias, departId).isEmpty();
    };
    rules.storeFailure = QStringLiteral("名片未能存入本地名片库");
    rules.progress = progress;
    tagGenMultResult result;
    // The whole loop runs inside the transaction, and result is only filled from within the
    // lambda.
    const bool committed =
        RunInLocalTransaction([&] { result = GenCardsFromRows(rows, generator, rules); });
    if (!committed) {
        WriteLog(QStringLiteral("批量导入的名片未能写入本地库"));
        // A failed commit turns every made card into a failure. Example: Made 5 and Failed 1
        // become Made 0 and Failed 6; if nothing had failed before, the commit text becomes
        // FirstReason with 5 rows.
        result.AddFailed(QStringLiteral("名片未能写入本地名片库"), result.Made);
        result.Made = 0;
    }
    return result;
}

QString GenMultDoneText(const tagGenMultResult &result)
{
    QString text = QStringLiteral("导入完成\n生成名片 %1 张，跳过 %2 行，失败 %3 行")
                       .arg(result.Made)
                       .arg(result.Skipped)
                       .arg(result.Failed);
    // The reason line appears only when some row failed, since FirstReason is set only by
    // AddFailed.
    if (!result.FirstReason.isEmpty())
        text += QStringLiteral("\n失败原因（%1 行）：%2")
                    .arg(QString::number(result.FirstReasonRows), result.FirstReason);
    return text;
}
