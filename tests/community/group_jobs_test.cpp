// The group job thread against the seeded organisation: per job code the requests it sends and
// what it writes into the record and Success.
#include "community/uThreadGroup.h"
#include "group_test_support.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace quillet::test;

namespace
{

// One row of the parameterised table. `name` becomes the test's suffix through the instantiation
// lambda, and `fill` prepares the param before the run. `methods` is the whole ordered list that
// `methodsSent()` must equal, so an extra or missing request fails the case. `firstBody` is
// compared as compact JSON with the first body of `methods.front()`, and only when both it and
// `methods` are non-empty. `check` sees the param after the run together with the value `runJob`
// returned.
struct JobCase {
    const char *name;
    int command;
    std::function<void(tagQucardParam &)> fill;
    std::vector<std::string> methods; // in order
    std::string firstBody;            // of the first method, "" for not checked
    std::function<void(const tagQucardParam &, int success)> check;
};

// The pointer form of `std::any_cast` yields nullptr when `Output` is empty or holds another type,
// so checks can `ASSERT_TRUE` the result instead of catching `bad_any_cast`.
template <class T> const T *output(const tagQucardParam &p)
{
    return std::any_cast<T>(&p.Output);
}

// Adds value parameterisation to the seeded `CardMgmtTest` fixture and has no members of its own.
class GroupJobsTest : public CardMgmtTest, public ::testing::WithParamInterface<JobCase>
{
};

// Each case runs one job over a fresh `tagQucardParam`. It then checks the requests in order, the
// first body when given, and finally the case's own check.
TEST_P(GroupJobsTest, SendsItsRequestsAndWritesTheRecord)
{
    const JobCase &c = GetParam();
    // The job only holds a pointer to this local, so it has to stay alive until `runJob` returns.
    tagQucardParam param;
    if (c.fill)
        c.fill(param);
    auto *job = new TThreadGroup(true);
    job->Command = c.command;
    job->Param = &param;
    const int success = runJob(job);
    EXPECT_EQ(methodsSent(), c.methods);
    // An empty `firstBody` opts out of the body check, and an empty `methods` has no first method
    // to read.
    if (!c.firstBody.empty() && !c.methods.empty()) {
        const auto bodies = bodiesOf(c.methods.front());
        ASSERT_FALSE(bodies.empty());
        EXPECT_EQ(compactJson(bodies.front()), c.firstBody);
    }
    if (c.check)
        c.check(param, success);
}

using Ids = QStringList;

// The rows use three input conventions. A lone group id goes in `Text`, two ids go in `Input` as a
// list whose order is fixed per command, and a structured request goes in `Input` as its record
// type.
const JobCase kJobs[] = {
    {"ListGroupsWithRequests",
     gcListGroups,
     [](tagQucardParam &p) { p.Flag = 1; },
     {"enumadmingroup", "enumgroup", "enumapplygroup"},
     R"({"countperpage":0,"pageno":0,"parentid":""})",
     [](const tagQucardParam &p, int) {
         // With `Flag` 1 the job sends `enumapplygroup` as its third request and fills all three
         // lists of the load.
         const auto *load = output<tagGroupListLoad>(p);
         ASSERT_TRUE(load);
         ASSERT_TRUE(load->Managed && load->Joined && load->Applies);
         EXPECT_EQ(load->Managed->at(0).groupid, "g-partners");
         EXPECT_EQ(load->Joined->size(), 2u);
         EXPECT_EQ(load->Applies->at(0).authid, "a-1");
     }},
    {"ListGroupsWithoutRequests",
     gcListGroups,
     [](tagQucardParam &p) { p.Flag = 0; },
     {"enumadmingroup", "enumgroup"},
     "",
     [](const tagQucardParam &p, int) {
         // With `Flag` 0 the join-request call is left out, and `Applies` stays null rather than
         // empty.
         const auto *load = output<tagGroupListLoad>(p);
         ASSERT_TRUE(load);
         EXPECT_FALSE(load->Applies);
     }},
    {"ListMembers",
     gcListMembers,
     [](tagQucardParam &p) { p.Text = "g-partners"; },
     {"enumgroupmember"},
     R"({"countperpage":0,"groupid":"g-partners","pageno":0})",
     [](const tagQucardParam &p, int) {
         // The seed gives this group two members.
         const auto *list = output<TRecordList<tagEnumGroupMemberParam>>(p);
         ASSERT_TRUE(list);
         EXPECT_EQ(list->size(), 2u);
     }},
    {"ListSubGroupsOfNone",
     gcListAdminGroups,
     [](tagQucardParam &p) { p.Text = "g-partners"; },
     {"enumadmingroup"},
     R"({"countperpage":0,"pageno":0,"parentid":"g-partners"})",
     [](const tagQucardParam &p, int) { EXPECT_FALSE(p.Output.has_value()); }},
    {"GroupInfo",
     gcGetGroupInfo,
     [](tagQucardParam &p) { p.Text = "g-partners"; },
     {"getgroupinfo"},
     R"({"flag":1,"groupid":"g-partners"})",
     [](const tagQucardParam &p, int) {
         // The `getgroupinfo` body carries `flag` 1, as the `GroupInfo` row's `firstBody` shows.
         ASSERT_TRUE(output<tagEnumGroupParam>(p));
         EXPECT_EQ(output<tagEnumGroupParam>(p)->groupno, "10001");
     }},
    {"Invite",
     gcInvite,
     [](tagQucardParam &p) {
         p.Text = "g-partners";
         // `Text` gives the group and `Input` the card ids, which go into `ids` with an empty
         // remark.
         p.Input = Ids{"c-zhang"};
     },
     {"invitejoingroup"},
     R"({"groupid":"g-partners","ids":["c-zhang"],"remark":""})",
     [](const tagQucardParam &, int success) { EXPECT_EQ(success, 1); }},
    {"ExitRefused",
     gcExitGroup,
     [](tagQucardParam &p) { p.Text = "g-partners"; },
     {"exitgroup"},
     R"({"groupid":"g-partners"})",
     [](const tagQucardParam &, int success) { EXPECT_EQ(success, 0); }},
    {"RemoveMember",
     gcRemoveMember,
     [](tagQucardParam &p) {
         // The group comes first and the member second; `DownloadCard` below uses the opposite
         // order.
         p.Input = Ids{"g-partners", "c-wang"};
     },
     {"outgroup"},
     R"({"generalid":"c-wang","groupid":"g-partners"})",
     [](const tagQucardParam &, int success) { EXPECT_EQ(success, 1); }},
    {"ListContacts",
     gcListContacts,
     [](tagQucardParam &p) {
         // The group comes first and the company second, matching `groupid` and `companyid` in the
         // body.
         p.Input = Ids{"g-partners", "org-demo"};
     },
     {"enumgroupcontact"},
     R"({"companyid":"org-demo","groupid":"g-partners"})",
     [](const tagQucardParam &p, int) {
         ASSERT_TRUE(output<TRecordList<tagEnumGroupContactParam>>(p));
     }},
    {"CompanyInfo",
     gcGetCompanyBaseInfo,
     [](tagQucardParam &p) { p.Text = "org-jia"; },
     {"getcompanybaseinfo"},
     R"({"companyid":"org-jia"})",
     [](const tagQucardParam &p, int) {
         ASSERT_TRUE(output<tagGetCompanyBaseinfoParam>(p));
         EXPECT_EQ(output<tagGetCompanyBaseinfoParam>(p)->contactperson, "王五");
     }},
    {"DownloadCard",
     gcDownloadCard,
     [](tagQucardParam &p) {
         p.Input = Ids{"c-wang", "g-partners"};
     },
     {"downcard"},
     "",
     [](const tagQucardParam &p, int) {
         // The downloaded card lands in `Text`, and `Flag` ends at 0.
         EXPECT_TRUE(p.Text.contains("王五"));
         EXPECT_EQ(p.Flag, 0);
     }},
    {"DownloadCardFails",
     gcDownloadCard,
     [](tagQucardParam &p) {
         // `Flag` and `Text` are preset so the check can prove that a failed download clears them
         // instead of leaving them as they were.
         p.Input = Ids{"nobody", "g-partners"};
         p.Flag = 7;
         p.Text = "stale";
     },
     {"downcard"},
     "",
     [](const tagQucardParam &p, int) {
         EXPECT_TRUE(p.Text.isEmpty());
         EXPECT_EQ(p.Flag, 0);
     }},
    {"AddContactsOnePerId",
     gcAddContacts,
     [](tagQucardParam &p) {
         // The job sends one `addgroupcontact` per id. The first body pairs `c-zhang` with the
         // organisation's own company id, and this seed makes the run return 0.
         p.Text = "g-industry";
         p.Input = Ids{"c-zhang", "c-li"};
     },
     {"addgroupcontact", "addgroupcontact"},
     R"({"cardid":"c-zhang","companyid":"org-demo","groupid":"g-industry"})",
     [](const tagQucardParam &, int success) { EXPECT_EQ(success, 0); }},
    {"AddNoContacts",
     gcAddContacts,
     [](tagQucardParam &p) { p.Text = "g-industry"; },
     {},
     "",
     nullptr},
    {"ListMyContacts",
     gcListMyContacts,
     [](tagQucardParam &p) { p.Text = "g-partners"; },
     {"enumgroupcontact"},
     R"({"companyid":"org-demo","groupid":"g-partners"})",
     nullptr},
    {"Search",
     gcSearchGroups,
     [](tagQucardParam &p) { p.Text = "开放"; },
     {"searchgroup"},
     R"({"like":"开放"})",
     [](const tagQucardParam &p, int) {
         ASSERT_TRUE(output<TRecordList<tagSearchGroupParam>>(p));
         EXPECT_EQ(output<TRecordList<tagSearchGroupParam>>(p)->at(0).groupno, "10003");
     }},
    {"JoinPutsTheCodeIntoSuccess",
     gcJoinGroup,
     [](tagQucardParam &p) {
         // Here `Output` is preset and read as input: its list becomes `contactids`, while `Input`
         // supplies the group and the remark.
         p.Input = Ids{"g-open", "你好"};
         p.Output = Ids{"c-zhang"};
     },
     {"jointogroup"},
     R"({"contactids":["c-zhang"],"groupid":"g-open","remark":"你好"})",
     [](const tagQucardParam &, int success) { EXPECT_EQ(success, 0); }},
    {"JoinRefused",
     gcJoinGroup,
     [](tagQucardParam &p) {
         // This join is expected to return -2318 as the job's result.
         p.Input = Ids{"g-partners", ""};
     },
     {"jointogroup"},
     "",
     [](const tagQucardParam &, int success) { EXPECT_EQ(success, -2318); }},
    {"ListResources",
     gcListResources,
     [](tagQucardParam &p) {
         // The whole record is passed in `Input`; after the run `Flag` is expected to be 1.
         tagGroupEnumResourceParam r;
         r.id = "g-partners";
         r.restype = kResourceNotice;
         r.pageno = 1;
         r.countperpage = 12;
         p.Input = r;
     },
     {"enumresource"},
     "",
     [](const tagQucardParam &p, int) { EXPECT_EQ(p.Flag, 1); }},
    {"ResourceInfo",
     gcGetResourceInfo,
     [](tagQucardParam &p) {
         // The resource id goes in `Text` with `Flag` 2.
         p.Text = "r-welcome";
         p.Flag = 2;
     },
     {"getresourceinfo"},
     "",
     [](const tagQucardParam &p, int) { ASSERT_TRUE(output<tagGroupGetResourceInfoParam>(p)); }},
    {"GroupReaders",
     gcListDatumViews,
     [](tagQucardParam &p) {
         // The same record type serves the department case below; that case adds `Flag` 1 and the
         // method becomes `enumdepartdatumright`.
         tagAuthDatumParam a;
         a.id = "g-partners";
         a.datumid = "r-welcome";
         p.Input = a;
     },
     {"enumgroupdatumview"},
     "",
     nullptr},
    {"DepartmentRights",
     gcListDatumRights,
     [](tagQucardParam &p) {
         tagAuthDatumParam a;
         a.id = "d-rd";
         a.datumid = "r-welcome";
         p.Input = a;
         p.Flag = 1;
     },
     {"enumdepartdatumright"},
     "",
     nullptr},
    {"DeleteResources",
     gcDeleteResources,
     [](tagQucardParam &p) { p.Input = Ids{"r-welcome"}; },
     {"delgroupresource"},
     "",
     [](const tagQucardParam &, int success) { EXPECT_EQ(success, 1); }},
    {"UnknownCodeOnlyCompletes",
     19,
     [](tagQucardParam &p) {
         // `Text` and `Flag` are preset so the check can show that a command value the test calls
         // unknown leaves them alone and writes no output.
         p.Text = "kept";
         p.Flag = 3;
     },
     {},
     "",
     [](const tagQucardParam &p, int success) {
         EXPECT_EQ(success, 0);
         EXPECT_EQ(p.Text, "kept");
         EXPECT_EQ(p.Flag, 3);
         EXPECT_FALSE(p.Output.has_value());
     }},
};

// gtest names each instance after its row, so every `name` must be unique and consist only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, GroupJobsTest, ::testing::ValuesIn(kJobs),
                         [](const auto &tested) { return std::string(tested.param.name); });

} // namespace

