// Signing on the "名片" page against the stand-in, which checks every signature it is sent: one
// card, the unsigned cards of a department, verifying and withdrawing; the service's refusals
// give their texts and captions and leave the card unsigned.
#include "card_page_fixture.h"
#include "cardmgmt/Usigndata.h"
#include "cardmgmt/uCardList.h"
#include "cardmgmt/ufmQuilletMain.h"
#include "cardmgmt_test_support.h"
#include "core/Ubase64.h"
#include "core/Uutil.h"
#include "core/uMethodBase.h"
#include "shell/uShellApp.h"
#include "sign_test_support.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <json/value.h>
#include <memory>

using namespace quillet::test;
namespace ui = quillet::ui;

namespace
{

class CardSigningTest : public CardPageTest
{
  public:
    static void SetUpTestSuite()
    {
        // Touches signingMaterials() before the base suite set-up, so the certificates these tests
        // sign with exist before any test of the suite runs.
        signingMaterials();
        CardPageTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        CardPageTest::SetUp();
        // Each test starts with the ordinary signer certificate imported. Its id is kept in id,
        // which chooseSigner hands to the scripted prompts.
        id = importSigner(signingMaterials().signer);
    }

    // Imports a certificate's p12 bytes under its password and expects the import to succeed. It
    // returns the id the import reports; the refusal and department tests use it to bring in a
    // second certificate.
    QString importSigner(const MadeCert &cert)
    {
        // The password is copied into typed, and that copy, not the MadeCert's own field, is what
        // SecretBytes::takeFrom receives.
        QString typed = cert.password, imported;
        EXPECT_EQ(quillet::cardmgmt::ImportCertificate(
                      cert.p12, quillet::cardmgmt::SecretBytes::takeFrom(typed), &imported),
                  quillet::cardmgmt::ImportResult::Imported);
        return imported;
    }

    // The signer chosen and unlocked.
    void chooseSigner()
    {
        // Scripts the next certificate chooser to pick the imported signer and the next password
        // prompt to give its password. The refusal cases overwrite these after calling it.
        prompts.choices = {id};
        prompts.passwords = {signingMaterials().signer.password};
    }

    // The card's node under its department, selected.
    TCardTreeNode *selectCard(const QString &dept, const QString &name)
    {
        // The department is selected before child() looks for the card under it, so the
        // department's card nodes are in the tree when the lookup runs.
        select(child(page->RootNode(), dept));
        TCardTreeNode *card = child(child(page->RootNode(), dept), name);
        select(card);
        return card;
    }

    void reply(const std::string &method, const std::string &body)
    {
        // Queues one JSON reply on the Main service for the path /qu/<method>. The page's next
        // call to that method gets this reply in place of the organisation's usual answer.
        standIn->enqueue(quillet::standin::Service::Main, "/qu/" + method,
                         quillet::standin::Reply::json(body));
    }
    static std::string framed(const std::string &method, int code, const std::string &value = {})
    {
        // Builds a reply envelope in the service's shape. For example, framed("x", -1) gives
        // {"returns":[{"x":{"returnCode":-1}}]}. A non-empty value adds ,"returnValue": and the
        // value inside the inner object.
        return R"({"returns":[{")" + method + R"(":{"returnCode":)" + std::to_string(code) +
               (value.empty() ? "" : R"(,"returnValue":)" + value) + "}}]}";
    }

    // What the service holds for a card: signed and verifying.
    int serverVerdict(const QString &cardid)
    {
        // Asks the service through VertifySign what it now holds for the card. A result of 0 is a
        // stored signature that verifies, and -1 means the call yielded nothing. The tests expect
        // 1 for a card with no signature, as after withdrawing.
        const auto verdict = VertifySign(cardid);
        return verdict ? verdict->result : -1;
    }

