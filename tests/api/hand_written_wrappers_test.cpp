// The wrappers whose behaviour is more than their keys: per-card verdicts, the department
// creation followed by its description, the introduction chosen from the company's entries,
// the template texts read "unless 0", the line lists, the server clock and the list rules.
#include "api_test_support.h"
#include "core/uLoginMethod.h"

#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

using HandWrittenWrappers = ApiTest;

TEST_F(HandWrittenWrappers, AddDeptWithoutDescriptionSendsOnlyTheCreation)
{
    reply("newdepart", framed("newdepart", 0, R"({"departid":"d9"})"));
    EXPECT_EQ(AddDept("org", "研发部", ""), "d9");
    EXPECT_EQ(LastResultCode, 0);
    // The Main service saw only the creation; with an empty description no second request is made.
    EXPECT_EQ(standIn->requests(standin::Service::Main).size(), 1u);
}

TEST_F(HandWrittenWrappers, AddDeptStoresTheDescriptionUnderTheNewId)
{
    reply("newdepart", framed("newdepart", 0, R"({"departid":"d9"})"));
    reply("updatedepartdesc", framed("updatedepartdesc", 0));
    // The description is sent as a second request after the creation succeeds, keyed by the id the
    // creation returned.
    EXPECT_EQ(AddDept("org", "研发部", "负责研发"), "d9");
    EXPECT_EQ(LastResultCode, 0);

    const auto all = standIn->requests(standin::Service::Main);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].path, "/qu/newdepart");
    EXPECT_EQ(all[0].body.find("desc"), std::string::npos) << "the creation carries no description";
    EXPECT_EQ(all[1].path, "/qu/updatedepartdesc");
    EXPECT_EQ(all[1].body, "{\"departid\":\"d9\",\"desc\":\"负责研发\"}\n");
}

TEST_F(HandWrittenWrappers, AddDeptKeepsTheNewIdWhenTheDescriptionIsRefused)
{
    reply("newdepart", framed("newdepart", 0, R"({"departid":"d9"})"));
    reply("updatedepartdesc", framed("updatedepartdesc", -3));
    // The new id is returned even though the description was refused, so a caller must read
    // LastResultCode to notice it.
    EXPECT_EQ(AddDept("org", "研发部", "负责研发"), "d9");
    EXPECT_EQ(LastResultCode, -3) << "the description's refusal is not hidden";
}

TEST_F(HandWrittenWrappers, AddDeptSendsNoDescriptionAfterARefusalOrWithoutAnId)
{
    // A refusal of the creation gives no id even when the reply carries one.
    reply("newdepart", framed("newdepart", -1, R"({"departid":"d9"})"));
    EXPECT_EQ(AddDept("org", "研发部", "负责研发"), "");
    EXPECT_EQ(LastResultCode, -1);
    reply("newdepart", framed("newdepart", 0, R"({"departid":""})"));
    EXPECT_EQ(AddDept("org", "研发部", "负责研发"), "");
    // Neither failed creation went on to the description request.
    EXPECT_TRUE(requestsOf("updatedepartdesc").empty());
}

TEST_F(HandWrittenWrappers, CancelAssignCardsJudgesByTheCardsOwnEntry)
{
    // Only A's own entry decides; B's refusal in the same object is ignored.
    reply("cancelassigncards", R"({"returns":[{"B":{"returnCode":-1},"A":{"returnCode":0}}]})");
    EXPECT_TRUE(CancelAssignCards("A"));
    EXPECT_EQ(LastResultCode, 0);

    reply("cancelassigncards", R"({"returns":[{"B":{"returnCode":0}}]})");
    EXPECT_FALSE(CancelAssignCards("A"));
    // An entry only under another id counts as missing.
    EXPECT_EQ(LastResultCode, kNoEntryCode);

    reply("cancelassigncards", R"({"returns":[{"a":{"returnCode":0}}]})");
    EXPECT_FALSE(CancelAssignCards("A")) << "names are compared with case";
}

