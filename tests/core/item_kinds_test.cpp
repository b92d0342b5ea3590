/*
 * Checks the item-kind lookups: for every kind code, the name, prompt, Chinese and English prefix,
 * and category; the order, end rows and string ids of the four tables; lookups outside the tables;
 * and card-check messages by code. The lookups return code-page-936 bytes, which are decoded
 * before they are compared. kKinds lists the kinds in name-table order, so the same array yields
 * the expected name and prompt orders.
 */
#include "core/Udefinedata.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <vector>

using quillet::platform::fromCodePage936;

namespace
{

// Decoding lets the expectations be written as UTF-8 literals.
QString text(const QByteArray &gbk)
{
    return fromCodePage936(gbk);
}

// One kind's expected values, with an empty string where the kind has no prompt or prefix.
struct Kind {
    int code;
    const char *name, *prompt, *prefixCn, *prefixEn;
    int category;
};

// Every kind in the order of the name table ("" where a table has no row).
const Kind kKinds[] = {
    {100, "前导符", "", "", "", 0},
    {101, "姓名", "请输入姓名", "", "", 0},
    {102, "单位名称", "请输入单位名称", "", "", 0},
    {103, "部门", "请输入部门", "", "", 0},
    {104, "头衔", "请输入头衔", "", "", 0},
    {105, "头衔", "请输入头衔", "", "", 0},
    {106, "其他", "请输入文字", "其他:", "Other:", 0},
    {107, "分机", "请输入分机", "", "", 0},
    {179, "手机", "请输入手机", "手机:", "Mobile:", 0},
    {131, "地址", "请输入地址", "地址:", "Addr:", 0},
    {132, "邮编", "请输入邮编", "邮编:", "Postcode:", 0},
    {133, "邮箱", "请输入邮箱", "邮箱:", "Email:", 0},
    {134, "股票代码", "请输入股票代码", "股票代码:", "Stock code:", 0},
    {135, "网址", "请输入网址", "网址:", "Website:", 0},
    {136, "区号", "请输入区号", "", "", 0},
    {137, "QQ", "请输入QQ帐号", "QQ:", "QQ:", 0},
    {138, "微博", "请输入微博地址", "微博:", "Weibo:", 0},
    {139, "微信", "请输入微信帐号", "微信:", "VChat:", 0},
    {140, "博客", "请输入博客地址", "博客:", "Blog:", 0},
    {141, "Facebook", "请输入Facebook", "Facebook:", "Facebook:", 0},
    {142, "Twitter", "请输入Twitter", "Twitter:", "Twitter:", 0},
    {143, "淘宝旺旺", "请输入淘宝旺旺帐号", "淘宝旺旺:", "Taobao:", 0},
    {144, "Skype", "请输入Skype帐号", "Skype:", "Skype:", 0},
    {145, "LINE", "请输入LINE帐号", "LINE:", "LINE:", 0},
    {181, "电话", "请输入电话", "电话:", "Tel:", 0},
    {182, "传真", "请输入传真", "传真:", "Fax:", 0},
    {201, "直线", "", "", "", 1},
    {202, "LOGO", "", "", "", 2},
    {203, "背景图", "", "", "", 3},
    {204, "图片", "", "", "", 3},
    {205, "头像", "", "", "", 3},
};

// Collects the code column in table order, including the end row with code 0.
std::vector<int> codesOf(const std::vector<tagItemDefault> &table)
{
    std::vector<int> codes;
    for (const tagItemDefault &row : table)
        codes.push_back(row.code);
    return codes;
}

} // namespace

TEST(ItemKinds, LookUpsOfEveryKind)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(text(GetItemTypeName(k.code)), QString::fromUtf8(k.name));
        EXPECT_EQ(text(GetItemPrompt(k.code)), QString::fromUtf8(k.prompt));
        // Language 1 selects the Chinese prefix and 2 the English one.
        EXPECT_EQ(text(GetItemPrefix(k.code, 1)), QString::fromUtf8(k.prefixCn));
        EXPECT_EQ(text(GetItemPrefix(k.code, 2)), QString::fromUtf8(k.prefixEn));
        EXPECT_EQ(GetItemCategory(k.code), k.category);
    }
}