    // Scripted answers to the certificate chooser and the password prompt. chooserTargets records
    // the text each chooser was opened for.
    ScriptedCertPrompts prompts;
    QString id;
};

TEST_F(CardSigningTest, SigningACardUploadsASignatureOpensslVerifiesOverTheTextAndTime)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *zhang = selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
    // Forgets the requests made while opening and selecting, so methodsSent() lists only what the
    // signing sends.
    forgetRequests();
    chooseSigner();
    page->menu_e_SignCardClick();

    // The chooser names the card being signed. The three calls must come in this order: the text
    // to sign, the service time, then the upload.
    EXPECT_EQ(prompts.chooserTargets, std::vector<QString>{QStringLiteral("待签名名片：张三")});
    EXPECT_EQ(methodsSent(),
              (std::vector<std::string>{"getsignstr_g", "getsystemtime", "uploadsign_g"}));
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("签名成功"));
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::None);
    // The node's card record is updated in place: selfsign and signcount both go from 0 to 1.
    EXPECT_EQ(zhang->Card()->selfsign, 1);
    EXPECT_EQ(zhang->Card()->signcount, 1);

    // The bytes signed: the service's text in UTF-8 and the time, 8 bytes little-endian.
    const Json::Value body = bodiesOf("uploadsign_g").at(0);
    const QString signStr = GetCardSignStr(QStringLiteral("c-zhang"));
    const qint64 time = body["signtime"].asInt64();
    // A zero or small signtime fails this bound, so the time taken from the service must reach the
    // upload.
    EXPECT_GT(time, 1600000000000LL);
    const QByteArray signature =
        Base64Decode(QByteArray::fromStdString(body["signdata"].asString()));
    // The Base64 text of the signature has a fixed length for this signer certificate.
    EXPECT_EQ(body["signdata"].asString().size(), 172u);
    // certdata carries the signer certificate itself, equal to the maker's DER encoding of it.
    EXPECT_EQ(Base64Decode(QByteArray::fromStdString(body["certdata"].asString())),
              signingMaterials().maker.der(signingMaterials().signer));
    EXPECT_EQ(body["version"].asInt(), 0);
    // Verification uses the exact signtime sent in the body, so a signature made over one time but
    // uploaded with another fails here.
    EXPECT_TRUE(signingMaterials().maker.verifies(signingMaterials().signer,
                                                  SignedBytes(signStr.toUtf8(), time), signature));
    // The service checks the stored signature too and reports 0 for it.
    EXPECT_EQ(serverVerdict(QStringLiteral("c-zhang")), 0);
}

TEST_F(CardSigningTest, ServerTimeOfZeroSignsTheLocalClock)
{
    ASSERT_NO_FATAL_FAILURE(open());
    selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
    // The queued reply replaces only the next getsystemtime answer, with a currenttime of 0.
    reply("getsystemtime", framed("getsystemtime", 0, R"({"currenttime":0})"));
    chooseSigner();
    // before and the later NowUnixMs() bracket the call, so the uploaded time must be a local
    // reading taken while signing.
    const qint64 before = NowUnixMs();
    page->menu_e_SignCardClick();
    const qint64 time = bodiesOf("uploadsign_g").at(0)["signtime"].asInt64();
    EXPECT_GE(time, before);
    EXPECT_LE(time, NowUnixMs());
    EXPECT_EQ(serverVerdict(QStringLiteral("c-zhang")), 0) << "the stand-in checked that time";
}

