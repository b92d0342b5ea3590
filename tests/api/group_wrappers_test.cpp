// The group, resource and exhibition wrappers whose behaviour is more than their keys: the key
// choices of group creation and change, the per-id verdicts of adding members and invitations,
// joining, the group-card wrappers, the attachment list, the rights elements, the totals.
#include "api_test_support.h"
#include "group_test_support.h"

#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

// Only the newest request counts, so in the loops below each case is judged by what its own call
// sent; when nothing went out, the marker text makes the failed comparison readable instead of
// indexing an empty vector.
std::string bodyOf(const std::vector<standin::Request> &sent)
{
    return sent.empty() ? std::string("<nothing sent>") : sent.back().body;
}

// Adds to ApiTest a way to drive a method object with a record built in the test, without the
// wrapper function that would fill it.
class GroupWrappers : public ApiTest
{
  protected:
    // Runs a method object with a record of the caller's, as a hand-made call would.
    template <class M> std::string sendWith(typename M::ParamType param)
    {
        M method;
        // Param points at the by-value argument, which lives until this function returns, so it
        // outlasts RunMethod.
        method.Param = &param;
        RunMethod(method);
        // Requests are looked up under the method's own name; the tests using this queue no reply,
        // since only the body sent is checked.
        return bodyOf(requestsOf(method.MethodName.toStdString()));
    }
};

TEST_F(GroupWrappers, CreateGroupNamesItsParentOnlyWhenItHasOne)
{
    reply("creategroup", framed("creategroup", 0, R"({"groupid":"g9"})"));
    // The last argument is the parent id; left empty, it leaves parentid out, and no cardid is
    // sent either.
    ASSERT_TRUE(CreateGroup("群", "", 0, 0, 0, "", 0, 0, 0, 0, ""));
    const std::string body = bodyOf(requestsOf("creategroup"));
    EXPECT_EQ(body.find("parentid"), std::string::npos);
    EXPECT_EQ(body.find("cardid"), std::string::npos);
}

TEST_F(GroupWrappers, TheTopLevelOfManagedGroupsStillNamesAnEmptyParent)
{
    reply("enumadmingroup", framed("enumadmingroup", 0, R"({"groups":[]})"));
    // An empty groups array makes the listing report failure, yet the request still names the
    // empty parent; expected bodies here are compact JSON with keys in alphabetical order and a
    // trailing newline.
    EXPECT_FALSE(EnumAdminGroup("", 0, 0));
    EXPECT_EQ(bodyOf(requestsOf("enumadmingroup")), R"({"countperpage":0,"pageno":0,"parentid":""})"
                                                    "\n");
}

TEST_F(GroupWrappers, ACreationOfKindOneNamesTheCardInsteadOfTheParent)
{
    // Both a card and a parent are given; with kind 1 only the card goes out.
    const std::string body = sendWith<TCreateGroupMethod>(
        {.groupname = "群", .cardid = "c1", .parentid = "p1", .kind = 1});
    EXPECT_NE(body.find(R"("cardid":"c1")"), std::string::npos);
    EXPECT_EQ(body.find("parentid"), std::string::npos);
}

TEST_F(GroupWrappers, ModifyGroupSendsTheNamedSettingsOnly)
{
    const QStringList none;
    const QStringList two{"groupremark", "autoex", "nosuchkey"};
    const QStringList type{"grouptype", "memtype"};
    const QStringList cased{"GroupRemark", "AUTOEX", "GroupType"};
    const struct {
        const QStringList *keys;
        std::string body;
    } cases[] = {
        {&none, R"({"groupid":"g1"})"
                "\n"},
        {&two, R"({"autoex":6,"groupid":"g1","groupremark":"注"})"
               "\n"},
        // Names are matched without regard to case.
        {&cased, R"({"autoex":6,"groupid":"g1","groupremark":"注"})"
                 "\n"},
        // The group type is never sent: this function is not given one.
        {&type, R"({"groupid":"g1","memtype":1})"
                "\n"},
        // Without a list every setting given is sent, never the group type it was not given.
        {nullptr,
         R"({"addmode":2,"autoex":6,"cansearch":3,"groupid":"g1","grouplogo":"L","groupname":"名","groupremark":"注","inviteauth":5,"memtype":1,"memvisual":4})"
         "\n"},
    };
    // Each case queues a fresh reply before its call, and bodyOf reads the request of this round.
    for (const auto &c : cases) {
        reply("modifygroup", framed("modifygroup", 0));
        // The six numbers map, as the full body shows, to memtype 1, addmode 2, cansearch 3,
        // memvisual 4, inviteauth 5 and autoex 6.
        EXPECT_TRUE(ModifyGroup("g1", "名", "注", "L", 1, 2, 3, 4, 5, 6, c.keys));
        EXPECT_EQ(bodyOf(requestsOf("modifygroup")), c.body);
    }
}