TEST(ItemKinds, TablesKeepTheirOrderAndEndRows)
{
    // The prefix tables run in ascending code order, unlike the name table, where 179 follows 107;
    // both end with code 0.
    const std::vector<int> prefixOrder = {106, 131, 132, 133, 134, 135, 137, 138, 139, 140,
                                          141, 142, 143, 144, 145, 179, 181, 182, 0};
    EXPECT_EQ(codesOf(ItemPrefixTableCn()), prefixOrder);
    EXPECT_EQ(codesOf(ItemPrefixTableEn()), prefixOrder);

    std::vector<int> nameOrder;
    std::vector<int> promptOrder;
    for (const Kind &k : kKinds) {
        nameOrder.push_back(k.code);
        // Kinds with an empty prompt have no prompt row, so 100 and 201 to 205 are left out.
        if (*k.prompt)
            promptOrder.push_back(k.code);
    }
    nameOrder.push_back(0);
    promptOrder.push_back(0);
    EXPECT_EQ(codesOf(ItemTypeNameTable()), nameOrder);
    EXPECT_EQ(codesOf(ItemPromptTable()), promptOrder);

    EXPECT_EQ(ItemTypeNameTable().front().stringId, 10077);
    EXPECT_EQ(ItemTypeNameTable().back().stringId, 10108);
    EXPECT_EQ(ItemPromptTable().back().stringId, 10058);
    EXPECT_EQ(ItemPrefixTableCn().front().stringId, 10123);
    EXPECT_EQ(ItemPrefixTableCn().back().stringId, 10076);
    // Every row of the English prefix table has string id 0.
    for (const tagItemDefault &row : ItemPrefixTableEn())
        EXPECT_EQ(row.stringId, 0);
}

TEST(ItemKinds, EdgeCases)
{
    // Only language 1 gives Chinese; 0, like 2, gives the English prefix.
    EXPECT_EQ(text(GetItemPrefix(131, 0)), QStringLiteral("Addr:")); // any language but 1
    EXPECT_EQ(text(GetItemPrefix(145, 2)), QStringLiteral("LINE:"));
    EXPECT_TRUE(GetItemPrefix(136, 1).isEmpty());
    EXPECT_TRUE(GetItemTypeName(0).isEmpty()); // the end row is not a kind
    EXPECT_TRUE(GetItemTypeName(206).isEmpty());
    EXPECT_TRUE(GetItemPrompt(100).isEmpty());
    // Codes from 100 to 199 that have no row, such as 150 and 199, still give category 0, while 0,
    // 99, 200, 206 and -1 give -1.
    EXPECT_EQ(GetItemCategory(199), 0);
    EXPECT_EQ(GetItemCategory(150), 0);
    for (int kind : {0, 99, 200, 206, -1})
        EXPECT_EQ(GetItemCategory(kind), -1) << kind;
}

// Codes 100 to 104 and -201 have fixed messages; any other code gives the unknown-error text with
// the code in parentheses, so 5 gives 未知错误(5).
TEST(ItemKinds, CardCheckMessages)
{
    struct Case {
        int code;
        const char *message;
    };
    const Case cases[] = {
        {100, "Tessel不完整"},
        {101, "请输入姓名"},
        {102, "Tessel中必须包含手机"},
        {103, "Tessel中必须包含邮箱"},
        {104, "请输入邮箱或手机！"},
        {-201, "Tessel中图片的总的大小不能超过 200 K"},
        {5, "未知错误(5)"},
        {0, "未知错误(0)"},
        {-202, "未知错误(-202)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(GetCardCheckMessage(c.code)), QString::fromUtf8(c.message)) << c.code;
}
