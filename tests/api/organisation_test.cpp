// The stateful stand-in organisation answers the wrappers as a service would and keeps what they
// change: departments, cards, the company profile and templates.
#include "api_test_support.h"
#include "core/uLoginMethod.h"
#include "standin/Organisation.h"
#include "test_signer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

class OrganisationTest : public SeededOrganisationTest
{
  protected:
    // Card XML of one side with a name and a mobile.
    static QString cardXml(const QString &name, const QString &mobile)
    {
        // One side numbered 1 with two items, with name and mobile inserted as given. DownCard is
        // expected to return this exact text, so the layout must not change between upload and
        // comparison.
        return "<C><S><NO>1</NO><I><TP>101</TP><T>" + name + "</T></I><I><TP>179</TP><T>" + mobile +
               "</T></I></S></C>";
    }

    // Organisation id of the seed; DeptList(org) lists its top-level departments and GetComp(org)
    // reads its profile.
    const QString org = "org-demo";
};

TEST_F(OrganisationTest, RejectsSeedsItCannotUse)
{
    std::string error;
    // Text that does not parse yields null and fills the error string.
    EXPECT_EQ(standin::Organisation::fromJson("not json", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // A JSON object that parses but carries only an orgid is refused as well.
    EXPECT_EQ(standin::Organisation::fromJson(R"({"orgid":"o"})", &error), nullptr);
}

TEST_F(OrganisationTest, LogsTheSeededAccountIn)
{
    // Runs one login call and returns its result code with the first item's userid and name joined
    // by a slash, or an empty string when no item came back.
    const auto login = [](const QString &aid, const QString &password) {
        tagLoginParam p;
        p.aid = aid;
        p.password = password;
        p.version = ClientVersion;
        p.type = 10;
        TLoginMethod m;
        m.Param = &p;
        const int code = RunMethod(m);
        const tagLoginParam *item = m.GetItemAs<tagLoginParam>(0);
        return std::make_pair(code, item ? item->userid + "/" + item->name : QString());
    };
    EXPECT_EQ(login("demo@example.com", "demo1234"),
              std::make_pair(0, QString("org-demo/示例科技有限公司")));
    // A wrong password and an unknown account get different codes, so the two failures can be told
    // apart.
    EXPECT_EQ(login("demo@example.com", "wrong").first, -905);
    EXPECT_EQ(login("nobody", "demo1234").first, -911);
}

TEST_F(OrganisationTest, DepartmentTreeChangesStay)
{
    auto top = DeptList(org);
    ASSERT_TRUE(top);
    // show prints each department as id, name and order key, in ascending key order.
    EXPECT_EQ(show(top), "[{d-rd,研发部,100} {d-sales,市场部,200}]");

    const QString added = AddDept(org, "财务部", "管钱");
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(GetDeptdesc(added), "管钱");
    // Each entry is id=key: the new department's key of 50 puts it before d-rd at 100, and d-sales
    // moves from 200 to 300 and stays last.
    EXPECT_TRUE(SortChargeDepart(org, {added + "=50", "d-sales=300"}));
    EXPECT_EQ(show(DeptList(org)),
              "[{" + added.toStdString() + ",财务部,50} {d-rd,研发部,100} {d-sales,市场部,300}]");

    EXPECT_TRUE(UpdateDept(added, "新描述"));
    EXPECT_EQ(GetDeptdesc(added), "新描述");

    EXPECT_TRUE(DeleteDept("d-rd"));
    // Listing under a deleted department gives an empty list and sets LastResultCode to -1.
    EXPECT_EQ(show(DeptList("d-rd")), "[]");
    EXPECT_EQ(LastResultCode, -1) << "gone with its sub-departments";
    // d-rd-web lay under d-rd, so its card list fails too.
    EXPECT_FALSE(CardService("d-rd-web", 0));

    // Adding under an unknown parent returns an empty id.
    EXPECT_EQ(AddDept("no-such", "x", ""), "");
    EXPECT_EQ(LastResultCode, -1);
}

TEST_F(OrganisationTest, CardsAreUploadedListedChangedAndRemoved)
{
    // Uploaded into d-rd beside the seeded c-zhang, so the list holds two cards and the new one is
    // second until sorted.
    const QString id = Upload(cardXml("王五", "13900000000"), "王五", "d-rd", 200, 0);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(CheckCard(id, 1));
    auto cards = CardService("d-rd", 0);
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 2u);
    EXPECT_EQ(cards->at(1).name, "王五");
    EXPECT_EQ(cards->at(1).mobile, "13900000000");
    // A freshly uploaded card reports status 30 before any distribution.
    EXPECT_EQ(cards->at(1).status, 30);

    EXPECT_EQ(DownCard(id, 0), cardXml("王五", "13900000000"));
    EXPECT_TRUE(UpdateCard(id, cardXml("王五", "13911111111"), 0));
    EXPECT_FALSE(CancelAssignCards(id)) << "not distributed yet";
    EXPECT_TRUE(AssignCard(id));
    EXPECT_TRUE(CancelAssignCards(id));
    EXPECT_FALSE(CancelAssignCards("no-such-card"));
    EXPECT_EQ(LastResultCode, -1);
    EXPECT_FALSE(AssignCard(id)) << "a withdrawn card is not distributed again";

    // Keys 10 and 20 put the new card ahead of c-zhang.
    EXPECT_TRUE(SortCard("d-rd", {id + "=10", "c-zhang=20"}));
    cards = CardService("d-rd", 0);
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->at(0).cardid, id);
    // The mobile from UpdateCard shows that the change was stored.
    EXPECT_EQ(cards->at(0).mobile, "13911111111");
    EXPECT_EQ(cards->at(0).status, 21) << "withdrawn";

    EXPECT_TRUE(ChangeCardDepart_g("d-sales", {id}));
    EXPECT_EQ(CardService("d-rd", 0)->size(), 1u);
    // With flag 1 and no department, all three cards count: c-zhang, c-li and the moved one.
    EXPECT_EQ(CardService("", 1)->size(), 3u) << "every card of the organisation";

    EXPECT_TRUE(DeleteCard(id));
    EXPECT_FALSE(DeleteCard(id));
    // After the delete, d-sales is back to its seeded card alone.
    EXPECT_EQ(CardService("d-sales", 0)->size(), 1u);
}

