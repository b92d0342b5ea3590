// One table for every wrapper of cards, departments, company profile and templates: the exact
// request it sends, and what it returns and leaves in LastResultCode for a success, a refusal,
// an empty answer, a reply without "returns", a reply that is not JSON, an unreachable service
// and replies of odd shapes.
#include "conformance_table.h"

#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

// Each line is an id and an order joined by '='; the SortCard row shows "A=101" sent as
// {"cardid":"A","sort":101}.
const QStringList kSortLines{"A=101", "B=201"};
// The same "id=order" form for SortChargeDepart, where "d1=100" is sent as
// {"childdepartid":"d1","sort":100}.
const QStringList kDeptLines{"d1=100", "d2=200"};
// Card ids for ChangeCardDepart_g, expected in "cardids" in this order.
const QStringList kMoveIds{"c1", "c2"};

// Rows fill Row's fields in declaration order, so the trailing entry, service and oddItem keep
// their defaults unless a row spells them out. Each expected body has its keys in alphabetical
// order, not argument order (Upload sends alias, carddata, change, departid, sort, type), and ends
// in "\n". The one exception is GetServerTime, whose body is "", with no newline. Bodies are
// compared byte for byte, so key order and spacing both matter.
std::vector<Row> rows()
{
    // These are short forms for the shown results that repeat across the table: F and T for
    // boolean wrappers, E for an empty quoted text and N for null.
    const std::string F = "false", T = "true", E = "''", N = "null";
    // In the CardService row the second card carries only its id, so each missing key shows as
    // empty text or 0. Of "mails" only the first address is shown, and the empty "mobiles" list
    // leaves an empty field. List wrappers differ in their outcomes: DeptList gives "[]" for an
    // empty answer and for a refusal, but N when nothing usable came back.
    return {
        {"CardService", "browcard_g", [] { return show(CardService("d1", 1)); },
         R"({"departid":"d1","flag":1})"
         "\n",
         R"({"cards":[{"cardid":"c1","101":"张三","102":"某公司","103":"研发部","mails":["a@b.c","x@y.z"],"mobiles":[],"tels":["010-1"],"status":2,"selfsign":1,"signcount":3,"sort":101},{"cardid":"c2"}],"tcount":2,"currenttime":1700000000000})",
         "[{c1,张三,某公司,研发部,a@b.c,,010-1,2,1,3,101} {c2,,,,,,,0,0,0,0}]", R"({"cards":[]})",
         N, N, N},
        {"DownCard", "downcard_g", [] { return show(DownCard("c1", 5)); },
         R"({"cardid":"c1","flag":1,"type":5})"
         "\n",
         R"({"carddata":"<C>卡</C>"})", "'<C>卡</C>'", "", E, E, E},
        {"Upload", "uploadcard_g", [] { return show(Upload("<C/>", "别名", "d1", 300, 7)); },
         R"({"alias":"别名","carddata":"<C/>","change":0,"departid":"d1","sort":300,"type":7})"
         "\n",
         R"({"cardid":"c9"})", "'c9'", "", E, E, E},
        {"UpdateCard", "updatecard_g", [] { return show(UpdateCard("c1", "<C>\"q\"\\</C>", 2)); },
         R"({"carddata":"<C>\"q\"\\</C>","cardid":"c1","type":2})"
         "\n",
         "", T, "", T, F, F},
        {"CheckCard", "checkcard_g", [] { return show(CheckCard("c1", 3)); },
         R"({"cardid":"c1","flag":3})"
         "\n",
         "", T, "", T, F, F},
        {"AssignCard", "assigncard", [] { return show(AssignCard("c1")); },
         R"({"cardid":"c1"})"
         "\n",
         "", T, "", T, F, F},
        {"AssignCardMuilty", "assigncards", [] { return show(AssignCardMuilty("d1", 2)); },
         R"({"departid":"d1","flag":2})"
         "\n",
         "", T, "", T, F, F},
        {"CancelAssignCards", "cancelassigncards", [] { return show(CancelAssignCards("c1")); },
         R"({"cardids":["c1"]})"
         "\n",
         "", T, "", T, F, F, "c1"},
        {"DeleteCard", "deletecards_g", [] { return show(DeleteCard("c1")); },
         R"({"cardids":["c1"]})"
         "\n",
         "", T, "", T, F, F},
        {"UploadSign", "uploadsign_g",
         [] { return show(UploadSign("c1", "CERT", "SIG", 1700000000123LL)); },
         R"({"cardid":"c1","certdata":"CERT","signdata":"SIG","signtime":1700000000123,"version":0})"
         "\n",
         "", T, "", T, F, F},
        {"VertifySign", "verifysigncard_g", [] { return show(VertifySign("c1")); },
         R"({"cardid":"c1"})"
         "\n",
         R"({"result":1,"signname":"李四","signtime":1700000000123})", "{1,李四,1700000000123}", "",
         N, N, N},
        {"CancelSign", "cancelsign_g", [] { return show(CancelSign("c1")); },
         R"({"cardid":"c1"})"
         "\n",
         "", T, "", T, F, F},
        {"GetCardSignStr", "getsignstr_g", [] { return show(GetCardSignStr("c1")); },
         R"({"cardid":"c1"})"
         "\n",
         R"({"signstr":"c1|签名"})", "'c1|签名'", "", E, E, E},
        {"GetServerTime", "getsystemtime", [] { return show(GetServerTime()); }, "",
         R"({"currenttime":1700000000999})", "1700000000999", "", "0", "0", "0"},
        {"SortCard", "sortcard_c", [] { return show(SortCard("d1", kSortLines)); },
         R"({"cards":[{"cardid":"A","sort":101},{"cardid":"B","sort":201}],"departid":"d1"})"
         "\n",
         "", T, "", T, F, F},
        {"ChangeCardDepart_g", "changecarddepart_g",
         [] { return show(ChangeCardDepart_g("d2", kMoveIds)); },
         R"({"cardids":["c1","c2"],"departid":"d2"})"
         "\n",
         "", T, "", T, F, F},
        {"DeptList", "enumchargedepart_c", [] { return show(DeptList("org")); },
         R"({"departid":"org"})"
         "\n",
         R"({"childs":[{"departid":"d1","departname":"研发部","sort":100},{"departid":"d2","departname":"市场部","sort":200}],"tcount":2})",
         "[{d1,研发部,100} {d2,市场部,200}]", R"({"childs":[]})", "[]", "[]", N},
        {"AddDept", "newdepart", [] { return show(AddDept("org", "研发部", "")); },
         R"({"assistids":[],"chargeid":"org","departname":"研发部"})"
         "\n",
         R"({"departid":"d9"})", "'d9'", "", E, E, E},
        {"UpdateDept", "updatedepartdesc", [] { return show(UpdateDept("d1", "描述")); },
         R"({"departid":"d1","desc":"描述"})"
         "\n",
         "", T, "", T, F, F},
        {"DeleteDept", "deletedepart", [] { return show(DeleteDept("d1")); },
         R"({"departid":"d1"})"
         "\n",
         "", T, "", T, F, F},
        {"GetDeptdesc", "getdepartdesc", [] { return show(GetDeptdesc("d1")); },
         R"({"departid":"d1"})"
         "\n",
         R"({"desc":"描述"})", "'描述'", "", E, E, E},
        {"SortChargeDepart", "sortchargedepart_c",
         [] { return show(SortChargeDepart("org", kDeptLines)); },
         R"({"childs":[{"childdepartid":"d1","sort":100},{"childdepartid":"d2","sort":200}],"departid":"org"})"
         "\n",
         "", T, "", T, F, F},
        {"AuthToAdmin", "authtoadmin", [] { return show(AuthToAdmin("d1", "c1", 999)); },
         R"({"cardid":"c1","departid":"d1","level":999})"
         "\n",
         "", T, "", T, F, F},
        {"CancelAdmin", "canceladmin", [] { return show(CancelAdmin("d1", "c1")); },
         R"({"cardid":"c1","departid":"d1"})"
         "\n",
         "", T, "", T, F, F},
        {"GetComp", "getcompanyinfo", [] { return show(GetComp("org")); },
         R"({"companyid":"org"})"
         "\n",
         R"({"companyname":"某公司","regdate":1262304000000,"regmoney":"100","reglocation":"北京","legalname":"王五","corpchar":"民营","range":"软件","quali":"q","levelgov":"l","trade":"IT"})",
         "{,某公司,1262304000000,100,北京,王五,民营,软件,q,l,IT}", "", N, N, N},
        {"AddComp", "addcompanyprofile",
         [] {
             // AddComp takes the registration date first. Its empty eighth argument is still sent,
             // as "levelgov":"".
             return show(
                 AddComp(1262304000000LL, "100", "北京", "王五", "民营", "软件", "资质", "", "IT"));
         },
         R"({"corpchar":"民营","legalname":"王五","levelgov":"","quali":"资质","range":"软件","regdate":1262304000000,"reglocation":"北京","regmoney":"100","trade":"IT"})"
         "\n",
         "", T, "", T, F, F},
        {"AddCompExp", "addcompanyexp", [] { return show(AddCompExp("简介")); },
         R"({"content":"简介","contenttype":0,"infoclass":0,"infoname":"公司简介"})"
         "\n",
         R"({"extid":"e1"})", "'e1'", "", E, E, E},
        {"EnumExtInfo", "enumextinfo", [] { return show(EnumExtInfo("")); },
         R"({"companyid":"","flag":1})"
         "\n",
         R"({"exinfo":[{"infoclass":2,"content":"其他"},{"infoclass":0,"content":"简介"}],"tcount":2})",
         "'简介'", R"({"exinfo":[]})", E, E, E},
        {"MouldService", "browmytemp", [] { return show(MouldService()); },
         R"({"name":"","pageno":0,"temptype":2})"
         "\n",
         R"({"temp":[{"tempid":"t1","name":"模板一","temptype":2}]})", "[{t1,模板一,2,}]",
         R"({"temp":[]})", "[]", "[]", N},
        {"Tempate", "downloadtemp", [] { return show(Tempate("t1")); },
         R"({"tempid":"t1"})"
         "\n",
         R"({"tempdata":"<C/>"})", "'<C/>'", "", E, E, E},
        {"TempateAdd", "addtemp", [] { return show(TempateAdd("<C/>", "模板一")); },
         R"({"name":"模板一","tempclass":0,"tempdata":"<C/>","temptype":0})"
         "\n",
         R"({"tempid":"t2"})", "'t2'", "", E, E, E},
        {"TempateDel", "deletetemp", [] { return show(TempateDel("t1")); },
         R"({"tempid":"t1"})"
         "\n",
         "", T, "", T, F, F},
    };
}