TEST_F(GroupWrappers, TheChangeMethodWithoutAListSendsEverySettingOfItsRecord)
{
    // Unlike ModifyGroup, the method record does carry a group type, and with no key list it goes
    // out as 3 beside the zero and empty defaults of every field left unset.
    const std::string body = sendWith<TModifyGroupMethod>({.groupid = "g1", .grouptype = 3});
    EXPECT_EQ(
        body,
        R"({"addmode":0,"autoex":0,"cansearch":0,"groupid":"g1","grouplogo":"","groupname":"","groupremark":"","grouptype":3,"inviteauth":0,"memtype":0,"memvisual":0})"
        "\n");
}

// {"returns":[{id:{"returnCode":code}}, ...]}: one result entry per id.
std::string perId(const std::vector<std::pair<std::string, int>> &codes)
{
    // All ids share one object inside the returns array: {{"a",0},{"b",-5}} gives
    // {"returns":[{"a":{"returnCode":0},"b":{"returnCode":-5}}]}, with no framing around it.
    std::string inner;
    for (const auto &[id, code] : codes)
        inner += (inner.empty() ? "" : ",") + ("\"" + id + "\":{\"returnCode\":") +
                 std::to_string(code) + "}";
    return "{\"returns\":[{" + inner + "}]}";
}

TEST_F(GroupWrappers, InvitationsAreJudgedIdByIdAndEveryIdIsLookedAt)
{
    // From the cases, 0, 203, -2318 and -2319 are accepted; any other code, or an id without an
    // entry (-911), is a refusal, and the code left behind is that of the last refusal, so a later
    // acceptance never clears it; with no refusal the code is 0.
    const struct {
        std::vector<std::pair<std::string, int>> reply;
        bool ok;
        int code;
    } cases[] = {
        {{{"a", 0}, {"b", -901}, {"c", 0}}, false, -901},
        {{{"a", 0}, {"c", 0}}, false, -911}, // b has no entry
        {{{"a", -2319}, {"b", -901}, {"c", 0}}, false, -901},
        {{{"a", -901}, {"b", -5}, {"c", 0}}, false, -5}, // the last refusal stays
        {{{"a", 203}, {"b", 203}, {"c", 203}}, true, 0},
        {{{"a", -2318}, {"b", 0}, {"c", -2319}}, true, 0},
        {{{"A", 0}, {"b", 0}, {"c", 0}}, false, -911}, // names are compared with case
    };
    for (const auto &c : cases) {
        reply("invitejoingroup", perId(c.reply));
        // A code the call must overwrite, so each case proves LastResultCode was set by this call.
        LastResultCode = -903;
        EXPECT_EQ(InviteJoinGroup({"a", "b", "c"}, "g1", ""), c.ok);
        EXPECT_EQ(LastResultCode, c.code);
    }
}

TEST_F(GroupWrappers, AddingMembersStopsAtTheFirstRefusal)
{
    const std::vector<tagAddGroupMemberIdsParam> members{{.generalid = "m1", .type = 0},
                                                         {.generalid = "m2", .type = 0},
                                                         {.generalid = "m3", .type = 1},
                                                         {.generalid = "m4", .type = 10}};
    // m2's -2318 is accepted and the walk goes on; m3's -2322 ends it, so m4's -1 never replaces
    // the code.
    reply("addgroupmember", perId({{"m1", 0}, {"m2", -2318}, {"m3", -2322}, {"m4", -1}}));
    EXPECT_FALSE(AddGroupMember("", "g1", members));
    EXPECT_EQ(LastResultCode, -2322) << "the fourth member's entry is not looked at";

    reply("addgroupmember", perId({{"m1", 0}, {"m2", -2318}, {"m3", 0}}));
    EXPECT_FALSE(AddGroupMember("", "g1", members));
    // m3 passes this time, and m4 has no entry, which fails with -911.
    EXPECT_EQ(LastResultCode, -911);

    reply("addgroupmember", perId({{"m1", 0}, {"m2", -2318}, {"m3", 0}, {"m4", 0}}));
    EXPECT_TRUE(AddGroupMember("", "g1", members));
    // With every entry accepted the code is reset to 0, even though m2 answered -2318.
    EXPECT_EQ(LastResultCode, 0);
}