TEST_F(HandWrittenWrappers, EnumExtInfoTakesTheFirstIntroduction)
{
    reply("enumextinfo",
          framed("enumextinfo", 0,
                 R"({"exinfo":[{"infoclass":2,"content":"荣誉"},{"infoclass":0,"content":"第一"},)"
                 R"({"infoclass":0,"content":"第二"}]})"));
    // Entries of other info classes are skipped, and the first of class 0 wins over later ones.
    EXPECT_EQ(EnumExtInfo("org"), "第一");

    reply("enumextinfo",
          framed("enumextinfo", 0, R"({"exinfo":[{"infoclass":2,"content":"荣誉"}]})"));
    // With no class 0 entry the text is empty while the code stays 0.
    EXPECT_EQ(EnumExtInfo("org"), "");
    EXPECT_EQ(LastResultCode, 0);
}

TEST_F(HandWrittenWrappers, TemplateTextsAreReadUnlessTheyAreTheNumberZero)
{
    // The number 0, null and a missing key all give an empty text, while the string "0" is kept as
    // it is.
    const std::vector<std::pair<std::string, QString>> cases = {
        {R"({"tempdata":0})", ""},
        {R"({"tempdata":null})", ""},
        {R"({})", ""},
        {R"({"tempdata":"0"})", "0"},
        {R"({"tempdata":"<C/>"})", "<C/>"},
        {R"({"tempdata":"模板"})", "模板"},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value);
        reply("downloadtemp", framed("downloadtemp", 0, value));
        EXPECT_EQ(Tempate("t1"), expected);
        EXPECT_EQ(LastResultCode, 0);
    }
    reply("addtemp", framed("addtemp", 0, R"({"tempid":0})"));
    // A numeric tempid of 0 likewise reads as no id.
    EXPECT_EQ(TempateAdd("<C/>", "x"), "");
    reply("addtemp", framed("addtemp", 0, R"({"tempid":"t5"})"));
    EXPECT_EQ(TempateAdd("<C/>", "x"), "t5");
}

TEST_F(HandWrittenWrappers, LineListsBecomeObjectsInTheirOrder)
{
    reply("sortcard_c", framed("sortcard_c", 0));
    // Each id=sort line becomes one object in its given order; a sort that is not a number, as in
    // c3=x, goes out as 0, and -5 stays negative.
    EXPECT_TRUE(SortCard("d1", {"c2=300", "c1=-5", "c3=x"}));
    EXPECT_EQ(
        requestsOf("sortcard_c").at(0).body,
        R"({"cards":[{"cardid":"c2","sort":300},{"cardid":"c1","sort":-5},{"cardid":"c3","sort":0}],"departid":"d1"})"
        "\n");

    reply("sortchargedepart_c", framed("sortchargedepart_c", 0));
    // Empty line lists still send the array key, as an empty array.
    EXPECT_TRUE(SortChargeDepart("org", {}));
    EXPECT_EQ(requestsOf("sortchargedepart_c").at(0).body, R"({"childs":[],"departid":"org"})"
                                                           "\n");

    reply("changecarddepart_g", framed("changecarddepart_g", 0));
    EXPECT_TRUE(ChangeCardDepart_g("d2", {}));
    EXPECT_EQ(requestsOf("changecarddepart_g").at(0).body, R"({"cardids":[],"departid":"d2"})"
                                                           "\n");
}

TEST_F(HandWrittenWrappers, IdListMethodsSendEveryIdInOrder)
{
    // The card job thread runs the deletion itself with several ids.
    QStringList ids{"c3", "c1", "c2"};
    reply("deletecards_g", framed("deletecards_g", 0));
    TDeleteCardMethod deletion;
    deletion.Param = &ids;
    EXPECT_TRUE(deletion.Execute());
    // This reply is framed under the first id, c3, rather than under the method's name.
    reply("cancelassigncards", framed("c3", 0));
    TCancelAssignCardsMethod cancel;
    cancel.Param = &ids;
    EXPECT_TRUE(cancel.Execute());
    // Both bodies keep the caller's order rather than sorting the ids.
    EXPECT_EQ(requestsOf("deletecards_g").at(0).body, R"({"cardids":["c3","c1","c2"]})"
                                                      "\n");
    EXPECT_EQ(requestsOf("cancelassigncards").at(0).body, R"({"cardids":["c3","c1","c2"]})"
                                                          "\n");
}