TEST_F(CardSigningTest, RefusalsSayWhyAndLeaveTheCardUnsigned)
{
    // Each case scripts one failure through arrange. It then names the message text and caption
    // that failure must produce and the methods sent before the page gave up.
    const struct {
        const char *what;
        std::function<void(CardSigningTest &)> arrange;
        QString text;
        QString caption;
        std::vector<std::string> sent;
    } cases[] = {
        {"already signed with this certificate",
         [](CardSigningTest &t) { t.reply("uploadsign_g", framed("uploadsign_g", -2204)); },
         QStringLiteral("该名片已经使用此证书签过名"),
         QStringLiteral("已签名"),
         {"getsignstr_g", "getsystemtime", "uploadsign_g"}},
        {"certificate unknown to the service",
         [](CardSigningTest &t) { t.reply("uploadsign_g", framed("uploadsign_g", -2205)); },
         QStringLiteral("服务器没有此证书，请联系管理员上载证书"),
         QStringLiteral("提示"),
         {"getsignstr_g", "getsystemtime", "uploadsign_g"}},
        {"any other refusal",
         [](CardSigningTest &t) { t.reply("uploadsign_g", framed("uploadsign_g", -1)); },
         QStringLiteral("签名失败"),
         QStringLiteral("提示"),
         {"getsignstr_g", "getsystemtime", "uploadsign_g"}},
        {"no text to sign",
         [](CardSigningTest &t) { t.reply("getsignstr_g", framed("getsignstr_g", -1)); },
         QStringLiteral("获取待签名数据失败，请稍后再试"),
         QStringLiteral("提示"),
         {"getsignstr_g"}},
        {"no certificate chosen",
         [](CardSigningTest &t) { t.prompts.choices.clear(); },
         QStringLiteral("没有选择证书,或者是无效的证书"),
         QStringLiteral("提示"),
         {}},
        {"certificate that may not sign",
         [](CardSigningTest &t) {
             // A certificate that can only encipher is imported and chosen with its password. The
             // page turns it away with the same text as no choice at all, before any request.
             t.prompts.choices = {t.importSigner(signingMaterials().encipherOnly)};
             t.prompts.passwords = {signingMaterials().encipherOnly.password};
         },
         QStringLiteral("没有选择证书,或者是无效的证书"),
         QStringLiteral("提示"),
         {}},
    };
    ASSERT_NO_FATAL_FAILURE(open());
    // Every case fails, so the card is still unsigned when the next case starts. A case that
    // signed would turn the next attempt into the already-signed question.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TCardTreeNode *zhang = selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
        // Requests and shown boxes are cleared for each case, so each comparison sees only that
        // case's attempt.
        forgetRequests();
        ui.boxes.shown.clear();
        // chooseSigner runs before arrange, so a case can overwrite or clear the scripted choice.
        chooseSigner();
        c.arrange(*this);
        page->menu_e_SignCardClick();
        EXPECT_EQ(methodsSent(), c.sent);
        ASSERT_EQ(ui.boxes.shown.size(), 1u);
        EXPECT_EQ(ui.boxes.last().text, c.text);
        EXPECT_EQ(ui.boxes.last().caption, c.caption);
        // All refusals show a warning, unlike the plain success box of the first test.
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
        EXPECT_EQ(zhang->Card()->selfsign, 0);
        // Row 0 of the card list still shows the unsigned text in the sign column.
        EXPECT_EQ(rows()->Text(0, TCardListModel::ColSign), QStringLiteral("未签名"));
    }
}

TEST_F(CardSigningTest, ASignedOrLocalCardIsSignedOnlyAfterAsking)
{
    // A local card awaiting review has not been uploaded. Signing it is turned away with a
    // message, before any request or certificate chooser.
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    selectCard(QStringLiteral("研发部"), QStringLiteral("赵敏"));
    chooseSigner();
    forgetRequests();
    page->menu_e_SignCardClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("请先上载后再签名"));
    EXPECT_TRUE(methodsSent().empty());
    EXPECT_TRUE(prompts.chooserTargets.empty());

    TCardTreeNode *zhang = selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
    page->menu_e_SignCardClick();
    ASSERT_EQ(zhang->Card()->selfsign, 1);
    // The answer is queued before the click, so the already-signed question gets No and nothing is
    // requested after it.
    ui.boxes.answer(ui::MsgAnswer::No);
    chooseSigner();
    forgetRequests();
    page->menu_e_SignCardClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("名片[ 张三 ]已经签名！\n是否继续签名？"));
    EXPECT_EQ(ui.boxes.last().buttons, ui::MsgButtons::YesNo);
    EXPECT_TRUE(methodsSent().empty());
}