TEST_F(GroupWrappers, AddingNoMemberSendsAnEmptyListAndSucceeds)
{
    reply("addgroupmember", framed("addgroupmember", 0));
    LastResultCode = 17;
    // No ids means no entry is judged: the call succeeds on the framed reply and leaves the preset
    // 17 in place.
    EXPECT_TRUE(AddGroupMember("", "g1", {}));
    EXPECT_EQ(LastResultCode, 17) << "no member, no verdict";
    EXPECT_EQ(bodyOf(requestsOf("addgroupmember")), R"({"companyid":"","groupid":"g1","ids":[]})"
                                                    "\n");
}

TEST_F(GroupWrappers, JoiningReturnsTheCodeItself)
{
    reply("jointogroup", framed("jointogroup", 202));
    const QStringList contacts{"c1", "c2"};
    // The join returns the server's code as is, here 202, rather than a verdict, and stores the
    // same code.
    EXPECT_EQ(JointoGroup("g1", "", &contacts), 202);
    EXPECT_EQ(LastResultCode, 202);
    EXPECT_EQ(bodyOf(requestsOf("jointogroup")),
              R"({"contactids":["c1","c2"],"groupid":"g1","remark":""})"
              "\n");

    makeUnreachable();
    // With no server, the returned and the stored code are both kNoReplyCode; a null contact list
    // is accepted.
    EXPECT_EQ(JointoGroup("g1", "", nullptr), kNoReplyCode);
    EXPECT_EQ(LastResultCode, kNoReplyCode);
}

TEST_F(GroupWrappers, MovingWithoutAListSendsAnEmptyOne)
{
    reply("movegroupmember", framed("movegroupmember", 0));
    // A null id list is sent as an empty array, not left out.
    EXPECT_TRUE(MoveGroupMember("g1", "g2", nullptr));
    EXPECT_EQ(bodyOf(requestsOf("movegroupmember")),
              R"({"destgroupid":"g2","ids":[],"srcgroupid":"g1"})"
              "\n");
}

TEST_F(GroupWrappers, ARefusedDistributionOfGroupCardsIsAFailureWithItsCode)
{
    reply("assigncards_group", framed("assigncards_group", -3));
    EXPECT_FALSE(Assigncards_group("g1"));
    EXPECT_EQ(LastResultCode, -3);
}

TEST_F(GroupWrappers, GroupCardTextsAndTheirType)
{
    reply("downcard", framed("downcard", 0, R"({"cardtype":2})"));
    int type = -1;
    EXPECT_EQ(DownCardGroup(type, "c1", "g1"), "") << "a reply without card data";
    EXPECT_EQ(type, 2);

    reply("downcard", framed("downcard", -7, R"({"carddata":"<C/>","cardtype":2})"));
    // A refusal (-7) discards the card text that came with it and resets the type to 0, so the out
    // value never keeps the previous call's 2.
    EXPECT_EQ(DownCardGroup(type, "c1", "g1"), "");
    EXPECT_EQ(type, 0);

    reply("uploadcard_group", framed("uploadcard_group", -2, R"({"cardid":"c7"})"));
    // A refused upload returns no id even though the reply holds one, and keeps the refusal's
    // code.
    EXPECT_EQ(UploadCardGrp("<C/>", "g1"), "");
    EXPECT_EQ(LastResultCode, -2);
}

TEST_F(GroupWrappers, ResourcesOfADepartmentNameTheDepartmentOnly)
{
    int total = 0;
    reply("enumresource", framed("enumresource", 0, R"({"datums":[]})"));
    // The id goes out as departid alone, with no groupid key; here the last argument is 0, where
    // the group listings pass 1.
    GroupEnumResource(total, "d1", 11, 1, 20, "周报", 1, 0);
    EXPECT_EQ(
        bodyOf(requestsOf("enumresource")),
        R"({"countperpage":20,"departid":"d1","like":"周报","manager":0,"pageno":1,"restype":11})"
        "\n");
}

TEST_F(GroupWrappers, TheResourceTotalComesWithoutItems)
{
    int total = -1;
    reply("enumresource", framed("enumresource", 0, R"({"datums":[],"tcount":25})"));
    // The empty datums array makes the call report no list, yet tcount is still copied into total.
    EXPECT_FALSE(GroupEnumResource(total, "g1", 1, 2, 20, "", 0, 1));
    EXPECT_EQ(total, 25);
}

