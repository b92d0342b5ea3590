// The conformance table's rows for the wrappers of groups, contacts, members, notices and
// shares, their rights and read lists, and exhibitions.
#include "conformance_table.h"
#include "group_test_support.h"

#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

using standin::Service;

// Sent by MoveGroupMember as its ids array, in this order.
const QStringList kMoveIds{"m1", "m2"};
// Shared by Delgroupresource and Deldepartresource, and sent by both as datumids.
const QStringList kDatumIds{"r1", "r2"};
// Only generalid and type are set, and the expected body shows exactly those two keys for the
// member.
const std::vector<tagAddGroupMemberIdsParam> kNewMember{{.generalid = "c1", .type = 10}};
// The second entry has an empty id and level 999. The expected bodies show subid going out as
// subdepartid, Authcompanydatum dropping the empty id but keeping level, and Unauthcompanydatum
// sending "id":"" but no level at all.
const TAuthDatumIds kDeptRights{{.id = "c1", .subid = "d1", .level = 0},
                                {.id = "", .subid = "d2", .level = 999}};
// The same shape for groups, with subid going out as subgroupid; both group calls drop the empty
// id, and Unauthgroupdatum drops level too.
const TAuthDatumIds kGroupRights{{.id = "m1", .subid = "g1", .level = 0},
                                 {.id = "", .subid = "g2", .level = 999}};

// A wrapper that returns the code itself: whether it agrees with LastResultCode.
std::string showCode(int code)
{
    // Zero prints as itself; any other code prints whether it equals LastResultCode. A return of 5
    // gives "code kept" when LastResultCode is 5 and "code lost" when it is 0.
    if (code == 0)
        return "0";
    return code == LastResultCode ? "code kept" : "code lost";
}

// A wrapper that never writes its total prints the caller's starting -1, as in "null total=-1".
std::string withTotal(const std::string &list, int total)
{
    return list + " total=" + std::to_string(total);
}

// show quotes the card, so an empty card with type 0 prints '',0, the text each DownCardGroup
// column after the first expects.
std::string cardAndType(const QString &card, int type)
{
    return show(card) + "," + std::to_string(type);
}

// The object is left open after "logo": each use appends its own "class", "fsclass" and closing
// brace. ListExhibitinfo's reply puts 工业 under "class" and GetExhibitinfo's under "fsclass", with
// 错 under the other key, yet both expect 工业. So the list reads class and the single fetch reads
// fsclass.
const char *kExhibition = R"({"exhibitid":"e1","name":"展会","startdate":1700000000000,)"
                          R"("enddate":1700086400000,"shenfen":"广东","city":"广州",)"
                          R"("address":"路1号","gallery":"A馆","zhgk":"概况","organizer":"主办",)"
                          R"("coorganizer":"协办","url":"http://x","logo":"TE9HTw==",)";