TEST_F(CardSigningTest, DepartmentSigningSignsItsUploadedUnsignedCardsOnly)
{
    // Adds three server cards. Two are uploaded, unsigned cards in 研发部, and one sits in the
    // sub-department d-rd-web. Each has a minimal card XML holding its name.
    reseed([](Json::Value &s) {
        const auto card = [](const char *cardId, const char *dept, const char *name, int sort) {
            Json::Value c;
            c["cardid"] = cardId;
            c["departid"] = dept;
            c["alias"] = name;
            c["status"] = 0;
            c["sort"] = sort;
            c["carddata"] =
                std::string("<C><S><NO>1</NO><I><TP>101</TP><T>") + name + "</T></I></S></C>";
            return c;
        };
        s["cards"].append(card("c-wu", "d-rd", "吴七", 200));
        s["cards"].append(card("c-zheng", "d-rd", "郑八", 300));
        s["cards"].append(card("c-web", "d-rd-web", "网页", 100));
    });
    // A local card in the same department, which the batch must leave out.
    addLocalCard(QStringLiteral("赵敏"), CardStatusAwaitingReview, QStringLiteral("d-rd"));
    ASSERT_NO_FATAL_FAILURE(open());
    // 张三 signed already.
    selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
    chooseSigner();
    page->menu_e_SignCardClick();

    TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
    select(rd);
    forgetRequests();
    ui.boxes.shown.clear();
    // Yes is queued for the batch's confirmation question.
    ui.boxes.answer(ui::MsgAnswer::Yes);
    // The batch signs with legacySigner, imported for this test alone.
    prompts.choices = {importSigner(signingMaterials().legacySigner)};
    prompts.passwords = {signingMaterials().legacySigner.password};
    page->menu_e_SignCardMultClick();

    ASSERT_EQ(ui.boxes.shown.size(), 1u) << "no message reports the batch's success";
    EXPECT_EQ(ui.boxes.shown[0].text,
              QStringLiteral("您确定要签名[ 研发部 ]下未签名的名片吗？\n不含本地名片"));
    EXPECT_EQ(ui.boxes.shown[0].icon, ui::MsgIcon::Question);
    EXPECT_EQ(prompts.chooserTargets.back(), QStringLiteral("待签名部门：研发部"));
    // Collects the card ids of the uploads in the order sent. Only the two unsigned server cards
    // of 研发部 appear: not 张三, not the local card, not the sub-department's card.
    std::vector<std::string> signedIds;
    for (const Json::Value &b : bodiesOf("uploadsign_g"))
        signedIds.push_back(b["cardid"].asString());
    EXPECT_EQ(signedIds, (std::vector<std::string>{"c-wu", "c-zheng"}));
    EXPECT_EQ(methodsSent().back(), "browcard_g") << "the department is loaded again";
    EXPECT_EQ(child(rd, QStringLiteral("吴七"))->Card()->selfsign, 1);
    // After the reload the department node is expanded again.
    EXPECT_TRUE(rd->isExpanded());
    for (const char *cardid : {"c-wu", "c-zheng"})
        EXPECT_EQ(serverVerdict(QString::fromLatin1(cardid)), 0) << cardid;
    EXPECT_EQ(serverVerdict(QStringLiteral("c-web")), 1) << "sub-departments are left alone";
}

