// Server calls against the scripted stand-in: the wire form of "login", the silent re-login, the
// failures that give -404505, the component a call goes through, and the log.
#include "common/TestEnv.h"
#include "core/Ulog.h"
#include "core/uLoginMethod.h"
#include "core/udm_transfer.h"
#include "platform/CodePage.h"
#include "standin/StandIn.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

// Builds a reply body of the form the core reads. For example, entry("foo", -903) gives
// {"returns":[{"foo":{"returnCode":-903}}]}. A non-empty value is added as returnValue; an empty
// value leaves that key out.
std::string entry(const std::string &name, int code, const std::string &value = "")
{
    std::string body = "{\"returns\":[{\"" + name + "\":{\"returnCode\":" + std::to_string(code);
    if (!value.empty())
        body += ",\"returnValue\":" + value;
    return body + "}}]}";
}

// The smallest method: it is named "foo", so main-service calls go to /qu/foo, and its request is
// whatever params holds.
class TFooMethod : public TBaseMethod
{
  public:
    // Init runs from the constructor so that MethodName is set before any call.
    TFooMethod() { Init(); }
    Json::Value params;

  protected:
    void Init() override { MethodName = "foo"; }
    // Empty params give an empty request body, as LogOfAnEmptyRequestAndAnEmptyReply shows.
    void BuildParams() override { Request = params; }
};

class ServerCallTest : public quillet::test::QuilletTest
{
  protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        // Points both components at the scripted server before each test; tests that need other
        // URLs call SetServiceUrls again.
        transfer.SetServiceUrls(url(Service::Main), url(Service::Exhibition));
    }
    QByteArray url(Service s) const { return QByteArray::fromStdString(stand.baseUrl(s)); }
    // Main-service paths are /qu/ followed by the method name.
    static std::string path(const std::string &method) { return "/qu/" + method; }
    // Switches the log on.
    void startLog()
    {
        PrintLog = 1;
        // Creates the log folder so the log file has somewhere to go.
        QDir().mkpath(LogFolderPath());
    }
    // What the log holds so far, decoded, with plain line feeds.
    QString logText() const
    {
        QFile f(LogFilePath());
        f.open(QIODevice::ReadOnly);
        // Code page 936 is decoded and carriage returns are dropped, so expected texts can use
        // plain \n.
        return quillet::platform::fromCodePage936(f.readAll()).remove(QLatin1Char('\r'));
    }

    StandIn stand;
    TdmTransfer transfer;
};

} // namespace

TEST_F(ServerCallTest, LoginGoesOutInTheExpectedWireForm)
{
    stand.enqueue(Service::Main, path("login"),
                  Reply::json(entry("login", 0, R"({"userid":"u9","name":"n"})")));
    tagLoginParam p;
    p.aid = "org@example.cn";
    p.password = QString::fromUtf8("密码1");
    p.version = ClientVersion;
    p.type = 10;
    TLoginMethod m;
    m.Param = &p;

    // RunMethod returns the code and also sets LastResultCode, unlike Execute (see
    // TimedOutSessionLogsInOnceAndResends).
    EXPECT_EQ(RunMethod(m), 0);
    EXPECT_EQ(LastResultCode, 0);
    EXPECT_EQ(m.GetItemAs<tagLoginParam>(0)->userid, "u9");

    const auto requests = stand.requests(Service::Main);
    ASSERT_EQ(requests.size(), 1u);
    const auto &r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/qu/login");
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.version, "HTTP/1.0");
    // Keys come out sorted, lang is 0, and the body ends with a line feed; Content-Length below
    // must match this exact size.
    EXPECT_EQ(r.body, "{\"aid\":\"org@example.cn\",\"lang\":0,\"password\":\"密码1\",\"type\":10,"
                      "\"version\":\"2.0.2.0.12\"}\n");
    EXPECT_EQ(r.header("Content-Type"), "text/plain;charset=UTF-8");
    EXPECT_EQ(r.header("Accept"), "text/html, */*");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
}

