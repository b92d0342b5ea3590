// The card and template job threads against the seeded organisation: per job code the requests
// sent (retries included), what the job wrote back and what changed in the local library.
#include "cardmgmt/uThreadGetMyTemps.h"
#include "cardmgmt/uThreadQuCardMain.h"
#include "cardmgmt_test_support.h"
#include "core/uMethodBase.h"
#include "core/udm_com.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace quillet::test;

namespace
{

using Methods = std::vector<std::string>;

// One job: the parameter records a case may use, and the fixture it runs in.
struct Job {
    // The fixture the case runs in; arrange and check reach reseed, addLocalCard, bodiesOf and the
    // organisation's failNext through it.
    CardMgmtTest &t;
    // The default parameter record: param points here unless arrange points it elsewhere, and jobs
    // read Text, Input and Flag from it and write Text and Output back.
    tagQucardParam p{};
    // Card record handed over through p.Input by localCardInput and serverCardInput; upload and
    // distribute jobs write the new server id and status back into it, which the checks compare
    // against localId.
    tagCARDINFO card{};
    // Used either as the whole parameter (update card, update description) or as the list that
    // p.Input points at, into which the company info job writes the profile text.
    QStringList lines{};
    tagLongTimeParam time{};
    tagUploadSignParam sign{};
    // Starts pointing at this object's own p, so a Job copied elsewhere would still point at the
    // first one's p; each case uses the Job built in the test body only.
    void *param = &p;
    // The checks pass it to isLocal to see whether the row left the local library.
    QString localId{}; // a local card a case made
};

// One row of the table; name also becomes the test's name through the INSTANTIATE_TEST_SUITE_P
// generator, so it must be unique and hold only letters, digits or underscores.
struct JobCase {
    const char *name;
    int command;
    // Runs before forgetRequests, so requests caused while arranging are not counted in sent.
    std::function<void(Job &)> arrange;
    // The exact methods the job must send, in order and with repeats, compared to methodsSent
    // after the run.
    Methods sent;
    // Gets the job after the run and the value runJob returned.
    std::function<void(Job &, int success)> check;
};

// Joins "id:sort" pairs with commas; for example two departments with sorts 100 and 200 give
// "d-rd:100,d-sales:200".
template <class R> std::string listed(const std::any &output, QString R::*id)
{
    // The pointer form of any_cast returns null instead of throwing when Output holds another type
    // or nothing, and that case yields "none".
    const auto *list = std::any_cast<TRecordList<R>>(&output);
    if (!list)
        return "none";
    std::string out;
    for (const R &r : *list)
        out += (out.empty() ? "" : ",") + (r.*id).toStdString() + ":" + std::to_string(r.sort);
    return out;
}

std::string departments(const std::any &output)
{
    return listed(output, &tagDEPARTMENT::departid);
}

std::string cards(const std::any &output)
{
    return listed(output, &tagCARDINFO::cardid);
}

// n copies of one method name; times(4, "checkcard_g") stands for four check requests in a row.
Methods times(int n, const std::string &method)
{
    return Methods(static_cast<size_t>(n), method);
}

// a is taken by value, so the left operand is copied and extended; Methods{"updatecard_g"} +
// times(4, "checkcard_g") gives five entries.
Methods operator+(Methods a, const Methods &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A local card of the given status whose record the job receives, as the page hands it over.
void localCardInput(Job &j, int status, const QString &dept = QStringLiteral("d-rd"))
{
    // Writes a real row into the local library and keeps the id it was given, so the job can find
    // the card there.
    j.localId = j.t.addLocalCard(QStringLiteral("赵敏"), status, dept);
    j.card.cardid = j.localId;
    j.card.status = status;
    // The record, not the id, is what the job receives as Input; p.Text carries the department.
    j.p.Input = &j.card;
    j.p.Text = dept;
}

// Unlike localCardInput, no library row is made and p.Text is left untouched, so the id is one
// only the organisation knows.
void serverCardInput(Job &j, const QString &id)
{
    j.card.cardid = id;
    j.card.status = 30;
    j.p.Input = &j.card;
}

bool isLocal(const QString &id)
{
    // A card counts as local while the library returns data for its id; a deleted row or a server
    // id gives an empty text.
    return !GetLocalCardData(id).isEmpty();
}

const JobCase kJobCases[] = {
    {"ListDepartmentsInServerOrder",
     qcListDepartments,
     [](Job &j) { j.p.Text = QStringLiteral("org-demo"); },
     {"enumchargedepart_c"},
     [](Job &j, int) { EXPECT_EQ(departments(j.p.Output), "d-rd:100,d-sales:200"); }},
    {"DepartmentsStartingAtZeroAreRenumberedAndFetchedAgain",
     qcListDepartments,
     [](Job &j) {
         // Changed before the job runs; a first department sorted 0 makes the job renumber and
         // list again, which the three requests in sent show.
         j.t.reseed([](Json::Value &doc) {
             // The id holding "=" must come back unchanged in both the sort request and the
             // output.
             doc["departments"][0]["departid"] = "d=rd"; // an id holding "=" stays whole
             doc["departments"][0]["sort"] = 0;
         });
         j.p.Text = QStringLiteral("org-demo");
     },
     {"enumchargedepart_c", "sortchargedepart_c", "enumchargedepart_c"},
     [](Job &j, int) {
         const Json::Value body = j.t.bodiesOf("sortchargedepart_c").at(0);
         EXPECT_EQ(body["departid"], "org-demo");
         EXPECT_EQ(body["childs"][0]["childdepartid"], "d=rd");
         // New sorts start at 1 and rise by 100: d=rd becomes 1 and d-sales goes from 200 to 101.
         EXPECT_EQ(body["childs"][0]["sort"], 1);
         EXPECT_EQ(body["childs"][1]["childdepartid"], "d-sales");
         EXPECT_EQ(body["childs"][1]["sort"], 101);
         EXPECT_EQ(departments(j.p.Output), "d=rd:1,d-sales:101");
     }},
    {"CardsWithEqualNeighboursAreRenumbered",
     qcListCards,
     [](Job &j) {
         // Two neighbouring cards with the same sort 5 lead to a renumbering request and a second
         // listing.
         j.t.reseed([](Json::Value &doc) {
             doc["cards"][1]["departid"] = "d-rd";
             doc["cards"][0]["sort"] = 5;
             doc["cards"][1]["sort"] = 5;
         });
         j.p.Text = QStringLiteral("d-rd");
     },
     {"browcard_g", "sortcard_c", "browcard_g"},
     [](Job &j, int) {
         const Json::Value body = j.t.bodiesOf("sortcard_c").at(0);
         EXPECT_EQ(body["departid"], "d-rd");
         EXPECT_EQ(body["cards"].size(), 2u);
         EXPECT_EQ(body["cards"][1]["sort"], 101);
         // After renumbering, the first card has sort 1 and the second 101, in the same steps as
         // departments.
         EXPECT_EQ(cards(j.p.Output), "c-zhang:1,c-li:101");
     }},
    {"ASingleCardWithSortFiveIsLeftAlone",
     qcListCards,
     [](Job &j) {
         // With only one card there is no neighbour to compare, so sort 5 stays and only one
         // listing is sent.
         j.t.reseed([](Json::Value &doc) { doc["cards"][0]["sort"] = 5; });
         j.p.Text = QStringLiteral("d-rd");
     },
     {"browcard_g"},
     [](Job &j, int) { EXPECT_EQ(cards(j.p.Output), "c-zhang:5"); }},
    {"LoadingANodeListsDepartmentsThenCards",
     qcLoadDepartmentNode,
     [](Job &j) { j.p.Text = QStringLiteral("d-rd"); },
     {"enumchargedepart_c", "browcard_g"},
     [](Job &j, int) {
         // Output must hold a tagDeptNodeLoad; the ASSERTs stop the check before either list
         // pointer is dereferenced.
         const auto *load = std::any_cast<tagDeptNodeLoad>(&j.p.Output);
         ASSERT_NE(load, nullptr);
         ASSERT_TRUE(load->Departments && load->Cards);
         EXPECT_EQ(load->Departments->at(0).departname.toStdString(), "网页组");
         EXPECT_EQ(load->Cards->at(0).name.toStdString(), "张三");
     }},
    {"AddingADepartmentReturnsItsId",
     qcAddDepartment,
     [](Job &j) {
         // Input is parent id, name and description; the sent list shows the description goes out
         // in a second request.
         j.p.Input = QStringList{QStringLiteral("org-demo"), QStringLiteral("财务部"),
                                 QStringLiteral("管账")};
     },
     {"newdepart", "updatedepartdesc"},
     [](Job &j, int) {
         // The job leaves the new department's id in p.Text.
         EXPECT_FALSE(j.p.Text.isEmpty());
         EXPECT_EQ(j.t.bodiesOf("newdepart").at(0)["departname"], "财务部");
     }},
    {"DeletingADepartment",
     qcDeleteDepartment,
     [](Job &j) { j.p.Text = QStringLiteral("d-sales"); },
     {"deletedepart"},
     [](Job &, int success) { EXPECT_EQ(success, 1); }},
    {"DeletingAnUnknownDepartmentFails",
     qcDeleteDepartment,
     [](Job &j) { j.p.Text = QStringLiteral("nope"); },
     {"deletedepart"},
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"ADepartmentsDescriptionComesAsOneLine",
     qcGetDepartmentDesc,
     [](Job &j) { j.p.Text = QStringLiteral("d-rd"); },
     {"getdepartdesc"},
     [](Job &j, int) {
         // The value form of any_cast throws if Output holds another type, which gtest records as
         // a failure.
         EXPECT_EQ(std::any_cast<QStringList>(j.p.Output), QStringList{QStringLiteral("产品研发")});
     }},
    {"TheDescriptionUpdateTakesAStringList",
     qcUpdateDepartmentDesc,
     [](Job &j) {
         // The list itself becomes the parameter: department id first, new description second.
         j.lines = {QStringLiteral("d-rd"), QStringLiteral("新描述")};
         j.param = &j.lines;
     },
     {"updatedepartdesc"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         EXPECT_EQ(j.t.bodiesOf("updatedepartdesc").at(0)["desc"], "新描述");
     }},
    {"CompanyInfoAndProfileText",
     qcGetCompanyInfo,
     [](Job &j) {
         j.p.Text = QStringLiteral("org-demo");
         // Input points at lines, and the job fills it with the profile text while Output receives
         // the company record.
         j.p.Input = &j.lines;
     },
     {"getcompanyinfo", "enumextinfo"},
     [](Job &j, int) {
         const auto *company = std::any_cast<tagCOMPANY>(&j.p.Output);
         ASSERT_NE(company, nullptr);
         EXPECT_EQ(company->legalname.toStdString(), "王五");
         EXPECT_EQ(j.lines, QStringList{QStringLiteral("一家示例公司。")});
         EXPECT_EQ(j.t.bodiesOf("enumextinfo").at(0)["companyid"], "");
     }},
    {"SavingTheCompanyAlsoSavesTheProfileText",
     qcSaveCompanyInfo,
     [](Job &j) {
         tagCOMPANY company;
         company.legalname = QStringLiteral("孙七");
         // The company record goes in by value; p.Text holds the profile text, sent as the content
         // of addcompanyexp.
         j.p.Input = company;
         j.p.Text = QStringLiteral("新简介");
     },
     {"addcompanyprofile", "addcompanyexp"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         EXPECT_EQ(j.t.bodiesOf("addcompanyexp").at(0)["content"], "新简介");
     }},
    {"ARefusedCompanySaveSendsNoProfileText",
     qcSaveCompanyInfo,
     [](Job &j) {
         // With the first request refused, the sent list ends at addcompanyprofile and the profile
         // text is never sent.
         j.t.organisation->failNext("addcompanyprofile", 1);
         j.p.Input = tagCOMPANY{};
     },
     {"addcompanyprofile"},
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"DeletingALocalCardNeverCallsTheServer",
     qcDeleteCard,
     [](Job &j) {
         localCardInput(j, CardStatusAwaitingReview);
         // A local card's id is given by Text, and the empty sent list shows deletion stays inside
         // the library.
         j.p.Text = j.localId;
     },
     {},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         EXPECT_FALSE(isLocal(j.localId));
     }},
    {"DeletingAServerCard",
     qcDeleteCard,
     [](Job &j) { j.p.Text = QStringLiteral("c-li"); },
     {"deletecards_g"},
     [](Job &, int success) { EXPECT_EQ(success, 1); }},
    {"UpdatingALocalCardStaysLocal",
     qcUpdateCard,
     [](Job &j) {
         localCardInput(j, CardStatusReviewFailed);
         // First item the card id, second the new card text; for a local id nothing is sent and
         // the library row takes the text.
         j.lines = {j.localId, cardXml(QStringLiteral("赵敏改"))};
         j.param = &j.lines;
     },
     {},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         EXPECT_TRUE(GetLocalCardData(j.localId).contains(QStringLiteral("赵敏改")));
     }},
    {"UpdatingAServerCardChecksUntilTheCheckPasses", qcUpdateCard,
     [](Job &j) {
         // Three refused checks, then a passing one: four check requests after the one update, and
         // success 1.
         j.t.organisation->failNext("checkcard_g", 3);
         j.lines = {QStringLiteral("c-li"), cardXml(QStringLiteral("李四"))};
         j.param = &j.lines;
     },
     Methods{"updatecard_g"} + times(4, "checkcard_g"),
     [](Job &, int success) { EXPECT_EQ(success, 1); }},
    {"UpdatingAServerCardGivesUpAfterFourChecks", qcUpdateCard,
     [](Job &j) {
         // Four refused checks give the same five requests but success 0, so the job stops
         // checking after four.
         j.t.organisation->failNext("checkcard_g", 4);
         j.lines = {QStringLiteral("c-li"), cardXml(QStringLiteral("李四"))};
         j.param = &j.lines;
     },
     Methods{"updatecard_g"} + times(4, "checkcard_g"),
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"ARefusedUpdateIsNotChecked",
     qcUpdateCard,
     [](Job &j) {
         // A refused update ends the job before any check is sent.
         j.t.organisation->failNext("updatecard_g", 1);
         j.lines = {QStringLiteral("c-li"), cardXml(QStringLiteral("李四"))};
         j.param = &j.lines;
     },
     {"updatecard_g"},
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"ACardTextThatIsNoCardGoesNowhere",
     qcUpdateCard,
     [](Job &j) {
         // Text that does not parse as a card is stopped before any request.
         j.lines = {QStringLiteral("c-li"), QStringLiteral("<not xml")};
         j.param = &j.lines;
     },
     {},
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"DistributingARejectedLocalCardUploadsItFirst",
     qcAssignCard,
     [](Job &j) {
         // A review-failed local card is uploaded and checked first; the assign request then uses
         // the new server id written into card.
         localCardInput(j, CardStatusReviewFailed);
         j.p.Flag = 1;
     },
     {"uploadcard_g", "checkcard_g", "assigncard"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         EXPECT_FALSE(isLocal(j.localId));
         EXPECT_NE(j.card.cardid, j.localId);
         EXPECT_EQ(j.card.status, CardStatusAwaitingDistribution);
         EXPECT_EQ(j.t.bodiesOf("assigncard").at(0)["cardid"], j.card.cardid.toStdString());
         EXPECT_EQ(j.t.bodiesOf("uploadcard_g").at(0)["alias"], "示例科技有限公司");
     }},
    {"DistributingAServerCardUploadsNothing",
     qcAssignCard,
     [](Job &j) {
         serverCardInput(j, QStringLiteral("c-li"));
         j.p.Flag = 1;
     },
     {"assigncard"},
     [](Job &, int success) { EXPECT_EQ(success, 1); }},
    {"DistributingADepartmentUploadsSubDepartmentsDepthFirst",
     qcAssignDepartmentCards,
     [](Job &j) {
         // Links d-rd-web under d-rd so the walk has a sub-department, with one card in each
         // department.
         SaveLocalDepartment(QStringLiteral("d-rd"), QStringLiteral("d-rd-web"),
                             QStringLiteral("网页组"));
         j.t.addLocalCard(QStringLiteral("甲"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
         j.localId = j.t.addLocalCard(QStringLiteral("乙"), CardStatusAwaitingReview,
                                      QStringLiteral("d-rd-web"));
         j.p.Text = QStringLiteral("d-rd");
         j.p.Input = 1;
         j.p.Flag = 1;
     },
     {"uploadcard_g", "checkcard_g", "uploadcard_g", "checkcard_g", "assigncards"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         const auto uploads = j.t.bodiesOf("uploadcard_g");
         // The sub-department's card goes up before the parent's: depth first.
         EXPECT_EQ(uploads.at(0)["departid"], "d-rd-web");
         EXPECT_EQ(uploads.at(1)["departid"], "d-rd");
         EXPECT_EQ(j.t.bodiesOf("assigncards").at(0)["flag"], 1);
         EXPECT_FALSE(isLocal(j.localId));
     }},
    {"WithdrawingADistribution",
     qcCancelAssign,
     [](Job &j) { j.p.Text = QStringLiteral("c-zhang"); },
     {"cancelassigncards"},
     [](Job &, int success) { EXPECT_EQ(success, 1); }},
    {"UploadingADepartmentSendsOnlyCardsWaitingForUpload",
     qcUploadDepartmentCards,
     [](Job &j) {
         // Only the awaiting-upload card is sent; the awaiting-review one stays in the library,
         // and success is still 0 here.
         j.t.addLocalCard(QStringLiteral("甲"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
         j.localId = j.t.addLocalCard(QStringLiteral("乙"), CardStatusAwaitingReview,
                                      QStringLiteral("d-rd"));
         j.p.Text = QStringLiteral("d-rd");
     },
     {"uploadcard_g", "checkcard_g"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 0);
         const auto counts = std::any_cast<tagUploadCounts>(j.p.Output);
         EXPECT_EQ(counts.Uploaded, 1);
         EXPECT_EQ(counts.Failed, 0);
         EXPECT_TRUE(isLocal(j.localId));
     }},
    {"AnUploadWhoseCheckFailedLeavesTheLocalLibrary",
     qcUploadDepartmentCards,
     [](Job &j) {
         // The upload is accepted but its check fails; the card is counted Unchecked and still
         // removed from the library.
         j.t.organisation->failNext("checkcard_g", 1);
         j.localId = j.t.addLocalCard(QStringLiteral("甲"), CardStatusAwaitingUpload,
                                      QStringLiteral("d-rd"));
         j.p.Text = QStringLiteral("d-rd");
     },
     {"uploadcard_g", "checkcard_g"},
     [](Job &j, int) {
         const auto counts = std::any_cast<tagUploadCounts>(j.p.Output);
         EXPECT_EQ(counts.Uploaded, 1);
         EXPECT_EQ(counts.Unchecked, 1);
         EXPECT_FALSE(isLocal(j.localId));
     }},
    {"ARefusedUploadStaysLocal",
     qcUploadDepartmentCards,
     [](Job &j) {
         // A refused upload counts as Failed and the row remains.
         j.t.organisation->failNext("uploadcard_g", 1);
         j.localId = j.t.addLocalCard(QStringLiteral("甲"), CardStatusAwaitingUpload,
                                      QStringLiteral("d-rd"));
         j.p.Text = QStringLiteral("d-rd");
     },
     {"uploadcard_g"},
     [](Job &j, int) {
         EXPECT_EQ(std::any_cast<tagUploadCounts>(j.p.Output).Failed, 1);
         EXPECT_TRUE(isLocal(j.localId));
     }},
    {"LocalDepartmentLinksThatLoopEndTheWalk",
     qcUploadDepartmentCards,
     [](Job &j) {
         // Each department names the other as its child; the walk must stop instead of looping,
         // still uploading the one card once.
         SaveLocalDepartment(QStringLiteral("d-rd"), QStringLiteral("d-rd-web"), QString());
         SaveLocalDepartment(QStringLiteral("d-rd-web"), QStringLiteral("d-rd"), QString());
         j.t.addLocalCard(QStringLiteral("甲"), CardStatusAwaitingUpload, QStringLiteral("d-rd"));
         j.p.Text = QStringLiteral("d-rd");
         j.p.Flag = 1;
     },
     {"uploadcard_g", "checkcard_g"},
     [](Job &j, int) { EXPECT_EQ(std::any_cast<tagUploadCounts>(j.p.Output).Uploaded, 1); }},
    {"UploadingOneCardGivesTheRecordItsServerId",
     qcUploadCard,
     [](Job &j) {
         localCardInput(j, CardStatusAwaitingUpload);
         // Flag arrives in the upload body as the card's sort.
         j.p.Flag = 7;
     },
     {"uploadcard_g", "checkcard_g"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         EXPECT_EQ(j.t.bodiesOf("uploadcard_g").at(0)["sort"], 7);
         EXPECT_NE(j.card.cardid, j.localId);
         EXPECT_FALSE(j.card.data.isEmpty()); // read from the local library on the way
         EXPECT_EQ(j.card.status, CardStatusAwaitingDistribution);
         EXPECT_FALSE(isLocal(j.localId));
     }},
    {"ARefusedUploadChangesNothing",
     qcUploadCard,
     [](Job &j) {
         j.t.organisation->failNext("uploadcard_g", 1);
         localCardInput(j, CardStatusAwaitingUpload);
     },
     {"uploadcard_g"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 0);
         EXPECT_EQ(j.card.cardid, j.localId);
         EXPECT_TRUE(isLocal(j.localId));
     }},
    {"AnUploadedCardWhoseCheckFailedIsNoLongerLocal",
     qcUploadCard,
     [](Job &j) {
         // Check failed after an accepted upload: success is 0, yet the record already carries the
         // server id and the row is gone.
         j.t.organisation->failNext("checkcard_g", 1);
         localCardInput(j, CardStatusAwaitingUpload);
     },
     {"uploadcard_g", "checkcard_g"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 0);
         EXPECT_NE(j.card.cardid, j.localId);
         EXPECT_FALSE(isLocal(j.localId));
     }},
    {"TheTextToSign",
     qcGetSignString,
     [](Job &j) { serverCardInput(j, QStringLiteral("c-zhang")); },
     {"getsignstr_g"},
     [](Job &j, int) { EXPECT_TRUE(j.p.Text.startsWith(QStringLiteral("c-zhang|"))); }},
    {"TheServerTime",
     qcGetServerTime,
     [](Job &j) { j.param = &j.time; },
     {"getsystemtime"},
     [](Job &j, int) { EXPECT_GT(j.time.Time, 1600000000000LL); }},
    {"UploadingASignature",
     qcUploadSignature,
     [](Job &j) {
         // The check expects both data fields forwarded unchanged in the request body.
         j.sign.cardid = QStringLiteral("c-zhang");
         j.sign.certdata = QStringLiteral("Q0VSVA==");
         j.sign.signdata = QStringLiteral("U0lHTg==");
         j.param = &j.sign;
     },
     {"uploadsign_g"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 0) << "the stand-in refuses a signature it cannot verify";
         EXPECT_EQ(j.t.bodiesOf("uploadsign_g").at(0)["certdata"], "Q0VSVA==");
         EXPECT_EQ(j.t.bodiesOf("uploadsign_g").at(0)["signdata"], "U0lHTg==");
     }},
    {"VerifyingASignature",
     qcVerifySignature,
     [](Job &j) { j.p.Text = QStringLiteral("c-zhang"); },
     {"verifysigncard_g"},
     [](Job &j, int) { EXPECT_NE(std::any_cast<tagVertifySignParam>(&j.p.Output), nullptr); }},
    {"CancellingAMissingSignatureFails",
     qcCancelSignature,
     [](Job &j) { j.p.Text = QStringLiteral("c-zhang"); },
     {"cancelsign_g"},
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"MovingCards",
     qcMoveCards,
     [](Job &j) {
         j.p.Input = QStringList{QStringLiteral("c-li")};
         j.p.Text = QStringLiteral("d-rd");
     },
     {"changecarddepart_g"},
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         EXPECT_EQ(j.t.bodiesOf("changecarddepart_g").at(0)["cardids"][0], "c-li");
     }},
    {"ALocalCardsDataComesFromTheLibrary",
     qcGetCardData,
     [](Job &j) { localCardInput(j, CardStatusAwaitingReview); },
     {},
     [](Job &j, int) { EXPECT_TRUE(j.p.Text.contains(QStringLiteral("赵敏"))); }},
    {"AServerCardsDataIsDownloaded",
     qcGetCardData,
     [](Job &j) { serverCardInput(j, QStringLiteral("c-li")); },
     {"downcard_g"},
     [](Job &j, int) { EXPECT_TRUE(j.p.Text.contains(QStringLiteral("李四"))); }},
    {"DeletingCardsFailsWhenTheServerRefuses",
     qcDeleteCards,
     [](Job &j) {
         // One unknown id among the ids makes the whole request fail.
         j.p.Input = QStringList{QStringLiteral("c-li"), QStringLiteral("nope")};
     },
     {"deletecards_g"},
     [](Job &, int success) {
         EXPECT_EQ(success, 0);
         EXPECT_EQ(LastResultCode.load(), -1); // kept for the session check
     }},
    {"DeletingCards",
     qcDeleteCards,
     [](Job &j) { j.p.Input = QStringList{QStringLiteral("c-li")}; },
     {"deletecards_g"},
     [](Job &, int success) { EXPECT_EQ(success, 1); }},
    {"GroupCardsAreEachTriedThreeTimes", qcUploadGroupCards,
     [](Job &j) {
         // Two cards with three refusals: the first card is tried three times and given up, the
         // second passes at once, 3 + 1 = 4 requests, one Uploaded and one Failed.
         j.t.organisation->failNext("uploadcard_group", 3);
         j.p.Input = QStringList{cardXml(QStringLiteral("甲")), cardXml(QStringLiteral("乙"))};
         j.p.Text = QStringLiteral("g-partners");
     },
     times(4, "uploadcard_group"),
     [](Job &j, int success) {
         EXPECT_EQ(success, 1);
         const auto *counts = std::any_cast<tagUploadCounts>(&j.p.Output);
         ASSERT_NE(counts, nullptr);
         EXPECT_EQ(counts->Uploaded, 1); // the first card was refused three times
         EXPECT_EQ(counts->Failed, 1);
     }},
    {"AGroupDistributionIsRetried", qcAssignGroupCards,
     [](Job &j) {
         // Two refusals then a success: three requests and success 1.
         j.t.organisation->failNext("assigncards_group", 2);
         j.p.Text = QStringLiteral("g-partners");
     },
     times(3, "assigncards_group"), [](Job &, int success) { EXPECT_EQ(success, 1); }},
    {"AGroupDistributionGivesUpAfterThreeTries", qcAssignGroupCards,
     [](Job &j) {
         // Three refusals use up all three tries, so success is 0 with no fourth request.
         j.t.organisation->failNext("assigncards_group", 3);
         j.p.Text = QStringLiteral("g-partners");
     },
     times(3, "assigncards_group"), [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"EveryCardOfTheOrganisation",
     qcListAllCards,
     [](Job &) {},
     {"browcard_g"},
     [](Job &j, int) {
         // Listing every card sends flag 1, and both seeded cards come back with sort 100.
         EXPECT_EQ(j.t.bodiesOf("browcard_g").at(0)["flag"], 1);
         EXPECT_EQ(cards(j.p.Output), "c-zhang:100,c-li:100");
     }},
    {"AnUnknownCodeOnlyCompletes",
     27,
     [](Job &) {},
     {},
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
    {"AJobWithoutParameterOnlyCompletes",
     qcDeleteCard,
     [](Job &j) { j.param = nullptr; },
     {},
     [](Job &, int success) { EXPECT_EQ(success, 0); }},
};

// Combines the shared fixture with the table row, so each case gets a fresh fixture.
class CardJobTable : public CardMgmtTest, public ::testing::WithParamInterface<JobCase>
{
};

TEST_P(CardJobTable, SendsAndWrites)
{
    const JobCase &c = GetParam();
    // Built here and only passed by reference, so job.param keeps pointing into this object for
    // the whole run.
    Job job{*this};
    c.arrange(job);
    // Clears requests made while arranging, such as those from reseeding or adding local cards.
    forgetRequests();
    auto *thread = new TThreadQuCard(true);
    thread->Command = c.command;
    // Param may be the address of p, lines, time, sign or null, as arrange chose; the job must
    // read it as its command expects.
    thread->Param = job.param;
    // runJob returns the success value every check receives.
    const int success = runJob(thread);
    EXPECT_EQ(methodsSent(), c.sent);
    c.check(job, success);
}

// Names each instance after the case's name instead of a running number.
INSTANTIATE_TEST_SUITE_P(Codes, CardJobTable, ::testing::ValuesIn(kJobCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// --- template jobs -----------------------------------------------------------------------------

class TemplateJobs : public CardMgmtTest
{
  public:
    // Same flow as the card table, with the template thread; the returned value is the job's
    // success.
    int run(int command, void *param)
    {
        auto *thread = new TThreadGetMyTemps(true);
        thread->Command = command;
        thread->Param = param;
        return runJob(thread);
    }
};

TEST_F(TemplateJobs, ListLeavesOneItemEvenWhenTheCallFails)
{
    reseed([](Json::Value &doc) {
        doc["templates"] = Json::Value(Json::arrayValue);
        doc["templates"][0]["tempid"] = "t-1";
        doc["templates"][0]["name"] = "蓝色";
    });
    TTemplateListParam list;
    // Even with a template found the job returns 0, so the list itself is the result.
    EXPECT_EQ(run(tcListTemplates, &list), 0);
    // The job always appends exactly one item; a value holding the templates means the call
    // answered.
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0].has_value());
    EXPECT_EQ(list[0]->at(0).name.toStdString(), "蓝色");

    reseed([](Json::Value &doc) { doc["templates"] = Json::Value(Json::arrayValue); });
    TTemplateListParam empty;
    run(tcListTemplates, &empty);
    ASSERT_EQ(empty.size(), 1u);
    // An empty answer still yields a value, only an empty one.
    EXPECT_TRUE(empty[0].has_value() && empty[0]->empty());

    // After reset nothing answers, and the item is left without a value, so a failed call differs
    // from an empty list.
    standIn->reset(); // nothing answers
    TTemplateListParam failed;
    run(tcListTemplates, &failed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FALSE(failed[0].has_value());
}

TEST_F(TemplateJobs, DownloadAddAndDelete)
{
    tagMould mould;
    mould.tempid = QStringLiteral("t-missing");
    // An unknown template id leaves tempdata empty.
    EXPECT_EQ(run(tcDownloadTemplate, &mould), 0);
    EXPECT_TRUE(mould.tempdata.isEmpty());

    // Card text then template name; the job appends the new template's id as a third item.
    QStringList lines{cardXml(QStringLiteral("模板")), QStringLiteral("新模板")};
    EXPECT_EQ(run(tcAddTemplate, &lines), 0);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[2].isEmpty());

    mould.tempid = lines[2];
    EXPECT_EQ(run(tcDownloadTemplate, &mould), 0); // a download never sets Success
    EXPECT_TRUE(mould.tempdata.contains(QStringLiteral("模板")));
    // The first delete succeeds; the second, for the id now gone, returns 0.
    EXPECT_EQ(run(tcDeleteTemplate, &mould), 1);
    EXPECT_EQ(run(tcDeleteTemplate, &mould), 0);

    QStringList refused{QString(), QString()};
    run(tcAddTemplate, &refused);
    // value with a default tells a missing third item from an empty one; the job appended an empty
    // id.
    EXPECT_EQ(refused.value(2, QStringLiteral("<none>")), QString());
    // Every template job made exactly one request, in call order.
    EXPECT_EQ(methodsSent(), (Methods{"downloadtemp", "addtemp", "downloadtemp", "deletetemp",
                                      "deletetemp", "addtemp"}));
    EXPECT_EQ(run(4, &mould), 0);
}

} // namespace