// One success must produce exactly one POST with the service's content type and the row's exact
// bytes. The returned value must equal ok and the code must be 0.
TEST_P(Conformance, SendsItsRequestAndTakesASuccess)
{
    // entry() falls back to the method name, so a row with its own entry is framed under that key;
    // CancelAssignCards answers under "c1".
    answer(framed(entry(), 0, row().value));
    EXPECT_EQ(run(), row().ok);
    EXPECT_EQ(LastResultCode, 0);
    const auto sent = this->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Content-Type"), contentType());
    EXPECT_EQ(sent[0].body, row().body);
    // sent() only covers the row's path. This count covers every path on the service, so a wrapper
    // that also called another method fails here.
    EXPECT_EQ(standIn->requests(row().service).size(), 1u) << "one call, one request";
}

// The refusal carries the full success value, yet the wrapper must return refused and pass -7
// through to LastResultCode unchanged.
TEST_P(Conformance, ARefusalIsNeverASuccess)
{
    answer(framed(entry(), -7, row().value));
    EXPECT_EQ(run(), row().refused);
    EXPECT_EQ(LastResultCode, -7);
}

// For rows whose emptyValue is "", the answer has no value at all. Boolean wrappers then still
// return T.
TEST_P(Conformance, AnEmptyAnswer)
{
    answer(framed(entry(), 0, row().emptyValue));
    EXPECT_EQ(run(), row().empty);
    EXPECT_EQ(LastResultCode, 0);
}