TEST_F(ServerCallTest, TimedOutSessionLogsInOnceAndResends)
{
    // Account and password used by the silent re-login after -903.
    SetSessionLogin("org@example.cn", "pw");
    stand.enqueue(Service::Main, path("foo"), Reply::json(entry("foo", -903)));
    Reply login = Reply::json(entry("login", 0, "{}"));
    // The cookie from the login reply is the one the resend must carry.
    login.headers = {{"Set-Cookie", "JSESSIONID=fresh42; Path=/qu"}};
    stand.enqueue(Service::Main, path("login"), login);
    stand.enqueue(Service::Main, path("foo"), Reply::json(entry("foo", 0)));

    TFooMethod m;
    m.params["id"] = 5;
    // A sentinel value; Execute leaves it untouched.
    LastResultCode = 77;
    EXPECT_TRUE(m.Execute());
    EXPECT_EQ(m.GetCode(), 0);
    EXPECT_EQ(LastResultCode, 77) << "the method object never writes it";

    const auto requests = stand.requests(Service::Main);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/qu/foo");
    EXPECT_EQ(requests[1].path, "/qu/login");
    EXPECT_EQ(requests[1].body, "{\"aid\":\"org@example.cn\",\"lang\":0,\"password\":\"pw\","
                                "\"type\":10,\"version\":\"2.0.2.0.12\"}\n");
    EXPECT_EQ(requests[2].path, "/qu/foo");
    // The resend repeats the first request byte for byte.
    EXPECT_EQ(requests[2].body, requests[0].body);
    EXPECT_EQ(requests[2].header("Cookie"), "JSESSIONID=fresh42") << "the renewed session";
}

