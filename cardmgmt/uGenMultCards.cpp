#include "cardmgmt/uGenMultCards.h"

#include "card/uGenCard.h"
#include "cardmgmt/Ugendefxml.h"
#include "core/Ulog.h"
#include "core/udm_com.h"

#include <QStringList>
#include <exception>

namespace
{

QString rowText(const char16_t *format, int row)
{
    return QString::fromUtf16(format).arg(row);
}

} // namespace

tagGenMultResult GenMultCards(const TGendefXML &rows, TGenCard &generator, const QString &alias,
                              const QString &departId, const std::function<void(int row)> &progress)
{
    tagGenMultResult result;
    const bool committed = RunInLocalTransaction([&] {
        QStringList lines;
        for (int r = 2; r <= rows.GetRowCount(); ++r) {
            lines.clear();
            const bool read = rows.GetRowFields(r, lines);
            if (!read || lines.isEmpty()) {
                WriteLog(rowText(u"第 %1 条数据读取失败", r));
                ++(read ? result.Skipped : result.Failed);
            } else if (FieldValue(lines, QStringLiteral("101")).trimmed().isEmpty() ||
                       (FieldValue(lines, QStringLiteral("179")).trimmed().isEmpty() &&
                        FieldValue(lines, QStringLiteral("133")).trimmed().isEmpty())) {
                ++result.Skipped;
            } else {
                try {
                    const QString card = generator.GenerateCard(Tdm_com::MakeCardXml(lines));
                    WriteLog(rowText(u"第 %1 条数据:", r));
                    WriteLog(card);
                    if (card.isEmpty()) {
                        WriteLog(rowText(u"第 %1 条数据生成失败:", r));
                        ++result.Failed;
                    } else if (InsertLocalCard(card, alias, departId).isEmpty()) {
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
            if (progress)
                progress(r);
        }
    });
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
