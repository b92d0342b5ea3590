// The reply walk, the request body and the typed reads of the server-call core, without a
// network: replies are handed to ParseReply directly.
#include "core/uLoginMethod.h"
#include "core/uMethodBase.h"

#include <gtest/gtest.h>

namespace
{

// The item TThingMethod's ParseItem builds, and that GetItemAs and TakeItem give back.
struct tagThing {
    QString name;
    int n = 0;
};

// A method with its own items, list key and request members.
class TThingMethod : public TBaseMethod
{
  public:
    // listKey names the member of returnValue that holds the item array. With the empty default, a
    // record is one item and a bare array is the list itself, as the EntryShapes cases show.
    explicit TThingMethod(const char *listKey = "")
    {
        // Called from this constructor, Init runs this class's override, so MethodName is set
        // before any walk.
        Init();
        ListKey = listKey;
    }
    Json::Value params;

  protected:
    void Init() override { MethodName = "thing"; }
    // Request is filled from params whenever the body is built, so changing params after
    // construction changes what GetParamsText returns.
    void BuildParams() override { Request = params; }
    TItem ParseItem(const Json::Value &v) override
    {
        // A "boom" member makes the parser throw, so the tests can see how the walk treats a
        // failing parser: it leaves a null item in that slot.
        if (quillet::json::member(v, "boom").asBool())
            throw std::runtime_error("unexpected shape");
        auto r = std::make_unique<tagThing>();
        // readText turns a number into its text and readInt reads text as 0; neither makes the
        // record fail.
        quillet::json::readText(v, "name", r->name);
        quillet::json::readInt(v, "n", r->n);
        return TItem(std::move(r));
    }
};

// A method without its own ParseItem.
class TBareMethod : public TBaseMethod
{
  public:
    TBareMethod() { Init(); }

  protected:
    // No ParseItem override, so items come from the base parser, which gives a null item for a
    // record.
    void Init() override { MethodName = "bare"; }
};

// ParseReply must succeed before WalkReply builds the entries. A failed ASSERT here returns only
// from this helper, and the calling test goes on.
void walk(TBaseMethod &m, const char *reply)
{
    ASSERT_TRUE(m.ParseReply(QString::fromUtf8(reply))) << reply;
    m.WalkReply();
}

} // namespace

TEST(ReplyWalk, EntryShapes)
{
    // One reply, the list key to walk it with, and what the accessors must report: the number of
    // entries, the first entry's code, item count and total count, and its currenttime.
    struct Case {
        const char *reply;
        const char *listKey;
        int entries;
        int code;
        int count;
        int total;
        qint64 time;
    };
    // Missing or wrongly typed values fall back. Counts read 0, and a code that is not a 32-bit
    // integer reads kNoEntryCode. For example, 4294967296 is one past the unsigned 32-bit range,
    // and a tcount of 5000000000 reads 0. When "returns" is not an array there are no entries, and
    // every accessor gives kNoEntryCode, as on a method never walked.
    const Case cases[] = {
        // returnCode only: one entry, no items.
        {R"({"returns":[{"x":{"returnCode":0}}]})", "", 1, 0, 0, 0, 0},
        // null or empty returnValue: no items.
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":null}}]})", "", 1, 0, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":[]}}]})", "k", 1, 0, 0, 0, 0},
        // A record.
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":{"name":"a"}}}]})", "", 1, 0, 1, 0, 0},
        // A bare array.
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":[{},{},{}]}}]})", "k", 1, 0, 3, 0, 0},
        // A list with its counts; without them both are 0.
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":{"k":[{},{}],"tcount":57,"currenttime":1700000000123}}}]})",
         "k", 1, 0, 2, 57, 1700000000123},
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":{"k":[{}]}}}]})", "k", 1, 0, 1, 0, 0},
        // Counts of the wrong type read as 0; a list key naming no array lists nothing.
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":{"k":{"a":1},"tcount":"9","currenttime":null}}}]})",
         "k", 1, 0, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":0,"returnValue":{"k":[],"tcount":5000000000}}}]})", "k",
         1, 0, 0, 0, 0},
        // Object-form code.
        {R"({"returns":[{"x":{"returnCode":{"code":-903,"tip":"t"}}}]})", "", 1, -903, 0, 0, 0},
        // Codes that are not a 32-bit integer never read as success.
        {R"({"returns":[{"x":{"returnValue":{}}}]})", "", 1, kNoEntryCode, 1, 0, 0},
        {R"({"returns":[{"x":{"returnCode":null}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":"0"}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":1.5}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":4294967296}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":{"tip":"no code"}}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        // An object-form code is read as an int: a fraction is cut, a text or a huge number is
        // no code.
        {R"({"returns":[{"x":{"returnCode":{"code":-903.0}}}]})", "", 1, -903, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":{"code":-5.7}}}]})", "", 1, -5, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":{"code":"0"}}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":{"code":1e12}}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":{"code":false}}}]})", "", 1, kNoEntryCode, 0, 0, 0},
        {R"({"returns":[{"x":{"returnCode":-2147483648}}]})", "", 1, INT_MIN, 0, 0, 0},
        // No "returns": the root is the one entry.
        {R"({"returnCode":7,"returnValue":{"name":"r"}})", "", 1, 7, 1, 0, 0},
        // A root that is not an object: one entry, no items.
        {R"([1,2,3])", "", 1, kNoEntryCode, 0, 0, 0},
        {R"("text")", "", 1, kNoEntryCode, 0, 0, 0},
        // "returns" that is not an array, and elements that are not objects, give no entries.
        {R"({"returns":{"x":{"returnCode":0}}})", "", 0, kNoEntryCode, kNoEntryCode, kNoEntryCode,
         0},
        {R"({"returns":[1,"a",null,{"x":{"returnCode":3}}]})", "", 1, 3, 0, 0, 0},
        // Comments are allowed.
        {"{/* c */\"returns\":[{\"x\":{\"returnCode\":0}}]}", "", 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        // A fresh method for each case, because a walk replaces the method's entries and the list
        // key is set in the constructor.
        TThingMethod m(c.listKey);
        walk(m, c.reply);
        // ASSERT ends the test on a wrong entry count, since the checks after it assume the
        // expected entries.
        ASSERT_EQ(static_cast<int>(m.Entries.size()), c.entries);
        EXPECT_EQ(m.GetCode(), c.code);
        EXPECT_EQ(m.GetCount(), c.count);
        EXPECT_EQ(m.GetTotalCount(), c.total);
        // Entries can be empty, as when "returns" is not an array, and front() of an empty
        // container is undefined.
        if (c.entries) {
            EXPECT_EQ(m.Entries.front()->currenttime, c.time);
        }
    }
}

