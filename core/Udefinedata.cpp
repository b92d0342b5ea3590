/*
 * Maps card item kind codes to display text: type names, input prompts, and Chinese or English
 * prefixes. It also maps kinds to categories and check codes to messages, and turns text into
 * pinyin spelling or initials. Each table is built on first use from UTF-8 rows, with the text
 * passed through toCodePage936, and it ends in a row with code 0, where lookUp stops. Pinyin reads
 * the text as GBK bytes and finds each two-byte character's syllable by a backward scan of a
 * start-key table.
 */
#include "core/Udefinedata.h"

#include "core/uResultCode.h"
#include "platform/CodePage.h"

#include <initializer_list>
#include <iterator>

namespace
{

// One source row; text is UTF-8 here and is converted once when the table is built, and stringId
// is copied to the table unchanged.
struct Row {
    int code;
    const char *text; // UTF-8
    int stringId;
};

// Reserves one extra slot for the end row (code 0, null text, endStringId); a row with code 0
// among the given rows would end every lookup at that point.
std::vector<tagItemDefault> buildTable(std::initializer_list<Row> rows, int endStringId)
{
    std::vector<tagItemDefault> table;
    table.reserve(rows.size() + 1);
    for (const Row &row : rows)
        table.push_back({row.code, quillet::platform::toCodePage936(QString::fromUtf8(row.text)),
                         row.stringId});
    table.push_back({0, QByteArray(), endStringId});
    return table;
}

// Walks the table up to its end row; the tables are small enough not to need an index.
QByteArray lookUp(const std::vector<tagItemDefault> &table, int code)
{
    // A linear scan in table order, so with duplicate codes the first row wins and row order is
    // otherwise free (179 sits among the 10x rows); an unknown code returns an empty QByteArray.
    for (const tagItemDefault &row : table) {
        if (row.code == 0)
            break;
        if (row.code == code)
            return row.text;
    }
    return {};
}

} // namespace

const std::vector<tagItemDefault> &ItemTypeNameTable()
{
    // A function-local static, so the conversion runs once, on the first call, and the language
    // makes that initialisation happen only once even with concurrent callers.
    static const std::vector<tagItemDefault> table = buildTable(
        {
            {100, "前导符", 10077},   {101, "姓名", 10078},     {102, "单位名称", 10079},
            {103, "部门", 10080},     {104, "头衔", 10081},     {105, "头衔", 10082},
            {106, "其他", 10083},     {107, "分机", 10084},     {179, "手机", 10085},
            {131, "地址", 10086},     {132, "邮编", 10087},     {133, "邮箱", 10088},
            {134, "股票代码", 10089}, {135, "网址", 10090},     {136, "区号", 10091},
            {137, "QQ", 10092},       {138, "微博", 10093},     {139, "微信", 10094},
            {140, "博客", 10095},     {141, "Facebook", 10096}, {142, "Twitter", 10097},
            {143, "淘宝旺旺", 10098}, {144, "Skype", 10099},    {145, "LINE", 10100},
            {181, "电话", 10101},     {182, "传真", 10102},     {201, "直线", 10103},
            {202, "LOGO", 10104},     {203, "背景图", 10105},   {204, "图片", 10106},
            {205, "头像", 10107},
        },
        10108);
    return table;
}

const std::vector<tagItemDefault> &ItemPromptTable()
{
    static const std::vector<tagItemDefault> table = buildTable(
        {
            {101, "请输入姓名", 10033},         {102, "请输入单位名称", 10034},
            {103, "请输入部门", 10035},         {104, "请输入头衔", 10036},
            {105, "请输入头衔", 10037},         {106, "请输入文字", 10038},
            {107, "请输入分机", 10039},         {179, "请输入手机", 10040},
            {131, "请输入地址", 10041},         {132, "请输入邮编", 10042},
            {133, "请输入邮箱", 10043},         {134, "请输入股票代码", 10044},
            {135, "请输入网址", 10045},         {136, "请输入区号", 10046},
            {137, "请输入QQ帐号", 10047},       {138, "请输入微博地址", 10048},
            {139, "请输入微信帐号", 10049},     {140, "请输入博客地址", 10050},
            {141, "请输入Facebook", 10051},     {142, "请输入Twitter", 10052},
            {143, "请输入淘宝旺旺帐号", 10053}, {144, "请输入Skype帐号", 10054},
            {145, "请输入LINE帐号", 10055},     {181, "请输入电话", 10056},
            {182, "请输入传真", 10057},
        },
        10058);
    return table;
}

const std::vector<tagItemDefault> &ItemPrefixTableCn()
{
    static const std::vector<tagItemDefault> table = buildTable(
        {
            {106, "其他:", 10123},
            {131, "地址:", 10059},
            {132, "邮编:", 10060},
            {133, "邮箱:", 10061},
            {134, "股票代码:", 10062},
            {135, "网址:", 10063},
            {137, "QQ:", 10064},
            {138, "微博:", 10065},
            {139, "微信:", 10066},
            {140, "博客:", 10067},
            {141, "Facebook:", 10068},
            {142, "Twitter:", 10069},
            {143, "淘宝旺旺:", 10070},
            {144, "Skype:", 10071},
            {145, "LINE:", 10072},
            {179, "手机:", 10073},
            {181, "电话:", 10074},
            {182, "传真:", 10075},
        },
        10076);
    return table;
}