TEST_F(HandWrittenWrappers, TheResendAfterASilentLoginCarriesTheSameRequest)
{
    SetSessionLogin("demo@example.com", "pw");
    // Three replies are queued and consumed in order: the refusal -903, the login it leads to,
    // then the accepted resend.
    reply("sortcard_c", framed("sortcard_c", -903));
    reply("login", framed("login", 0, "{}"));
    reply("sortcard_c", framed("sortcard_c", 0));
    EXPECT_TRUE(SortCard("d1", {"A=1", "B=2"}));
    EXPECT_EQ(LastResultCode, 0);
    const auto sent = requestsOf("sortcard_c");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, sent[0].body) << "the lines are not appended twice";
}

TEST_F(HandWrittenWrappers, GetServerTimeStoresTheFailureOfItsRoundTrip)
{
    // A leftover code is planted so the test can see the round trip's own failure replace it.
    LastResultCode = -903;
    makeUnreachable();
    EXPECT_EQ(GetServerTime(), 0);
    EXPECT_EQ(LastResultCode, kNoReplyCode) << "an older session code must not linger";
}

TEST_F(HandWrittenWrappers, EmptyListRules)
{
    // The card list has no empty form; the department and template lists tell a refusal from
    // a failed exchange by an empty list.
    reply("browcard_g", framed("browcard_g", 0, R"({"cards":[],"tcount":0})"));
    // An empty card array counts as failure with code 0.
    EXPECT_FALSE(CardService("d1", 0));
    EXPECT_EQ(LastResultCode, 0);

    reply("enumchargedepart_c", framed("enumchargedepart_c", -1));
    auto depts = DeptList("org");
    // The refusal still yields a list, only empty, with the refusal's code stored.
    ASSERT_TRUE(depts);
    EXPECT_TRUE(depts->empty());
    EXPECT_EQ(LastResultCode, -1);

    reply("browmytemp", framed("browmytemp", -5001));
    auto templates = MouldService();
    ASSERT_TRUE(templates);
    EXPECT_TRUE(templates->empty());
    EXPECT_EQ(LastResultCode, -5001);
}

TEST_F(HandWrittenWrappers, CardListTextsFromArrays)
{
    reply(
        "browcard_g",
        framed(
            "browcard_g", 0,
            R"({"cards":[{"cardid":"c1","mails":[],"tels":["010-1","010-2"],"sort":3000000000}]})"));
    // The sort value lies beyond the range of a 32-bit int, and the card is still read.
    auto cards = CardService("d1", 0);
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 1u);
    const tagCARDINFO &card = cards->front();
    // An empty mails array gives no email, a missing mobile gives an empty text, and tel takes the
    // first of the two numbers.
    EXPECT_EQ(card.email, "");
    EXPECT_EQ(card.mobile, "");
    EXPECT_EQ(card.tel, "010-1");
    EXPECT_TRUE(card.data.isEmpty());
}

TEST_F(HandWrittenWrappers, TheCertificateGoesAsCertdata)
{
    reply("uploadsign_g", framed("uploadsign_g", 0));
    // The certificate and the signature go out as given, under certdata and signdata, and the time
    // as a JSON number.
    EXPECT_TRUE(UploadSign("c1", "CERT-B64", "SIG-B64", 4102444800000LL));
    const std::string body = requestsOf("uploadsign_g").at(0).body;
    EXPECT_NE(body.find(R"("certdata":"CERT-B64")"), std::string::npos);
    EXPECT_NE(body.find(R"("signdata":"SIG-B64")"), std::string::npos);
    EXPECT_NE(body.find(R"("signtime":4102444800000)"), std::string::npos);
}

} // namespace
} // namespace quillet::test