TEST_F(GroupWrappers, ResourceTextsAreReadOnlyFromStrings)
{
    reply("addresource", framed("addresource", 0, R"({"datumid":12345})"));
    // A numeric datumid is not taken as text, so no id comes back although the server accepted.
    EXPECT_EQ(GroupAddResource("g1", "t", "", kResourceNotice, 0), "");
    EXPECT_EQ(LastResultCode, 0) << "the caller tells this failure by the empty id";

    int total = 0;
    reply(
        "enumresource",
        framed("enumresource", 0,
               R"({"datums":[{"datumid":7,"title":["x"],"sendname":null,"uploaddate":"soon"}]})"));
    auto list = GroupEnumResource(total, "g1", 1, 1, 20, "", 0, 1);
    // The one item is kept, but none of its values comes through: every shown field is empty or 0.
    EXPECT_EQ(show(list), "[{,,0,}]");

    reply("uploadgroupfile", framed("uploadgroupfile", 0, R"({"resid":"f1"})"));
    EXPECT_EQ(show(GroupUploadGroupfile("r1", "a.txt", "X")), "{f1,0}");
}

TEST_F(GroupWrappers, TheAttachmentList)
{
    // An attachfiles array, even an empty one, shows as a list; a missing, null or object value
    // shows as none, so no list stays distinct from an empty list. Elements missing resid or
    // filename keep their place with that part empty.
    const struct {
        const char *value;
        const char *shown;
    } cases[] = {
        {R"({"title":"t","attachfiles":[]})", "{,t,,0,,[]}"},
        {R"({"title":"t"})", "{,t,,0,,none}"},
        {R"({"title":"t","attachfiles":null})", "{,t,,0,,none}"},
        {R"({"title":"t","attachfiles":{"resid":"f1"}})", "{,t,,0,,none}"},
        {R"({"attachfiles":[{"resid":"f1"},{"filename":"b.txt"},{"resid":"f3","filename":"c"}]})",
         "{,,,0,,[f1: :b.txt f3:c]}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        reply("getresourceinfo", framed("getresourceinfo", 0, c.value));
        EXPECT_EQ(show(GroupGetResourceInfo("r1", 3)), c.shown);
    }
}

TEST_F(GroupWrappers, DeletingNoResourceSendsAnEmptyList)
{
    reply("delgroupresource", framed("delgroupresource", 0));
    // An empty id list still sends a request, with datumids as an empty array.
    EXPECT_TRUE(Delgroupresource({}));
    EXPECT_EQ(bodyOf(requestsOf("delgroupresource")), R"({"datumids":[]})"
                                                      "\n");
}

TEST_F(GroupWrappers, RightsElements)
{
    // The empty id is dropped from the group calls' elements but sent as "id":"" by the company
    // call; subid goes out as subgroupid or subdepartid, and level only when granting rights,
    // never when revoking.
    const TAuthDatumIds wholeGroup{{.id = "", .subid = "g2", .level = 999}};
    const TAuthDatumIds card{{.id = "c1", .subid = "d1", .level = 0}};
    const struct {
        const char *method;
        std::function<bool()> call;
        const char *body;
    } cases[] = {
        {"authgroupdatum", [&] { return AuthGroupDatum("g1", "r1", nullptr); },
         R"({"datumid":"r1","groupid":"g1","ids":[]})"},
        {"authgroupdatum", [&] { return AuthGroupDatum("g1", "r1", &wholeGroup); },
         R"({"datumid":"r1","groupid":"g1","ids":[{"level":999,"subgroupid":"g2"}]})"},
        {"unauthgroupdatum", [&] { return Unauthgroupdatum("g1", "r1", &wholeGroup); },
         R"({"datumid":"r1","groupid":"g1","ids":[{"subgroupid":"g2"}]})"},
        {"unauthcompanydatum", [&] { return Unauthcompanydatum("d1", "r1", &wholeGroup); },
         R"({"datumid":"r1","departid":"d1","ids":[{"id":"","subdepartid":"g2"}]})"},
        {"authcompanydatum", [&] { return Authcompanydatum("d1", "r1", &card); },
         R"({"datumid":"r1","departid":"d1","ids":[{"id":"c1","level":0,"subdepartid":"d1"}]})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // Every call gets the refusal -4, so each case checks that the verdict, the stored code
        // and the body all come from this one exchange.
        reply(c.method, framed(c.method, -4));
        EXPECT_FALSE(c.call()) << "the server's verdict stands";
        EXPECT_EQ(LastResultCode, -4);
        EXPECT_EQ(bodyOf(requestsOf(c.method)), std::string(c.body) + "\n");
    }
}

} // namespace
} // namespace quillet::test