// A join that waits for approval reports the service's own code.
TEST_F(CardMgmtTest, JoinWaitingForApprovalReports202)
{
    // Only the third seeded group changes, with its `addmode` set to 2; with that seed the join is
    // expected to return 202.
    reseed([](Json::Value &s) { s["groups"][2]["addmode"] = 2; });
    tagQucardParam param;
    param.Input = QStringList{"g-open", ""};
    auto *job = new TThreadGroup(true);
    job->Command = gcJoinGroup;
    job->Param = &param;
    EXPECT_EQ(runJob(job), 202);
}

namespace
{

// A job whose work throws.
class TThrowingGroupJob : public TThreadGroup
{
  public:
    // Uses the same constructor argument as every other job in these tests.
    TThrowingGroupJob() : TThreadGroup(true) {}

  protected:
    // Replaces the job's work with a throw, so the test covers what happens around the work and
    // not the work itself.
    void Dispatch() override { throw std::runtime_error("broken"); }
};

} // namespace

// A job that throws still completes, as failed: a join never reads as joined (code 0).
TEST_F(CardMgmtTest, AGroupJobThatThrowsCompletesAsFailed)
{
    // `Success` is preset to 1 on each run. A join must therefore have it overwritten with
    // `kJobFailedCode`, while an invite is expected to come back as 0.
    for (const int command : {int(gcJoinGroup), int(gcInvite)}) {
        tagQucardParam param;
        auto *job = new TThrowingGroupJob;
        job->Command = command;
        job->Param = &param;
        job->Success = 1;
        EXPECT_EQ(runJob(job), command == gcJoinGroup ? kJobFailedCode : 0);
    }
}