TEST_F(CardSigningTest, DepartmentSigningAsksWhetherToGoOnAfterAFailure)
{
    reseed([](Json::Value &s) {
        // Copies the seed's first card under a new id, name and sort, so 研发部 holds 张三 followed by
        // 吴七.
        Json::Value c = s["cards"][0];
        c["cardid"] = "c-wu";
        c["alias"] = "吴七";
        c["sort"] = 200;
        s["cards"].append(c);
    });
    ASSERT_NO_FATAL_FAILURE(open());
    const struct {
        ui::MsgAnswer goOn;
        std::vector<std::string> uploaded;
    } cases[] = {{ui::MsgAnswer::No, {}}, {ui::MsgAnswer::Yes, {"c-wu"}}};
    for (const auto &c : cases) {
        TCardTreeNode *rd = child(page->RootNode(), QStringLiteral("研发部"));
        select(rd);
        forgetRequests();
        ui.boxes.shown.clear();
        // 张三 has nothing to sign.
        reply("getsignstr_g", framed("getsignstr_g", 0, R"({"signstr":""})"));
        // Two answers, used in order: Yes starts the batch, then goOn answers the question that
        // follows the failure.
        ui.boxes.answer(ui::MsgAnswer::Yes);
        ui.boxes.answer(c.goOn);
        chooseSigner();
        page->menu_e_SignCardMultClick();
        // Only the confirmation and the failure question are shown.
        ASSERT_EQ(ui.boxes.shown.size(), 2u);
        EXPECT_EQ(ui.boxes.last().text,
                  QStringLiteral("名片[ 张三 ]签名失败！\n是否继续签名后面未签名的名片？"));
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning);
        std::vector<std::string> uploaded;
        for (const Json::Value &b : bodiesOf("uploadsign_g"))
            uploaded.push_back(b["cardid"].asString());
        EXPECT_EQ(uploaded, c.uploaded);
        EXPECT_EQ(methodsSent().back(), "browcard_g") << "reloaded all the same";
    }
}

TEST_F(CardSigningTest, DepartmentWithNothingToSignSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(open());
    selectCard(QStringLiteral("市场部"), QStringLiteral("李四"));
    chooseSigner();
    // Signing 李四 first leaves 市场部 with nothing to sign, so the batch stops at a message and sends
    // no request.
    page->menu_e_SignCardClick();
    select(child(page->RootNode(), QStringLiteral("市场部")));
    forgetRequests();
    ui.boxes.shown.clear();
    page->menu_e_SignCardMultClick();
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("没有需要签名的名片"));
    EXPECT_TRUE(methodsSent().empty());
}

TEST_F(CardSigningTest, VerifyingShowsWhoSignedAndWhen)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *zhang = selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
    // On an unsigned card, verifying only says there is nothing to check.
    page->menu_s_vertifySignClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("未签名！无需校验！"));

    chooseSigner();
    page->menu_e_SignCardClick();
    ASSERT_EQ(zhang->Card()->selfsign, 1);
    // The uploaded signtime is kept to compare with the time the verify message shows.
    const qint64 time = bodiesOf("uploadsign_g").at(0)["signtime"].asInt64();
    forgetRequests();
    page->menu_s_vertifySignClick();
    EXPECT_EQ(methodsSent(), std::vector<std::string>{"verifysigncard_g"});
    EXPECT_EQ(ui.boxes.last().caption, QStringLiteral("校验签名成功"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::None);
    EXPECT_TRUE(ui.boxes.last().text.startsWith(QStringLiteral("签名信息：张三\n签名时间：")))
        << ui.boxes.last().text.toStdString();
    // Only the two-digit year of the local time is matched, which holds whatever date layout the
    // message uses.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(time);
    EXPECT_TRUE(ui.boxes.last().text.contains(QString::number(local.date().year() % 100)));

    // The two failures show different texts: a verdict whose result is not 0 gives the text
    // without the trailing mark, and a refused call gives it with one. Both warn.
    const struct {
        const char *what;
        std::string reply;
        QString text;
    } failures[] = {
        {"signature no longer verifies",
         framed("verifysigncard_g", 0, R"({"result":1,"signname":"","signtime":0})"),
         QStringLiteral("校验签名失败")},
        {"refused", framed("verifysigncard_g", -1), QStringLiteral("校验签名失败！")},
    };
    for (const auto &f : failures) {
        // Each queued reply answers only the next verify call.
        reply("verifysigncard_g", f.reply);
        page->menu_s_vertifySignClick();
        EXPECT_EQ(ui.boxes.last().text, f.text) << f.what;
        EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::Warning) << f.what;
    }
}