TEST_F(OrganisationTest, DistributionAndSignatures)
{
    // Distributing d-sales sets the status of its card to 0.
    EXPECT_TRUE(AssignCardMuilty("d-sales", 0));
    EXPECT_EQ(CardService("d-sales", 0)->at(0).status, 0);

    // Flag 1 takes the sub-departments' cards along; flag 0 only the department's own.
    const QString web = Upload(cardXml("赵六", "13700000000"), "赵六", "d-rd-web", 100, 0);
    ASSERT_FALSE(web.isEmpty());
    EXPECT_TRUE(AssignCardMuilty("d-rd", 0));
    // With flag 0 the sub-department's card keeps its upload status of 30.
    EXPECT_EQ(CardService("d-rd-web", 0)->at(0).status, 30);
    EXPECT_TRUE(AssignCardMuilty("d-rd", 1));
    EXPECT_EQ(CardService("d-rd-web", 0)->at(0).status, 0);

    // Every signature below covers this text. TestSigner appends the time's 8 little-endian bytes,
    // so the time passed to UploadSign must equal the one that was signed.
    const QString signStr = GetCardSignStr("c-li");
    EXPECT_FALSE(signStr.isEmpty());
    EXPECT_GT(GetServerTime(), 1600000000000LL);
    EXPECT_EQ(VertifySign("c-li")->result, 1) << "an unsigned card does not verify";
    // The stand-in checks the signature against the certificate sent with it.
    const TestSigner wang("王五"), zhao("赵六");
    const qint64 t0 = 1700000000000LL;
    // Signed for t0+1 but sent as t0, so the bytes that are checked differ.
    EXPECT_FALSE(UploadSign("c-li", wang.certBase64(), wang.sign(signStr, t0 + 1), t0));
    EXPECT_EQ(LastResultCode, -2206) << "not a signature of that time";
    EXPECT_FALSE(UploadSign("c-li", zhao.certBase64(), wang.sign(signStr, t0), t0));
    EXPECT_EQ(LastResultCode, -2206) << "not the key of that certificate";
    // Neither a certificate nor a signature; after these three refusals the card still shows no
    // self-signature.
    EXPECT_FALSE(UploadSign("c-li", "CERT", "SIG", t0));
    EXPECT_EQ(CardService("d-sales", 0)->at(0).selfsign, 0);

    EXPECT_TRUE(UploadSign("c-li", wang.certBase64(), wang.sign(signStr, t0), t0));
    auto verdict = VertifySign("c-li");
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->result, 0) << "0 is a signature that verifies";
    EXPECT_EQ(verdict->signname, "王五");
    EXPECT_EQ(verdict->signtime, t0);
    EXPECT_EQ(CardService("d-sales", 0)->at(0).selfsign, 1);
    EXPECT_EQ(CardService("d-sales", 0)->at(0).signcount, 1);

    // A second signature with the same certificate is refused, and the first one's time stays.
    EXPECT_FALSE(UploadSign("c-li", wang.certBase64(), wang.sign(signStr, t0 + 1), t0 + 1));
    EXPECT_EQ(LastResultCode, -2204) << "signed with this certificate already";
    EXPECT_EQ(VertifySign("c-li")->signtime, t0);
    // A different certificate replaces the signer without raising the count.
    EXPECT_TRUE(UploadSign("c-li", zhao.certBase64(), zhao.sign(signStr, t0 + 2), t0 + 2));
    EXPECT_EQ(VertifySign("c-li")->signname, "赵六");
    EXPECT_EQ(CardService("d-sales", 0)->at(0).signcount, 1) << "one signature per card";

    // Cancelling clears the signature, so a second cancel has nothing to remove.
    EXPECT_TRUE(CancelSign("c-li"));
    EXPECT_EQ(VertifySign("c-li")->result, 1);
    EXPECT_EQ(CardService("d-sales", 0)->at(0).signcount, 0);
    EXPECT_FALSE(CancelSign("c-li"));

    // Admin is granted and revoked, and revoking twice fails the second time.
    EXPECT_TRUE(AuthToAdmin("d-sales", "c-li", 999));
    EXPECT_TRUE(CancelAdmin("d-sales", "c-li"));
    EXPECT_FALSE(CancelAdmin("d-sales", "c-li"));
}