// A JSON object with no "returns" yields the same result as a refusal. Only the code,
// kNoEntryCode, tells the two cases apart.
TEST_P(Conformance, AReplyWithoutReturnsFails)
{
    answer(R"({"result":"ok"})");
    EXPECT_EQ(run(), row().refused);
    EXPECT_EQ(LastResultCode, kNoEntryCode);
}

// An HTML error page yields the same outcome as an unreachable service: failed and kNoReplyCode.
// For DeptList that is N rather than the refusal's "[]".
TEST_P(Conformance, AReplyThatIsNotJsonFails)
{
    answer("<html><body>503 Service Unavailable</body></html>");
    EXPECT_EQ(run(), row().failed);
    EXPECT_EQ(LastResultCode, kNoReplyCode);
}

TEST_P(Conformance, AnUnreachableServiceFails)
{
    makeUnreachable();
    EXPECT_EQ(run(), row().failed);
    EXPECT_EQ(LastResultCode, kNoReplyCode);
}

// The wrapper gets malformed replies one after another. The only check is that it finishes each
// call and writes LastResultCode, which run() first sets to kUntouched. Any returned value is
// accepted, but a crash or an escaping exception fails the test.
TEST_P(Conformance, NoReplyShapeBreaksTheWrapper)
{
    const std::string e = entry();
    // Every key a wrapper reads gets a kind it does not expect: arrays or objects where text
    // belongs, text where numbers belong, and numbers too large for an int, such as 1e30,
    // 4294967295 and 99999999999.
    const std::string everyKeyWrong =
        R"({"cards":[[],7,{"cardid":[1],"101":{},"mails":"x","mobiles":[5],"status":"abc","sort":1e30,"selfsign":4294967295}],)"
        R"("childs":{"a":1},"temp":[null,"t"],"exinfo":[{"infoclass":"0","content":5},{"infoclass":0,"content":{}}],)"
        R"("carddata":7,"cardid":[],"desc":true,"tempdata":{"a":1},"tempid":0.5,"signstr":null,)"
        R"("regdate":"1999","result":99999999999,"signtime":[1],"currenttime":"soon","departid":false,)"
        R"("extid":-1,"tcount":"many"})";
    // The bodies go from replies that are not objects, to "returns" holding no usable entry, to a
    // framed entry whose value has the wrong kind (rows without oddItem use "{}"). The last group
    // gives returnCode a wrong kind: the text "0", 1099511627776 (2^40, past 32 bits), an object,
    // or an entry that is a bare number.
    const std::vector<std::string> bodies = {
        "",
        "null",
        "[]",
        "7",
        R"("returns")",
        R"({"returns":"none"})",
        R"({"returns":[]})",
        R"({"returns":[null,7,"x",[]]})",
        framed(e, 0, R"("a text")"),
        framed(e, 0, "123"),
        framed(e, 0, R"([1,"a",null,[],{}])"),
        framed(e, 0, "null"),
        framed(e, 0, everyKeyWrong),
        framed(e, 0, row().oddItem.empty() ? "{}" : row().oddItem),
        R"({"returns":[{")" + e + R"(":{"returnCode":"0","returnValue":{}}}]})",
        R"({"returns":[{")" + e + R"(":{"returnCode":1099511627776}}]})",
        R"({"returns":[{")" + e + R"(":{"returnCode":{"code":"x","tip":7}}}]})",
        R"({"returns":[{")" + e + R"(":7}]})",
    };
    for (const std::string &body : bodies) {
        // Failure messages show which body caused them.
        SCOPED_TRACE(body);
        answer(body);
        run();
        // The return value is not checked, because no single result is right for every one of
        // these shapes.
        EXPECT_NE(LastResultCode, kUntouched);
    }
}

// One instance runs per row for each TEST_P. Tests are named by the wrapper, so wrapper names must
// be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryWrapper, Conformance, ::testing::ValuesIn(rows()),
                         [](const auto &row) { return std::string(row.param.wrapper); });

} // namespace
} // namespace quillet::test