TEST_F(CardSigningTest, WithdrawingASignatureAfterConfirming)
{
    ASSERT_NO_FATAL_FAILURE(open());
    TCardTreeNode *zhang = selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
    // Withdrawing from an unsigned card is refused with a message before any question.
    page->menu_s_cancelSignClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("未签名，无需撤销！"));
    chooseSigner();
    page->menu_e_SignCardClick();

    forgetRequests();
    // No to the confirmation stops the page before cancelsign_g is sent.
    ui.boxes.answer(ui::MsgAnswer::No);
    page->menu_s_cancelSignClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("确定撤销名片[ 张三 ]签名？"));
    EXPECT_TRUE(methodsSent().empty());

    // A refused cancelsign_g shows the failure and leaves selfsign at 1.
    reply("cancelsign_g", framed("cancelsign_g", -1));
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_s_cancelSignClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("撤销签名失败！"));
    EXPECT_EQ(zhang->Card()->selfsign, 1);

    // A fresh Yes is queued because the failed attempt's question used up the earlier one.
    ui.boxes.answer(ui::MsgAnswer::Yes);
    page->menu_s_cancelSignClick();
    EXPECT_EQ(ui.boxes.last().text, QStringLiteral("撤销签名成功"));
    EXPECT_EQ(ui.boxes.last().icon, ui::MsgIcon::None);
    EXPECT_EQ(zhang->Card()->selfsign, 0);
    EXPECT_EQ(zhang->Card()->signcount, 0);
    // The service no longer holds a verifying signature for the card.
    EXPECT_EQ(serverVerdict(QStringLiteral("c-zhang")), 1);
}

TEST_F(CardSigningTest, AnInvalidSessionAfterAFailureAsksForTheLoginAgain)
{
    // The login window that the session check shows is closed; the program's end is recorded.
    int logins = 0;
    // The terminate hook is replaced with an empty function for this test. The hook it returns is
    // put back at the end.
    const auto previousHook = quillet::shell::setTerminateHook([] {});
    QTimer closer;
    // Every 20 ms, looks for a modal window named frmLogin, counts it and closes it, so the login
    // the session check opens does not hold the test.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget();
            w && w->objectName() == QStringLiteral("frmLogin")) {
            ++logins;
            w->close();
        }
    });
    closer.start(20);

    ASSERT_NO_FATAL_FAILURE(open());
    selectCard(QStringLiteral("研发部"), QStringLiteral("张三"));
    chooseSigner();
    page->menu_e_SignCardClick();
    const struct {
        const char *method;
        // A member pointer to one of the page's menu handlers, called on page through ->* below.
        void (TfmQuilletMain::*command)();
        bool confirms; // the command asks first (the card is signed)
        QString text;
    } cases[] = {
        {"verifysigncard_g", &TfmQuilletMain::menu_s_vertifySignClick, false,
         QStringLiteral("校验签名失败！")},
        {"cancelsign_g", &TfmQuilletMain::menu_s_cancelSignClick, true,
         QStringLiteral("撤销签名失败！")},
        {"getsignstr_g", &TfmQuilletMain::menu_e_SignCardClick, true,
         QStringLiteral("获取待签名数据失败，请稍后再试")},
    };
    // Each case replies -5001 to its method. The page must show that command's usual failure text
    // and open the login window exactly once.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        // Termination and the login count are reset so each case counts only its own login.
        quillet::shell::resetTermination();
        logins = 0;
        reply(c.method, framed(c.method, -5001));
        // Withdrawing and signing on the signed card both ask first, so a Yes is queued for them.
        if (c.confirms)
            ui.boxes.answer(ui::MsgAnswer::Yes);
        // Re-armed on each pass so the signing case has a certificate to choose; its failure comes
        // at getsignstr_g, before any upload.
        chooseSigner();
        (page.get()->*c.command)();
        EXPECT_EQ(ui.boxes.last().text, c.text);
        EXPECT_EQ(logins, 1);
    }
    quillet::shell::resetTermination();
    quillet::shell::setTerminateHook(previousHook);
}

} // namespace