TEST_F(ServerCallTest, ReloginOutcomes)
{
    struct Case {
        const char *what;
        std::vector<Reply> foo;
        std::vector<Reply> login;
        int code;
        size_t requests;
    };
    // A refused or failed re-login returns the original -903 after 2 requests. A second -903 after
    // a re-login is not retried, so 3 requests; login code 100 counts as success there. A -903
    // given as an object also triggers the re-login. Only -903 does, so -5001 ends after 1
    // request.
    const Case cases[] = {
        {"refused re-login keeps -903",
         {Reply::json(entry("foo", -903))},
         {Reply::json(entry("login", -905))},
         -903,
         2},
        {"failed re-login round trip keeps -903",
         {Reply::json(entry("foo", -903))},
         {Reply{500, ""}},
         -903,
         2},
        {"a second -903 is final",
         {Reply::json(entry("foo", -903)), Reply::json(entry("foo", -903))},
         {Reply::json(entry("login", 100))},
         -903,
         3},
        {"object-form -903 counts",
         {Reply::json(R"({"returns":[{"foo":{"returnCode":{"code":-903,"tip":"t"}}}]})"),
          Reply::json(entry("foo", 3))},
         {Reply::json(entry("login", 0))},
         3,
         3},
        {"-5001 is left alone", {Reply::json(entry("foo", -5001))}, {}, -5001, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the queues and recorded requests so each case counts only its own requests.
        stand.reset();
        for (const Reply &r : c.foo)
            stand.enqueue(Service::Main, path("foo"), r);
        for (const Reply &r : c.login)
            stand.enqueue(Service::Main, path("login"), r);
        TFooMethod m;
        EXPECT_EQ(RunMethod(m), c.code);
        EXPECT_EQ(stand.requests(Service::Main).size(), c.requests);
    }
}

TEST_F(ServerCallTest, LoginIsNeverRetried)
{
    // A fallback would answer any number of logins, so the single request shows login is not
    // followed by another login.
    stand.setFallback(Service::Main, path("login"), Reply::json(entry("login", -903)));
    tagLoginParam p;
    TLoginMethod m;
    m.Param = &p;
    EXPECT_EQ(RunMethod(m), -903);
    EXPECT_EQ(stand.requests(Service::Main).size(), 1u);
    // Default tagLoginParam fields still go out as empty strings and zeros.
    EXPECT_EQ(stand.requests(Service::Main)[0].body,
              "{\"aid\":\"\",\"lang\":0,\"password\":\"\",\"type\":0,\"version\":\"\"}\n")
        << "empty texts still go out";
}

TEST_F(ServerCallTest, NothingUsableGivesNoReplyCode)
{
    struct Case {
        const char *what;
        Reply reply;
    };
    // Every case ends in kNoReplyCode: an error status even with valid JSON, an empty or non-JSON
    // body, a dropped or cut connection, and a leading NUL.
    const Case cases[] = {
        {"error status with a JSON body", Reply{500, entry("foo", 0)}},
        {"not found", Reply{404, ""}},
        {"empty body", Reply::json("")},
        {"HTML page", Reply::json("<html><body>busy</body></html>")},
        {"dropped connection", Reply{.dropConnection = true}},
        {"cut-short body", Reply{.body = entry("foo", 0), .truncateAfter = 10}},
        {"NUL before anything", Reply::json(std::string("\0{}", 3))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stand.enqueue(Service::Main, path("foo"), c.reply);
        TFooMethod m;
        EXPECT_EQ(RunMethod(m), kNoReplyCode);
        EXPECT_EQ(LastResultCode, kNoReplyCode);
    }
    TFooMethod m;
    // BaseUrl overrides the service URL for this call; port 1 on loopback has no listener.
    m.BaseUrl = "http://127.0.0.1:1/qu/";
    EXPECT_EQ(RunMethod(m), kNoReplyCode) << "nobody listening";
}

TEST_F(ServerCallTest, SlowAndOversizedRepliesFailWithNothingHalfRead)
{
    // 1001 items, so the list reply is large enough for the size limit below to matter.
    std::string items = "1";
    for (int i = 0; i < 1000; ++i)
        items += ",1";
    const std::string list = entry("foo", 0, "[" + items + "]");
    struct Case {
        const char *what;
        TTransferLimits limits;
        Reply reply;
    };
    // One byte every 300 ms never lets the read time-out fire: 12 s without the limits.
    const Reply trickle{.body = entry("foo", 0), .byteIntervalMs = 300};
    const Case cases[] = {
        {"below the low speed", {.lowSpeedBytes = 100, .lowSpeedSeconds = 1}, trickle},
        {"past the total time", {.jsonTotalMs = 1000, .lowSpeedBytes = 0}, trickle},
        {"over the size limit", {.maxJsonReplyBytes = list.size() - 1}, Reply::json(list)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Fields not named in the initializer keep their default initializers.
        transfer.SetLimits(c.limits);
        stand.enqueue(Service::Main, path("foo"), c.reply);
        TFooMethod m;
        EXPECT_EQ(RunMethod(m), kNoReplyCode);
        // A refused or slow reply leaves no entries, not a partly read list.
        EXPECT_EQ(m.GetCount(), kNoEntryCode);
    }
    transfer.SetLimits({.maxJsonReplyBytes = list.size()});
    stand.enqueue(Service::Main, path("foo"), Reply::json(list));
    TFooMethod m;
    EXPECT_EQ(RunMethod(m), 0) << "a reply of the limit's size is taken";
}

TEST_F(ServerCallTest, ARefusedReplyIsLoggedWithItsSizeAndTheLimit)
{
    startLog();
    // The two big replies below are 2000 bytes against this 1000-byte limit.
    transfer.SetLimits({.maxJsonReplyBytes = 1000});
    const std::string big(2000, 'x');
    struct Case {
        const char *what;
        Reply reply;
        const char *logged; // a pattern; "" when nothing was refused
    };
    // With Content-Length the exact size is known; the raw reply has none, so only a lower bound
    // is logged; a lost connection logs no refusal.
    const Case cases[] = {
        {"announced", Reply::json(big),
         R"(foo: reply refused: The reply of 2000 bytes is over the limit of 1000 bytes\.)"},
        {"unannounced", Reply{.raw = "HTTP/1.0 200 OK\r\n\r\n" + big},
         R"(foo: reply refused: The reply of at least \d+ bytes is over the limit of 1000 bytes\.)"},
        {"lost connection", Reply{.dropConnection = true}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed per case so each pattern is matched against this case's log alone.
        QFile::remove(LogFilePath());
        stand.enqueue(Service::Main, path("foo"), c.reply);
        TFooMethod m;
        EXPECT_EQ(RunMethod(m), kNoReplyCode);
        EXPECT_EQ(LastResultCode, kNoReplyCode);
        const QString log = logText();
        // An empty pattern means that nothing was refused.
        if (*c.logged)
            EXPECT_TRUE(log.contains(QRegularExpression(QString::fromLatin1(c.logged))))
                << log.toStdString();
        else
            EXPECT_FALSE(log.contains("refused")) << log.toStdString();
    }
    // The log really is written, so the missing "refused" above means something.
    EXPECT_TRUE(logText().contains("method:foo")) << "the log is on";
}

TEST_F(ServerCallTest, AHugeReplyIsLoggedCutShort)
{
    startLog();
    std::string items;
    // "7" then ",7", so items is 399999 characters and the reply is well over the log's cut.
    for (int i = 0; i < 200000; ++i)
        items += i ? ",7" : "7";
    // The secret is written before the list, which the cut ends.
    const std::string reply =
        "{\"pwd\":\"secret-9\",\"returnCode\":0,\"returnValue\":[" + items + "]}";
    stand.enqueue(Service::Main, path("foo"), Reply::json(reply));
    TFooMethod m;
    // The call itself reads the whole reply; only its copy in the log is cut.
    EXPECT_EQ(RunMethod(m), 0);
    EXPECT_EQ(m.GetCount(), 200000) << "the reply itself is read whole";
    const QString log = logText();
    EXPECT_LT(log.size(), 1200 * 1024);
    // The log names the full length of the reply it cut.
    EXPECT_TRUE(log.contains(QStringLiteral("cut short; %1 characters in all").arg(reply.size())));
    EXPECT_TRUE(log.contains("\"pwd\" : \"***\""));
    EXPECT_FALSE(log.contains("secret-9"));
}

TEST_F(ServerCallTest, ReplyIsCutAtTheFirstNulByte)
{
    // The JSON reader would skip the tail anyway; the text handed back shows the cut.
    const std::string tail("\0garbage", 8);
    stand.enqueue(Service::Main, path("foo"), Reply::json(entry("foo", 4) + tail));
    // The text returned stops before the NUL, and the tail is dropped.
    EXPECT_EQ(transfer.PostJson("foo", QString(), QByteArray()),
              QString::fromStdString(entry("foo", 4)));
    stand.enqueue(Service::Main, path("foo"), Reply::json(entry("foo", 4) + tail));
    TFooMethod m;
    EXPECT_EQ(RunMethod(m), 4);
}

TEST_F(ServerCallTest, SessionIdFromTheMainServiceCookie)
{
    struct Case {
        const char *setCookie; // nullptr: no header
        const char *expected;
    };
    // Cases run in order and share the transport, so a missing header or a bare "JSESSIONID="
    // keeps the previous id "xyz". The id is read from the 12th character up to ";", whatever name
    // comes first: "SESSIONXYZ=;rest" has ";" there and gives "".
    const Case cases[] = {
        {"JSESSIONID=abc123; Path=/qu; HttpOnly", "abc123"},
        {"JSESSIONID=abc123", "abc123"},
        {"JSESSIONID=xyz", "xyz"},
        {nullptr, "xyz"},                 // kept
        {"JSESSIONID=", "xyz"},           // too short: kept
        {"a=b;c=JSESSIONID=1234567", ""}, // ";" before the 12th character
        {"SESSIONXYZ=;rest", ""},         // ";" is the 12th character
        {"JSESSIONID=ab;", "ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setCookie ? c.setCookie : "none");
        Reply r = Reply::json(entry("foo", 0));
        if (c.setCookie)
            r.headers = {{"Set-Cookie", c.setCookie}, {"Set-Cookie", "second=ignored"}};
        stand.enqueue(Service::Main, path("foo"), r);
        TFooMethod m;
        RunMethod(m);
        EXPECT_EQ(transfer.SessionCookie(), c.expected);
    }
}

TEST_F(ServerCallTest, ExhibitionCallsUseTheirOwnComponent)
{
    const std::string exPath = "/zhanhui/manage/foo";
    Reply main = Reply::json(entry("foo", 0));
    main.headers = {{"Set-Cookie", "JSESSIONID=mainid"}};
    stand.enqueue(Service::Main, path("foo"), main);
    Reply ex = Reply::json(entry("foo", 0));
    ex.headers = {{"Set-Cookie", "JSESSIONID=exhibit"}};
    stand.enqueue(Service::Exhibition, exPath, ex);
    // The fallback answers m3 after the queued reply is used by m2.
    stand.setFallback(Service::Exhibition, exPath, Reply::json(entry("foo", 0)));

    TFooMethod m1;
    RunMethod(m1);
    TFooMethod m2;
    // An override equal to the exhibition URL routes the call through the exhibition component.
    m2.BaseUrl = url(Service::Exhibition);
    EXPECT_EQ(RunMethod(m2), 0);
    TFooMethod m3;
    m3.BaseUrl = url(Service::Exhibition);
    RunMethod(m3);

    const auto exRequests = stand.requests(Service::Exhibition);
    ASSERT_EQ(exRequests.size(), 2u);
    // That component sends JSON content, unlike the main one.
    EXPECT_EQ(exRequests[0].header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(exRequests[0].header("Cookie"), "") << "the main session stays with its component";
    EXPECT_EQ(exRequests[1].header("Cookie"), "JSESSIONID=exhibit");
    EXPECT_EQ(transfer.SessionCookie(), "mainid") << "read from the main component only";
}

// The override is compared with the exhibition URL case-sensitively, so the upper-case path goes
// through the main component and its text/plain header, though it reaches the exhibition server.
TEST_F(ServerCallTest, AnOverrideThatDiffersInCaseGoesThroughTheMainComponent)
{
    QByteArray upper = url(Service::Exhibition);
    upper.replace("zhanhui", "ZHANHUI");
    transfer.SetServiceUrls(url(Service::Main), url(Service::Exhibition));
    stand.setFallback(Service::Exhibition, "/ZHANHUI/manage/foo", Reply::json(entry("foo", 0)));
    TFooMethod m;
    m.BaseUrl = upper;
    EXPECT_EQ(RunMethod(m), 0);
    ASSERT_EQ(stand.requests(Service::Exhibition).size(), 1u);
    EXPECT_EQ(stand.requests(Service::Exhibition)[0].header("Content-Type"),
              "text/plain;charset=UTF-8");
}

// With equal URLs every call takes the exhibition path: JSON content, and the main component's
// cookie stays empty.
TEST_F(ServerCallTest, SameUrlForBothServicesSendsEverythingAsExhibition)
{
    transfer.SetServiceUrls(url(Service::Main), url(Service::Main));
    Reply r = Reply::json(entry("foo", 0));
    r.headers = {{"Set-Cookie", "JSESSIONID=changed"}};
    stand.setFallback(Service::Main, path("foo"), r);
    TFooMethod m;
    EXPECT_EQ(RunMethod(m), 0);
    EXPECT_EQ(stand.requests(Service::Main)[0].header("Content-Type"),
              "application/json;charset=UTF-8");
    EXPECT_EQ(transfer.SessionCookie(), "");
}

TEST_F(ServerCallTest, LogShowsCallsWithoutSecrets)
{
    startLog();
    SetSessionLogin("org@example.cn", "s3cret-pw");
    stand.enqueue(Service::Main, path("foo"), Reply::json(entry("foo", -903)));
    stand.enqueue(Service::Main, path("login"),
                  Reply::json(entry("login", 0, R"({"sessionid":"SID-77","name":"单位"})")));
    stand.enqueue(Service::Main, path("foo"), Reply::json("<html>维护中</html>"));
    TFooMethod m;
    m.params["oldpass"] = "old-secret";
    m.params["newpass"] = "new-secret";
    // Masking reaches nested objects as well.
    m.params["nested"]["pwd"] = "pwd-secret";
    m.params["name"] = "公司";
    EXPECT_EQ(RunMethod(m), kNoReplyCode);

    const QString log = logText();
    // Neither the re-login password, the masked parameters nor the session id from the login reply
    // may appear anywhere in the log.
    for (const char *secret : {"s3cret-pw", "old-secret", "new-secret", "pwd-secret", "SID-77"})
        EXPECT_FALSE(log.contains(QLatin1StringView(secret))) << secret;
    EXPECT_TRUE(log.contains("method:foo"));
    EXPECT_TRUE(log.contains("method:login"));
    EXPECT_TRUE(log.contains("\"password\" : \"***\""));
    EXPECT_TRUE(log.contains("\"oldpass\" : \"***\""));
    EXPECT_TRUE(log.contains(QString::fromUtf8("\"name\" : \"公司\"")));
    EXPECT_TRUE(log.contains(QString::fromUtf8("\"name\" : \"单位\"")));
    // A reply that is not JSON is logged exactly as received.
    EXPECT_TRUE(log.contains(QString::fromUtf8("result:\n<html>维护中</html>"))) << "as it came";
}

TEST_F(ServerCallTest, LogOfAnEmptyRequestAndAnEmptyReply)
{
    startLog();
    stand.enqueue(Service::Main, path("foo"), Reply::json(""));
    TFooMethod m;
    EXPECT_EQ(RunMethod(m), kNoReplyCode);
    const QString log = logText();
    // An empty request logs "param:" with nothing after it, and an empty reply adds no result
    // line.
    EXPECT_TRUE(log.endsWith(": param:\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("result:"));
    EXPECT_EQ(stand.requests(Service::Main)[0].body, "");
}

TEST_F(ServerCallTest, JobThreadsAndTheUserInterfaceShareTheTransport)
{
    // Each thread's call is answered -903 once; the re-login and resend of one call never
    // interleave with another call on the same component.
    std::atomic<int> fooCalls{0};
    stand.setHandler(Service::Main, path("foo"), [&](const quillet::standin::Request &) {
        // Alternates -903 and 0 by global count; each call then gets 0 only if its resend directly
        // follows its own first request.
        return Reply::json(entry("foo", fooCalls++ % 2 == 0 ? -903 : 0));
    });
    stand.setFallback(Service::Main, path("login"), Reply::json(entry("login", 0)));
    SetSessionLogin("a", "b");
    // Preset to 1 so that a thread that never writes fails the check.
    std::vector<int> codes(8, 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&codes, i] {
            TFooMethod m;
            codes[i] = RunMethod(m);
        });
    for (auto &t : threads)
        t.join();
    for (int code : codes)
        EXPECT_EQ(code, 0);
    const auto requests = stand.requests(Service::Main);
    // 8 calls, each foo, login, foo: 24 requests in unbroken triples.
    ASSERT_EQ(requests.size(), 24u);
    for (size_t i = 0; i < requests.size(); i += 3) {
        EXPECT_EQ(requests[i].path, "/qu/foo");
        EXPECT_EQ(requests[i + 1].path, "/qu/login");
        EXPECT_EQ(requests[i + 2].path, "/qu/foo");
    }
}