const std::vector<tagItemDefault> &ItemPrefixTableEn()
{
    static const std::vector<tagItemDefault> table = buildTable(
        {
            {106, "Other:", 0},
            {131, "Addr:", 0},
            {132, "Postcode:", 0},
            {133, "Email:", 0},
            {134, "Stock code:", 0},
            {135, "Website:", 0},
            {137, "QQ:", 0},
            {138, "Weibo:", 0},
            {139, "VChat:", 0},
            {140, "Blog:", 0},
            {141, "Facebook:", 0},
            {142, "Twitter:", 0},
            {143, "Taobao:", 0},
            {144, "Skype:", 0},
            {145, "LINE:", 0},
            {179, "Mobile:", 0},
            {181, "Tel:", 0},
            {182, "Fax:", 0},
        },
        0);
    return table;
}

QByteArray GetItemTypeName(int kind)
{
    return lookUp(ItemTypeNameTable(), kind);
}

QByteArray GetItemPrompt(int kind)
{
    return lookUp(ItemPromptTable(), kind);
}

QByteArray GetItemPrefix(int kind, int language)
{
    // Only language 1 picks the Chinese prefixes; 0, 2 or any other value gets the English ones.
    return lookUp(language == 1 ? ItemPrefixTableCn() : ItemPrefixTableEn(), kind);
}

int GetItemCategory(int kind)
{
    // The range test comes first, so every kind from 100 to 199 (for example 179, 181, 182) is
    // category 0; 203 gives 3, and 206 or 99 give -1.
    if (kind >= 100 && kind <= 199)
        return 0;
    switch (kind) {
    case 201:
        return 1;
    case 202:
        return 2;
    case 203:
    case 204:
    case 205:
        return 3;
    default:
        return -1;
    }
}

QByteArray GetCardCheckMessage(int code)
{
    QString text;
    switch (code) {
    case 100:
        text = QStringLiteral("Tessel不完整");
        break;
    case 101:
        text = QStringLiteral("请输入姓名");
        break;
    case 102:
        text = QStringLiteral("Tessel中必须包含手机");
        break;
    case 103:
        text = QStringLiteral("Tessel中必须包含邮箱");
        break;
    case 104:
        text = QStringLiteral("请输入邮箱或手机！");
        break;
    case -201:
        // The limit 200 is filled into %1 here; codes not listed fall to UnknownErrorMessage,
        // which is returned without the toCodePage936 conversion below.
        text = QStringLiteral("Tessel中图片的总的大小不能超过 %1 K").arg(200);
        break;
    default:
        return UnknownErrorMessage(code);
    }
    return quillet::platform::toCodePage936(text);
}

// ---- pinyin ------------------------------------------------------------------------------------

namespace
{

// pinyinOf appends syllable as a NUL-terminated string, so each entry must end within its seven
// bytes.
struct PinyinRow {
    char syllable[7];
    int startKey;
};

// One row per syllable in increasing order of start key.
constexpr PinyinRow kPinyinTable[] = {
#include "core/pinyin_table.inc"
};
// Changing the number of rows in the included table breaks the build until this count is updated.
static_assert(std::size(kPinyinTable) == 396);

// Syllable of a two-byte character, or nullptr for one below the first syllable (symbols,
// full-width forms, GBK characters before level 1). Everything from the last start key on,
// level 2 included, takes the last syllable.
const char *syllableOf(unsigned char lead, unsigned char trail)
{
    // Both bytes are read as signed, so lead 0xB0 and trail 0xA1 give -80 * 256 + (-95) + 256 =
    // -20319.
    const int key = static_cast<signed char>(lead) * 256 + static_cast<signed char>(trail) + 256;
    // Scanning from the last row down returns the row with the greatest start key not above key;
    // this relies on the rows being in increasing order.
    for (auto row = std::rbegin(kPinyinTable); row != std::rend(kPinyinTable); ++row) {
        if (row->startKey <= key)
            return row->syllable;
    }
    return nullptr;
}

QByteArray pinyinOf(const QString &text, bool initialsOnly)
{
    // Read as the Chinese code page reads it: anything outside GBK is "?".
    const QByteArray bytes = quillet::platform::toGbkLossy(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size();) {
        // Bytes are taken unsigned so the 0x80 test below splits ASCII from lead bytes.
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0)
            break; // the text ends at a zero byte
        // ASCII bytes pass through unchanged, so "Li 李" keeps "Li " before the syllable.
        if (b < 0x80) {
            out.append(static_cast<char>(b));
            ++i;
            continue;
        }
        // A lead byte with nothing after it pairs with the terminating zero.
        const auto trail = static_cast<unsigned char>(i + 1 < bytes.size() ? bytes[i + 1] : '\0');
        // A character below the first start key adds nothing, yet still consumes two bytes.
        if (const char *syllable = syllableOf(b, trail)) {
            // Initials take only the first letter of the syllable.
            if (initialsOnly)
                out.append(syllable[0]);
            else
                out.append(syllable);
        }
        // When the lead byte was the last one, i passes the size and the loop ends.
        i += 2;
    }
    // An empty result is made null, not just empty, because callers test for null.
    if (out.isEmpty())
        return {}; // null, as callers test for "no spelling"
    return out;
}

} // namespace

QByteArray GetPinyin(const QString &text)
{
    return pinyinOf(text, false);
}

QByteArray GetPinyinInitials(const QString &text)
{
    return pinyinOf(text, true);
}