TEST(ReplyWalk, ItemsTipsAndEntryOrder)
{
    TThingMethod m("list");
    // "b" precedes "a" in the text, yet entries come out a, b, c. Members of one element are taken
    // in key order, as Json::Value iterates objects, and elements are taken in array order.
    walk(m, R"({"returns":[{"b":{"returnCode":2},"a":{"returnCode":{"code":-5,"tip":"提示"},
               "returnValue":{"list":[{"name":"甲","n":1},{"boom":true},{"name":5,"n":"x"}]}}},
               {"c":{"returnCode":4}}]})");
    ASSERT_EQ(m.Entries.size(), 3u);
    EXPECT_EQ(m.Entries[0]->name, "a");
    EXPECT_EQ(m.Entries[1]->name, "b");
    EXPECT_EQ(m.Entries[2]->name, "c");
    // GetCode and GetCount answer for the first entry, so they report "a" rather than "b".
    EXPECT_EQ(m.GetCode(), -5);
    EXPECT_EQ(m.Entries[0]->tip, QString::fromUtf8("提示"));
    EXPECT_EQ(m.GetCodeByName("b"), 2);
    EXPECT_EQ(m.GetCodeByName("c"), 4);
    // Names are compared exactly, so case matters.
    EXPECT_EQ(m.GetCodeByName("C"), kNoEntryCode);

    // All three array elements get a slot, including the one whose parser threw.
    ASSERT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m.GetItemAs<tagThing>(0)->name, QString::fromUtf8("甲"));
    EXPECT_EQ(m.GetItem(1), nullptr) << "a parser that throws leaves a null item";
    EXPECT_EQ(m.GetItemAs<tagThing>(2)->name, "5") << "numbers read as text";
    EXPECT_EQ(m.GetItemAs<tagThing>(2)->n, 0) << "text read as a number";
    EXPECT_EQ(m.GetItem(3), nullptr);
    EXPECT_EQ(m.GetItem(-1), nullptr);
    // GetItemAs checks the stored type; asking for another type gives null rather than a cast.
    EXPECT_EQ(m.GetItemAs<int>(0), nullptr) << "another type";
    // Entry "c" has no returnValue and so holds no items; a null entry also reads as 0.
    EXPECT_EQ(TBaseMethod::GetEntryCount(m.Entries[2].get()), 0);
    EXPECT_EQ(TBaseMethod::GetEntryCount(nullptr), 0);
    EXPECT_EQ(TBaseMethod::GetEntryItem(m.Entries[0].get(), 0), m.GetItem(0));
}

