#include "cardmgmt/uGenMultCards.h"

#include "card/uGenCard.h"
#include "cardmgmt/Ugendefxml.h"
#include "core/Ulog.h"
#include "core/udm_com.h"

#include <exception>

namespace
{

QString rowText(const char16_t *format, int row)
{
    return QString::fromUtf16(format).arg(row);
}

bool filled(const QStringList &fields, const char *code)
{
    return !FieldValue(fields, QString::fromLatin1(code)).trimmed().isEmpty();
}

} // namespace

tagGenMultResult GenCardsFromRows(const TGendefXML &rows, TGenCard &generator,
                                  const tagGenMultRules &rules)
{
    tagGenMultResult result;
    QStringList lines;
    for (int r = 2; r <= rows.GetRowCount(); ++r) {
        lines.clear();
        const bool read = rows.GetRowFields(r, lines);
        if (!read || lines.isEmpty()) {
            WriteLog(rowText(u"第 %1 条数据读取失败", r));
            ++(read ? result.Skipped : result.Failed);
        } else if (!rules.usable(lines)) {
            ++result.Skipped;
        } else {
            try {
                const QString card = generator.GenerateCard(Tdm_com::MakeCardXml(lines));
                WriteLog(rowText(u"第 %1 条数据:", r));
                WriteLog(card);
                if (card.isEmpty()) {
                    WriteLog(rowText(u"第 %1 条数据生成失败:", r));
                    ++result.Failed;
                } else if (!rules.store(card)) {
                    WriteLog(rowText(u"第 %1 条数据导入失败:", r));
                    ++result.Failed;
                } else {
                    ++result.Made;
                }
            } catch (const std::exception &) {
                WriteLog(rowText(u"第 %1 条数据异常导入失败:", r));
                ++result.Failed;
            }
        }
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
        return filled(fields, "101") && (filled(fields, "179") || filled(fields, "133"));
    };
    rules.store = [&](const QString &card) {
        return !InsertLocalCard(card, alias, departId).isEmpty();
    };
    rules.progress = progress;
    tagGenMultResult result;
    const bool committed =
        RunInLocalTransaction([&] { result = GenCardsFromRows(rows, generator, rules); });
    if (!committed) {
        WriteLog(QStringLiteral("批量导入的名片未能写入本地库"));
        result.Failed += result.Made;
        result.Made = 0;
    }
    return result;
}

QString GenMultDoneText(const tagGenMultResult &result)
{
    return QStringLiteral("导入完成\n生成名片 %1 张，跳过 %2 行，失败 %3 行")
        .arg(result.Made)
        .arg(result.Skipped)
        .arg(result.Failed);
}
