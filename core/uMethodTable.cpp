/*
 * Helpers behind TableMethod: readTextAs fills a reply text field, writeLines and stringArray
 * build request arrays, baseUrlOf picks the service URL in Init, and runAndStore runs a method and
 * keeps its code in LastResultCode for the call wrappers.
 */
#include "core/uMethodTable.h"

#include "core/udm_transfer.h"

namespace quillet::api
{

bool readTextAs(const Json::Value &item, const char *key, TextRead how, QString &out)
{
    const Json::Value &v = quillet::json::member(item, key);
    switch (how) {
    case TextRead::Plain:
        return quillet::json::readText(item, key, out);
    case TextRead::FirstOfArray:
        if (!v.isArray() || v.empty())
            return false;
        out = quillet::json::toText(v[0u]);
        return true;
    case TextRead::UnlessZero:
        // UnlessZero skips null and an integer 0, whether stored signed or unsigned; a 0 held as a
        // double or as the string "0" is still read as text.
        if (v.isNull() || (v.type() == Json::intValue && v.asLargestInt() == 0) ||
            (v.type() == Json::uintValue && v.asLargestUInt() == 0))
            return false;
        out = quillet::json::toText(v);
        return true;
    case TextRead::OnlyString:
        if (!v.isString())
            return false;
        out = quillet::json::toText(v);
        return true;
    }
    return false;
}

void writeLines(const QStringList *lines, const char *idKey, const char *valueKey,
                Json::Value &array)
{
    if (!lines)
        return;
    for (const QString &line : *lines) {
        // Splitting at the last "=" keeps an id containing "=" whole: "a=b=3" gives id "a=b" and
        // value 3, while a line without "=" becomes the id with value 0.
        const qsizetype eq = line.lastIndexOf(u'='); // the value never holds "=", an id may
        Json::Value element(Json::objectValue);
        element[idKey] = quillet::json::text(eq < 0 ? line : line.left(eq));
        element[valueKey] = eq < 0 ? 0 : line.mid(eq + 1).trimmed().toInt();
        array.append(element);
    }
}

Json::Value stringArray(const QStringList *list)
{
    Json::Value array(Json::arrayValue);
    if (list)
        for (const QString &s : *list)
            array.append(quillet::json::text(s));
    return array;
}

QByteArray baseUrlOf(Base base)
{
    // The transport tells the services apart by this very text.
    if (base == Base::Exhibition)
        if (const TdmTransfer *transfer = CurrentTransfer())
            return transfer->ExhibitionServiceUrl();
    // Main, and Exhibition with no current transfer, both give the empty base URL.
    return QByteArray();
}

std::optional<int> runAndStore(TBaseMethod &method)
{
    // A failed Execute stores kNoReplyCode and yields nullopt, so callers can tell no reply apart
    // from a refusal code.
    if (!method.Execute()) {
        LastResultCode = kNoReplyCode;
        return std::nullopt;
    }
    const int code = method.GetCode();
    LastResultCode = code;
    return code;
}

} // namespace quillet::api