// Rows naming Service::Exhibition give it as their service, and the others leave that column to
// Row's default. AddGroupMember and InviteJoinGroup fill the column before it with an id from
// their own call.
std::vector<Row> rows()
{
    // Shorthands for expected texts: F and T are show(bool), E is show of an empty QString, and N
    // is show of an empty optional or list.
    const std::string F = "false", T = "true", E = "''", N = "null";
    // The printed record of kExhibition. Its last two fields, 1 and 20, come from no key in either
    // reply; the SearchExhibitinfo row shows them too for a reply of only three keys.
    const std::string exhibitionFields =
        "e1,展会,1700000000000,1700086400000,广东,广州,路1号,A馆,概况,主办,协办,工业,http://x,"
        "TE9HTw==,1,20";
    // Each row names the wrapper and the path it posts to, calls it in a lambda, and gives the
    // exact request body. Those keys run in alphabetical order whatever the argument order, and
    // the body ends in a newline. Then come a reply value with its printed text, a second reply
    // value with its text, and two more expected texts, which are false in every boolean row and
    // leave every total at -1. Keys the call never passes, such as cardclass 9 in DownCardGroup or
    // pagesize 10000 in GetExhbListGroup, belong to the expected body.
    std::vector<Row> rows{
        {"CreateGroup", "creategroup",
         [] { return show(CreateGroup("研发群", "说明", 1, 2, 3, "LOGO", 4, 5, 6, 7, "p1")); },
         R"({"addmode":2,"autoex":7,"cansearch":3,"grouplogo":"LOGO","groupname":"研发群","groupremark":"说明","grouptype":4,"inviteauth":5,"memtype":1,"memvisual":6,"parentid":"p1"})"
         "\n",
         R"({"groupid":"g9","groupno":"1009"})", "{g9,1009,,0}", "", N, N, N},
        {"CreateCompanygroup", "createcompanygroup",
         [] { return show(CreateCompanygroup("公司群", "说明", "L")); },
         R"({"grouplogo":"L","groupname":"公司群","groupremark":"说明"})"
         "\n",
         R"({"groupid":"g8","groupno":"1008"})", "{g8,1008,}", "", N, N, N},
        {"ModifyGroup", "modifygroup",
         [] { return show(ModifyGroup("g1", "名", "注", "L", 1, 2, 3, 4, 5, 6, nullptr)); },
         R"({"addmode":2,"autoex":6,"cansearch":3,"groupid":"g1","grouplogo":"L","groupname":"名","groupremark":"注","inviteauth":5,"memtype":1,"memvisual":4})"
         "\n",
         "", T, "", T, F, F},
        {"GetGroupInfo", "getgroupinfo", [] { return show(GetGroupInfo("g1", 1)); },
         R"({"flag":1,"groupid":"g1"})"
         "\n",
         R"({"groupid":"g1","groupname":"群一","groupremark":"r","grouplogo":"L","groupno":"1001","memlevel":10,"grouptype":11,"memtype":12,"addmode":13,"cansearch":14,"memvisual":15,"inviteauth":16,"autoex":17,"createname":"张三","contact":18,"contactcount":19,"config":20,"ismember":21,"memcount":22,"status":23,"cardalias":"别名","mycardid":"c1"})",
         "{g1,群一,r,L,1001,张三,11,10,12,13,14,15,16,17,18,19,20,21,22,23,别名,c1}", "", N, N, N},
        {"EnumGroup", "enumgroup", [] { return show(EnumGroup(2, 30)); },
         R"({"countperpage":30,"pageno":2})"
         "\n",
         R"({"groups":[{"groupid":"g1","groupname":"群一","groupremark":"r","grouplogo":"L","groupno":"1001","memlevel":1,"grouptype":2,"createname":"张三","contactcount":3,"memcount":9,"memtype":5},{"groupid":"g2"}]})",
         "[{g1,群一,r,L,1001,张三,2,1,0,0,0,0,0,0,0,3,0,0,9,0,,} "
         "{g2,,,,,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,,}]",
         R"({"groups":[]})", N, N, N},
        {"EnumAdminGroup", "enumadmingroup", [] { return show(EnumAdminGroup("g0", 2, 30)); },
         R"({"countperpage":30,"pageno":2,"parentid":"g0"})"
         "\n",
         R"({"groups":[{"groupid":"g3","groupname":"子群","groupremark":"r","grouplogo":"L","groupno":"1003","memlevel":1,"grouptype":4,"createname":"张三","contactcount":5,"memcount":2,"memtype":6}]})",
         "[{g3,子群,r,L,1003,张三,4,10,0,0,0,0,0,0,0,5,0,0,2,0,,}]", R"({"groups":[]})", N, N, N},
        {"SearchGroup", "searchgroup", [] { return show(SearchGroup("研发")); },
         R"({"like":"研发"})"
         "\n",
         R"({"groups":[{"groupno":"1001","groupid":"g1","groupname":"研发群"},{"groupno":"1002","groupid":"g2","groupname":"研发二群","groupremark":"说明"}]})",
         "[{g1,1001,研发群,} {g2,1002,研发二群,说明}]", R"({"groups":[]})", N, N, N},
        {"AddGroupContact", "addgroupcontact",
         [] { return show(AddGroupContact("g1", "org", "c1")); },
         R"({"cardid":"c1","companyid":"org","groupid":"g1"})"
         "\n",
         "", T, "", T, F, F},
        {"DelGroupContact", "delgroupcontact",
         [] { return show(DelGroupContact("g1", "org", "c1")); },
         R"({"cardid":"c1","companyid":"org","groupid":"g1"})"
         "\n",
         "", T, "", T, F, F},
        {"EnumGroupContact", "enumgroupcontact", [] { return show(EnumGroupContact("g1", "org")); },
         R"({"companyid":"org","groupid":"g1"})"
         "\n",
         R"({"contacts":[{"cardid":"c1","101":"张三","102":"某公司"}]})", "[{c1,张三,某公司,}]",
         R"({"contacts":[]})", N, N, N},
        {"DownCardGroup", "downcard",
         [] {
             // Starts at -1 so the text shows whether DownCardGroup wrote the type; every expected
             // text has 3 or 0, never -1, so it writes the type on each path the table covers.
             int type = -1;
             const QString card = DownCardGroup(type, "c1", "g1");
             return cardAndType(card, type);
         },
         R"({"addtioninfo":"g1","cardclass":9,"cardid":"c1","flag":1,"type":0})"
         "\n",
         R"({"carddata":"<C/>","cardtype":3})", "'<C/>',3", "", "'',0", "'',0", "'',0"},
        {"UploadCardGrp", "uploadcard_group", [] { return show(UploadCardGrp("<C/>", "g1")); },
         R"({"carddata":"<C/>","groupid":"g1"})"
         "\n",
         R"({"cardid":"c7"})", "'c7'", "", E, E, E},
        {"Assigncards_group", "assigncards_group", [] { return show(Assigncards_group("g1")); },
         R"({"groupid":"g1"})"
         "\n",
         "", T, "", T, F, F},
        {"EnumGroupMember", "enumgroupmember", [] { return show(EnumGroupMember("g1", 2, 30)); },
         R"({"countperpage":30,"groupid":"g1","pageno":2})"
         "\n",
         R"({"members":[{"id":"c1","101":"张三","102":"某公司","type":10,"adddate":4102444800123,"memlevel":11,"config":1,"status":2}]})",
         "[{c1,张三,某公司,10,4102444800123,11,1,2}]", R"({"members":[]})", N, N, N},
        {"GetCompanyBaseinfo", "getcompanybaseinfo",
         [] { return show(GetCompanyBaseinfo("org2")); },
         R"({"companyid":"org2"})"
         "\n",
         R"({"name":"某公司","contacttel":"010-1","contactperson":"李四"})", "{,某公司,010-1,李四}",
         "", N, N, N},
        {"AddGroupMember", "addgroupmember",
         [] { return show(AddGroupMember("", "g1", kNewMember)); },
         R"({"companyid":"","groupid":"g1","ids":[{"generalid":"c1","type":10}]})"
         "\n",
         "", T, "", T, F, F, "c1"},
        {"MoveGroupMember", "movegroupmember",
         [] { return show(MoveGroupMember("g1", "g2", &kMoveIds)); },
         R"({"destgroupid":"g2","ids":["m1","m2"],"srcgroupid":"g1"})"
         "\n",
         "", T, "", T, F, F},
        {"OutGroup", "outgroup", [] { return show(OutGroup("g1", "m1")); },
         R"({"generalid":"m1","groupid":"g1"})"
         "\n",
         "", T, "", T, F, F},
        {"ExitGroup", "exitgroup", [] { return show(ExitGroup("g1")); },
         R"({"groupid":"g1"})"
         "\n",
         "", T, "", T, F, F},
        {"InviteJoinGroup", "invitejoingroup",
         [] { return show(InviteJoinGroup({"u1"}, "g1", "你好")); },
         R"({"groupid":"g1","ids":["u1"],"remark":"你好"})"
         "\n",
         "", T, "", T, F, F, "u1"},
        {"JointoGroup", "jointogroup",
         [] { return showCode(JointoGroup("g1", "请加我", nullptr)); },
         R"({"contactids":[],"groupid":"g1","remark":"请加我"})"
         "\n",
         "", "0", "", "0", "code kept", "code kept"},
        {"EnumApplyGroup", "enumapplygroup", [] { return show(EnumApplyGroup(2, 30)); },
         R"({"countperpage":30,"pageno":2})"
         "\n",
         R"({"applies":[{"authid":"a1","peerid":"p1","peer101":"王五","peer102":"某厂","groupname":"群一","groupid":"g1","remark":"你好","reqtime":1700000000000}]})",
         "[{a1,p1,王五,某厂,群一,g1,你好,1700000000000}]", R"({"applies":[]})", N, N, N},
        {"AgreeGroup", "agreegroup", [] { return show(AgreeGroup("a1", 1)); },
         R"({"authid":"a1","flag":1})"
         "\n",
         "", T, "", T, F, F},
        {"GroupAddResource", "addresource",
         [] { return show(GroupAddResource("g1", "标题", "正文", 1, 2)); },
         R"({"attachcount":2,"groupid":"g1","remark":"正文","restype":1,"title":"标题"})"
         "\n",
         R"({"datumid":"r1"})", "'r1'", "", E, E, E},
        {"AddDepartResource", "adddepartresource",
         [] { return show(AddDepartResource("d1", "标题", "正文", 11, 0)); },
         R"({"attachcount":0,"departid":"d1","remark":"正文","restype":11,"title":"标题"})"
         "\n",
         R"({"datumid":"r2"})", "'r2'", "", E, E, E},
        {"GroupEnumResource", "enumresource",
         [] {
             // Starts at -1: the empty-list reply must set it to 0 while the list prints null, and
             // the last two columns expect it untouched.
             int total = -1;
             auto list = GroupEnumResource(total, "g1", 11, 3, 20, "周", 0, 1);
             return withTotal(show(list), total);
         },
         R"({"countperpage":20,"groupid":"g1","like":"周","manager":1,"pageno":3,"restype":11})"
         "\n",
         R"({"datums":[{"datumid":"r1","title":"通知","uploaddate":1700000000000,"sendname":"管理员"}],"tcount":7})",
         "[{r1,通知,1700000000000,管理员}] total=7", R"({"datums":[],"tcount":0})", "null total=0",
         "null total=-1", "null total=-1"},
        {"GroupGetResourceInfo", "getresourceinfo",
         [] { return show(GroupGetResourceInfo("r1", 2)); },
         R"({"datumid":"r1","from":2})"
         "\n",
         R"({"title":"通知","remark":"正文","uploaddate":1700000000000,"sendname":"管理员","attachfiles":[{"resid":"f1","filename":"a.txt"},{"resid":"f2","filename":"b.pdf"}]})",
         "{,通知,正文,1700000000000,管理员,[f1:a.txt f2:b.pdf]}", "", N, N, N},
        {"GroupUploadGroupfile", "uploadgroupfile",
         [] {
             // The 32-character check string goes out unchanged as checkstr. The reply's startpos,
             // 4294967296, is 2^32, and the expected {f1,4294967296} shows the offset kept whole
             // past 32 bits.
             return show(GroupUploadGroupfile("r1", "a.txt", "0123456789ABCDEF0123456789ABCDEF"));
         },
         R"({"checkstr":"0123456789ABCDEF0123456789ABCDEF","datumid":"r1","filename":"a.txt"})"
         "\n",
         R"({"resid":"f1","startpos":4294967296})", "{f1,4294967296}", "", N, N, N},
        {"Delgroupresource", "delgroupresource", [] { return show(Delgroupresource(kDatumIds)); },
         R"({"datumids":["r1","r2"]})"
         "\n",
         "", T, "", T, F, F},
        {"Deldepartresource", "deldepartresource",
         [] { return show(Deldepartresource(kDatumIds)); },
         R"({"datumids":["r1","r2"]})"
         "\n",
         "", T, "", T, F, F},
        {"Authcompanydatum", "authcompanydatum",
         [] { return show(Authcompanydatum("d1", "r1", &kDeptRights)); },
         R"({"datumid":"r1","departid":"d1","ids":[{"id":"c1","level":0,"subdepartid":"d1"},{"level":999,"subdepartid":"d2"}]})"
         "\n",
         "", T, "", T, F, F},
        {"AuthGroupDatum", "authgroupdatum",
         [] { return show(AuthGroupDatum("g1", "r1", &kGroupRights)); },
         R"({"datumid":"r1","groupid":"g1","ids":[{"id":"m1","level":0,"subgroupid":"g1"},{"level":999,"subgroupid":"g2"}]})"
         "\n",
         "", T, "", T, F, F},
        {"Unauthcompanydatum", "unauthcompanydatum",
         [] { return show(Unauthcompanydatum("d1", "r1", &kDeptRights)); },
         R"({"datumid":"r1","departid":"d1","ids":[{"id":"c1","subdepartid":"d1"},{"id":"","subdepartid":"d2"}]})"
         "\n",
         "", T, "", T, F, F},
        {"Unauthgroupdatum", "unauthgroupdatum",
         [] { return show(Unauthgroupdatum("g1", "r1", &kGroupRights)); },
         R"({"datumid":"r1","groupid":"g1","ids":[{"id":"m1","subgroupid":"g1"},{"subgroupid":"g2"}]})"
         "\n",
         "", T, "", T, F, F},
        {"EnumDepartDatumRight", "enumdepartdatumright",
         [] { return show(EnumDepartDatumRight("r1", "d1", 2, 30)); },
         R"({"countperpage":30,"datumid":"r1","departid":"d1","pageno":2})"
         "\n",
         R"({"ids":[{"id":"c1","subdepartid":"d1","101":"张三","102":"某公司","subdepartname":"研发部","level":0},{"subdepartid":"d2","subdepartname":"市场部","level":999}]})",
         "[{c1,d1,0,张三,某公司,研发部} {,d2,999,,,市场部}]", R"({"ids":[]})", N, N, N},
        {"Enumgroupdatumright", "enumgroupdatumright",
         [] { return show(Enumgroupdatumright("r1", "g1", 2, 30)); },
         R"({"countperpage":30,"datumid":"r1","groupid":"g1","pageno":2})"
         "\n",
         R"({"ids":[{"id":"m1","subgroupid":"g1","101":"张三","102":"某公司","level":0},{"subgroupid":"g2","subgroupname":"子群","level":999}]})",
         "[{m1,g1,0,张三,某公司,} {,g2,999,,,子群}]", R"({"ids":[]})", N, N, N},
        {"EnumDepartDatumView", "enumdepartdatumview",
         [] { return show(EnumDepartDatumView("r1", "d1", 259, 2, 30)); },
         R"({"countperpage":30,"datumid":"r1","departid":"d1","flag":259,"pageno":2})"
         "\n",
         R"({"members":[{"id":"c1","departid":"d1","101":"张三","102":"某公司","status":1,"type":0},{"id":"c2"}]})",
         "[{c1,d1,张三,某公司,1,0} {c2,,,,0,0}]", R"({"members":[]})", N, N, N},
        {"EnumGroupDatumView", "enumgroupdatumview",
         [] { return show(EnumGroupDatumView("r1", "g1", 259, 2, 30)); },
         R"({"countperpage":30,"datumid":"r1","flag":259,"groupid":"g1","pageno":2})"
         "\n",
         R"({"members":[{"id":"m1","groupid":"g1","101":"张三","102":"某公司","status":2,"type":1}]})",
         "[{m1,g1,张三,某公司,2,1}]", R"({"members":[]})", N, N, N},
        {"ListExhibitinfo", "listexhibitinfo", [] { return show(ListExhibitinfo()); }, "",
         R"({"list":[)" + std::string(kExhibition) + R"("class":"工业","fsclass":"错"}]})",
         "[{" + exhibitionFields + "}]", R"({"list":[]})", N, N, N, "", Service::Exhibition},
        {"GetExhibitinfo", "getexhibitinfo", [] { return show(GetExhibitinfo("e1")); },
         R"({"exhibitid":"e1"})"
         "\n",
         std::string(kExhibition) + R"("class":"错","fsclass":"工业"})",
         "{" + exhibitionFields + "}", "", N, N, N, "", Service::Exhibition},
        {"AddExhibit", "addexhibitinfo",
         [] {
             // The class argument 工业 goes out under "fsclass", and the empty logo is still sent as
             // "logo":"" rather than left out.
             return show(AddExhibit("展会", 1700000000000LL, 1700086400000LL, "广东", "广州",
                                    "路1号", "A馆", "概况", "主办", "协办", "工业", "http://x",
                                    ""));
         },
         R"({"address":"路1号","city":"广州","coorganizer":"协办","enddate":1700086400000,"fsclass":"工业","gallery":"A馆","logo":"","name":"展会","organizer":"主办","shenfen":"广东","startdate":1700000000000,"url":"http://x","zhgk":"概况"})"
         "\n",
         "", T, "", T, F, F, "", Service::Exhibition},
        {"UpdateExhibit", "modifyexhibitinfo",
         [] {
             // The body is AddExhibit's plus exhibitid, here with a non-empty logo passed through
             // as given.
             return show(UpdateExhibit("e1", "展会", 1700000000000LL, 1700086400000LL, "广东",
                                       "广州", "路1号", "A馆", "概况", "主办", "协办", "工业",
                                       "http://x", "TE9HTw=="));
         },
         R"({"address":"路1号","city":"广州","coorganizer":"协办","enddate":1700086400000,"exhibitid":"e1","fsclass":"工业","gallery":"A馆","logo":"TE9HTw==","name":"展会","organizer":"主办","shenfen":"广东","startdate":1700000000000,"url":"http://x","zhgk":"概况"})"
         "\n",
         "", T, "", T, F, F, "", Service::Exhibition},
        {"ExhbDeleteExhb", "deleteexhibitinfo", [] { return show(ExhbDeleteExhb("e1")); },
         R"({"exhibitid":"e1"})"
         "\n",
         "", T, "", T, F, F, "", Service::Exhibition},
        {"SearchExhibitinfo", "searchexhibitinfo",
         [] {
             // Unlike GroupEnumResource, an empty list with tcount 0 leaves total at -1 here, as
             // the last two columns do. The page size of 50 goes out as pagesize, not
             // countperpage.
             int total = -1;
             auto list = SearchExhibitinfo(total, 1700000000000LL, 1800000000000LL, "展", "广东",
                                           "广州", 1, 50);
             return withTotal(show(list), total);
         },
         R"({"city":"广州","enddate":1800000000000,"name":"展","pageno":1,"pagesize":50,"shenfen":"广东","startdate":1700000000000})"
         "\n",
         R"({"list":[{"exhibitid":"e1","name":"展会","city":"广州"}],"tcount":120})",
         "[{e1,展会,0,0,,,,,,,,,,,1,20}] total=120", R"({"list":[],"tcount":0})", "null total=-1",
         "null total=-1", "null total=-1", "", Service::Exhibition},
        {"AddzhanhuiGroup", "addzhanhuigroup", [] { return show(AddzhanhuiGroup("e1", "g1", 12)); },
         R"({"exhibitid":"e1","groupid":"g1","grouptype":12})"
         "\n",
         "", T, "", T, F, F, "", Service::Exhibition},
        {"ExhbDeleteGroup", "deletezhanhuigroup", [] { return show(ExhbDeleteGroup("e1", "g1")); },
         R"({"exhibitid":"e1","groupid":"g1"})"
         "\n",
         "", T, "", T, F, F, "", Service::Exhibition},
        {"GetExhbListGroup", "listzhanhuigroup", [] { return show(GetExhbListGroup("e1")); },
         R"({"exhibitid":"e1","pageno":1,"pagesize":10000})"
         "\n",
         R"({"list":[{"groupid":"g1","groupname":"观众群","groupremark":"r","grouplogo":"L","groupno":"1001","createname":"张三","grouptype":19,"memlevel":10,"memtype":3,"addmode":4,"cansearch":5,"memvisual":6,"inviteauth":7,"autoex":8,"contact":9,"contactcount":20,"config":21,"ismember":22,"memcount":23,"status":24,"cardalias":"x","mycardid":"y"}]})",
         "[{g1,观众群,r,L,1001,张三,19,10,3,4,5,6,7,8,9,20,21,22,23,24,,}]", R"({"list":[]})", N, N,
         N, "", Service::Exhibition},
    };
    // Every key these wrappers read, with a kind it does not expect, directly and in each list.
    const std::string odd =
        R"({"groupid":[1],"groupname":{},"memlevel":"x","adddate":"late","101":[],"datumid":5,)"
        R"("title":true,"uploaddate":{},"attachfiles":[7,{"resid":[],"filename":{}}],"resid":[],)"
        R"("startpos":"0","level":1e40,"status":null,"startdate":"2020","class":7,"fsclass":[],)"
        R"("carddata":9,"cardtype":"3","cardid":false,"reqtime":[],"subdepartid":{},"subgroupid":2})";
    // Each list key the wrappers read gets odd as its one element. substr(1) drops odd's opening
    // brace, so the same object then goes on with odd's own keys:
    // {"groups":[{...}],...,"list":[{...}],"groupid":[1],...}.
    const std::string oddItem = R"({"groups":[)" + odd + R"(],"contacts":[)" + odd +
                                R"(],"members":[)" + odd + R"(],"applies":[)" + odd +
                                R"(],"datums":[)" + odd + R"(],"ids":[)" + odd + R"(],"list":[)" +
                                odd + "]," + odd.substr(1);
    // Every row gets the same body, so one reply hits whichever keys and list a given wrapper
    // reads.
    for (Row &row : rows)
        row.oddItem = oddItem;
    return rows;
}

// Each case is named after its wrapper. gtest needs those names unique and made only of letters,
// digits and underscores, so a new row needs a distinct wrapper name of that form.
INSTANTIATE_TEST_SUITE_P(GroupAndExhibitionWrappers, Conformance, ::testing::ValuesIn(rows()),
                         [](const auto &row) { return std::string(row.param.wrapper); });

} // namespace
} // namespace quillet::test