TEST_F(OrganisationTest, CompanyProfileAndIntroductionChange)
{
    auto company = GetComp(org);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->companyname, "示例科技有限公司");
    // An empty argument reads the introduction, which the seed sets to this text.
    EXPECT_EQ(EnumExtInfo(""), "一家示例公司。");

    // The profile is replaced in one call: the first argument is read back as regdate, the third
    // as reglocation and the last as trade.
    EXPECT_TRUE(AddComp(946684800000LL, "800", "上海", "赵六", "股份", "咨询", "", "", "服务"));
    EXPECT_FALSE(AddCompExp("新的简介").isEmpty());
    company = GetComp(org);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->regdate, 946684800000LL);
    EXPECT_EQ(company->reglocation, "上海");
    EXPECT_EQ(company->trade, "服务");
    EXPECT_EQ(EnumExtInfo(""), "新的简介") << "the latest introduction is read";
}

TEST_F(OrganisationTest, TemplatesAreAddedListedAndDeleted)
{
    const QString data = cardXml("姓名", "手机");
    // Returns the new template's id, which Tempate and TempateDel take.
    const QString id = TempateAdd(data, "新模板");
    ASSERT_FALSE(id.isEmpty());
    auto list = MouldService();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u); // after the two seeded ones
    EXPECT_EQ(list->at(2).name, "新模板");
    EXPECT_EQ(Tempate(id), data);

    EXPECT_TRUE(TempateDel(id));
    EXPECT_FALSE(TempateDel(id));
    // After deletion the data reads as empty and the list is back to the two seeded templates.
    EXPECT_EQ(Tempate(id), "");
    EXPECT_EQ(MouldService()->size(), 2u);
}

} // namespace
} // namespace quillet::test