TEST(ReplyWalk, WithoutReturnsEveryNameAnswersTheFirstCode)
{
    TThingMethod m;
    walk(m, R"({"returnCode":-5001})");
    // Without "returns" the root is the one unnamed entry. NoReturns is set, so a lookup by any
    // name gives its code.
    EXPECT_TRUE(m.NoReturns);
    EXPECT_EQ(m.GetCodeByName("anything"), -5001);
    EXPECT_EQ(m.Entries.front()->name, "");
}

TEST(ReplyWalk, RecordForAMethodWithoutItsOwnParserGivesOneNullItem)
{
    TBareMethod m;
    // A record returnValue still counts as one item, but the base parser gives it no object.
    walk(m, R"({"returns":[{"bare":{"returnCode":0,"returnValue":{"a":1}}}]})");
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetItem(0), nullptr);
}

TEST(ReplyWalk, AccessorsWithoutEntries)
{
    TThingMethod m;
    // Before any walk there are no entries, so every accessor gives its fallback.
    EXPECT_EQ(m.GetCode(), kNoEntryCode);
    EXPECT_EQ(m.GetCodeByName("thing"), kNoEntryCode);
    EXPECT_EQ(m.GetCount(), kNoEntryCode);
    EXPECT_EQ(m.GetTotalCount(), kNoEntryCode);
    EXPECT_EQ(m.GetItem(0), nullptr);
}

TEST(ReplyWalk, ABadReplyKeepsTheEarlierWalkAndANewWalkReplacesIt)
{
    TThingMethod m;
    walk(m, R"({"returns":[{"x":{"returnCode":0,"returnValue":{"name":"one"}}}]})");
    // Text that is not JSON, and empty text, fail to parse and leave the earlier entries as they
    // were.
    EXPECT_FALSE(m.ParseReply("<html>busy</html>"));
    EXPECT_FALSE(m.ParseReply(""));
    EXPECT_EQ(m.GetItemAs<tagThing>(0)->name, "one");
    // A later successful walk discards the old entries rather than adding to them.
    walk(m, R"({"returns":[{"y":{"returnCode":1}}]})");
    ASSERT_EQ(m.Entries.size(), 1u);
    EXPECT_EQ(m.Entries[0]->name, "y");
}

TEST(ReplyWalk, TakenItemsOutliveTheMethodObject)
{
    std::unique_ptr<tagThing> kept;
    {
        TThingMethod m;
        walk(m,
             R"({"returns":[{"x":{"returnCode":0,"returnValue":[{"name":"k"},{"name":"l"}]}}]})");
        // TakeItem moves the item out, so it stays valid after m is destroyed at the end of this
        // block.
        kept = m.TakeItem<tagThing>(0);
        EXPECT_EQ(m.GetItem(0), nullptr) << "the slot stays, now empty";
        // Taking does not shrink the list, so the indexes of the other items do not shift.
        EXPECT_EQ(m.GetCount(), 2);
        // A taken slot is empty, so a second take gives null.
        EXPECT_EQ(m.TakeItem<tagThing>(0), nullptr);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "k");
}

TEST(RequestBody, CompactSortedUtf8WithALineFeed)
{
    tagLoginParam p;
    p.aid = "org@example.cn";
    p.password = QString::fromUtf8("密码 \"x\"\\");
    p.version = ClientVersion;
    p.type = 10;
    TLoginMethod m;
    m.Param = &p;
    // No blanks, keys in sorted order, "lang" present though never set here, non-ASCII text as raw
    // UTF-8, quote and backslash escaped, and a closing line feed.
    EXPECT_EQ(m.GetParamsText().toStdString(),
              "{\"aid\":\"org@example.cn\",\"lang\":0,\"password\":\"密码 \\\"x\\\"\\\\\","
              "\"type\":10,\"version\":\"2.0.2.0.12\"}\n");
}

TEST(RequestBody, ControlCharactersAndEmptyRequests)
{
    TThingMethod m;
    m.params["t"] = quillet::json::text(QString::fromUtf8("a\b\f\n\r\t\x01\x7f/é"));
    EXPECT_EQ(m.GetParamsText().toStdString(), "{\"t\":\"a\\b\\f\\n\\r\\t\\u0001\x7f/é\"}\n");

    // A null value, an empty object and an empty array all mean no body at all, not "{}" or "[]".
    for (const Json::Value &empty :
         {Json::Value(), Json::Value(Json::objectValue), Json::Value(Json::arrayValue)}) {
        m.params = empty;
        EXPECT_EQ(m.GetParamsText(), "");
    }
}

TEST(FormatJsonForLog, StyledWhenJsonElseUnchanged)
{
    // The input holds code page 936 bytes, not UTF-8; styling must copy them unchanged.
    const QByteArray styled = FormatJson("{\"b\":1,\"a\":{\"c\":\"\xd6\xd0\"}}");
    EXPECT_EQ(styled, "{\n   \"a\" : {\n      \"c\" : \"\xd6\xd0\"\n   },\n   \"b\" : 1\n}\n")
        << "one member per line, three blanks a level, code page 936 text kept";
    EXPECT_EQ(FormatJson(R"({"e":[],"o":{},"s":[1,"x",null,true]})"),
              "{\n   \"e\" : [],\n   \"o\" : {},\n   \"s\" : [ 1, \"x\", null, true ]\n}\n")
        << "a short array of scalars on one line";
    EXPECT_EQ(FormatJson(R"([{"k":1},[2]])"), "[\n   {\n      \"k\" : 1\n   },\n   [ 2 ]\n]\n");
    const std::string longText(70, 'x');
    EXPECT_EQ(FormatJson(QByteArray::fromStdString("[\"" + longText + "\"]")),
              QByteArray::fromStdString("[\n   \"" + longText + "\"\n]\n"))
        << "a long one, one value a line";
    EXPECT_EQ(FormatJson("<html>"), "<html>");
    EXPECT_EQ(FormatJson(""), "");
}

TEST(DeepJson, PastTheReadersDepthIsNoJsonRatherThanAnException)
{
    const auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') +
               std::string(static_cast<size_t>(depth), ']');
    };
    Json::Value v;
    // 900 levels parse; at 1001 levels parse returns false rather than letting an exception out.
    EXPECT_TRUE(quillet::json::parse(nested(900), v));
    const std::string deep = nested(1001);
    EXPECT_FALSE(quillet::json::parse(deep, v));
    EXPECT_EQ(FormatJson(QByteArray::fromStdString(deep)), QByteArray::fromStdString(deep))
        << "left as it came, as any text that is not JSON";
    TThingMethod m;
    // The same depth makes ParseReply fail instead of throw.
    EXPECT_FALSE(m.ParseReply(QString::fromStdString(deep)));
}

TEST(LoginReply, ParsesTheIdentityAndTheNoUpdateZero)
{
    TLoginMethod m;
    walk(m, R"({"returns":[{"login":{"returnCode":0,"returnValue":{"userid":"u1","name":"单位",
               "usertype":10,"userno":42,"updateurl":0,"updatecontent":"notes"}}}]})");
    ASSERT_EQ(m.GetCount(), 1);
    const auto *r = m.GetItemAs<tagLoginParam>(0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->userid, "u1");
    EXPECT_EQ(r->name, QString::fromUtf8("单位"));
    EXPECT_EQ(r->type, 10);
    EXPECT_EQ(r->userno, 42);
    EXPECT_EQ(r->tries, 0) << "absent";
    EXPECT_EQ(r->updateurl, "");
    EXPECT_EQ(r->updatecontent, "notes");

    walk(m,
         R"({"returns":[{"login":{"returnCode":-905,"returnValue":{"tries":2,"updateurl":""}}}]})");
    EXPECT_EQ(m.GetItemAs<tagLoginParam>(0)->tries, 2);
    EXPECT_EQ(m.GetItemAs<tagLoginParam>(0)->updateurl, "");

    // Only the integer 0 means "none"; any other number is read as text, and never costs the
    // rest of the record.
    walk(m, R"({"returns":[{"login":{"returnCode":0,"returnValue":{"userid":"u2",
               "updateurl":18446744073709551615,"updatecontent":0.0}}}]})");
    ASSERT_TRUE(m.GetItemAs<tagLoginParam>(0));
    EXPECT_EQ(m.GetItemAs<tagLoginParam>(0)->userid, "u2");
    // The largest unsigned 64-bit value, kept as its digits rather than narrowed.
    EXPECT_EQ(m.GetItemAs<tagLoginParam>(0)->updateurl, "18446744073709551615");
    // 0.0 is a real, not the integer 0, so it is read as text instead of as "none".
    EXPECT_FALSE(m.GetItemAs<tagLoginParam>(0)->updatecontent.isEmpty());
}
