// The stream transfers, their progress, and the reachability grade of the transport.
#include "common/FaultInjection.h"
#include "core/udm_transfer.h"
#include "platform/CodePage.h"
#include "standin/StandIn.h"

#include <QBuffer>
#include <deque>
#include <gtest/gtest.h>

using quillet::platform::EchoError;
using quillet::platform::EchoReply;
using quillet::platform::HttpError;
using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

// Echo replies from a script: a round-trip time in ms, -1 for a lost echo, -2 for an error.
class ScriptedEcho : public quillet::platform::EchoClient
{
  public:
    // calls and host point at the test's locals, so they can still be read after the transfer
    // takes ownership of the client.
    explicit ScriptedEcho(std::deque<int> script, int *calls, std::string *host)
        : script_(std::move(script)), calls_(calls), host_(host)
    {
    }
    // Only the host is kept; the port is ignored.
    void setTarget(const std::string &host, int) override { *host_ = host; }
    EchoReply echo() override
    {
        ++*calls_;
        // An exhausted script answers as a lost echo, so a measurement that asks for more echoes
        // than scripted sees losses.
        const int next = script_.empty() ? -1 : script_.front();
        if (!script_.empty())
            script_.pop_front();
        // -2 raises EchoError, any other negative value gives an empty EchoReply, and a value of
        // zero or more gives a reply with that round-trip time.
        if (next == -2)
            throw EchoError("cannot resolve");
        return next < 0 ? EchoReply{} : EchoReply{true, next};
    }

  private:
    std::deque<int> script_;
    int *calls_;
    std::string *host_;
};

// repeat(6, 5, repeat(4, 60)) gives six 5s followed by four 60s, ten echoes in all.
std::deque<int> repeat(int n, int ms, std::deque<int> tail = {})
{
    std::deque<int> d(n, ms);
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

class TransferTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        transfer.SetServiceUrls(QByteArray::fromStdString(stand.baseUrl(Service::Main)),
                                QByteArray::fromStdString(stand.baseUrl(Service::Exhibition)));
    }
    StandIn stand;
    TdmTransfer transfer;
};

} // namespace

TEST_F(TransferTest, ReachabilityGrades)
{
    struct Case {
        const char *what;
        std::deque<int> script;
        int grade;
        int echoes;
    };
    // The cases expect ten echoes per measurement. Six under 10 ms give grade 1; five under 10
    // with the rest at 15 give 2; eight under 30 give 3; nine under 50 give 4; nine under 100 give
    // 5; anything fewer gives 100. A raised echo stops at once and keeps what was already counted.
    const Case cases[] = {
        {"ten of 5 ms", repeat(10, 5), 1, 10},
        {"six of 5 and four of 60", repeat(6, 5, repeat(4, 60)), 1, 10},
        {"five of 5 and five of 15", repeat(5, 5, repeat(5, 15)), 2, 10},
        {"eight under 30", repeat(8, 25, repeat(2, 200)), 3, 10},
        {"nine under 50", repeat(9, 45, {-1}), 4, 10},
        {"nine of 60 and one lost", repeat(9, 60, {-1}), 5, 10},
        {"ten of 150", repeat(10, 150), 100, 10},
        {"eight of 60", repeat(8, 60, {-1, -1}), 100, 10},
        {"boundaries: 10 ms is not under 10", repeat(10, 10), 2, 10},
        {"unresolvable host", {-2}, 100, 1},
        {"an error after replies keeps what was counted", repeat(6, 3, {-2}), 1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        std::string host;
        transfer.SetEchoClient(std::make_unique<ScriptedEcho>(c.script, &calls, &host));
        // The URL carries a scheme, a port and a path, yet the echo client must receive the bare
        // host name.
        EXPECT_EQ(transfer.GetReachabilityGrade("http://service.example:8080/qu/"), c.grade);
        EXPECT_EQ(calls, c.echoes);
        EXPECT_EQ(host, "service.example");
    }
    // The counters read after the loop belong to the last case: six replies, then an error.
    EXPECT_EQ(transfer.PingFailed, 10) << "an echo that raised ends the measurement";
}

TEST_F(TransferTest, LostEchoesAreCounted)
{
    int calls = 0;
    std::string host;
    transfer.SetEchoClient(
        std::make_unique<ScriptedEcho>(repeat(7, 1, {-1, -1, 100}), &calls, &host));
    // Seven echoes at 1 ms are enough for grade 1, despite the two lost echoes and the one at 100
    // ms.
    EXPECT_EQ(transfer.GetReachabilityGrade("http://h/"), 1);
    EXPECT_EQ(transfer.PingFailed, 102);
    EXPECT_EQ(transfer.PingUnder10, 7);
    EXPECT_EQ(transfer.PingUnder100, 0) << "100 ms counts nowhere";
}

TEST_F(TransferTest, RealEchoToLoopbackGradesBest)
{
    EXPECT_EQ(
        transfer.GetReachabilityGrade(QByteArray::fromStdString(stand.baseUrl(Service::Main))), 1);
}

TEST_F(TransferTest, PostToStreamSendsUtf8PlainTextAndRewinds)
{
    // The reply sets a cookie that the transfer must not adopt; this is checked at the end.
    Reply r{.body = "font-bytes", .contentType = "application/octet-stream"};
    r.headers = {{"Set-Cookie", "JSESSIONID=notthesession"}};
    stand.enqueue(Service::Main, "/fonts/download", r);
    QBuffer reply;
    reply.open(QIODevice::ReadWrite);
    const QByteArray ansi =
        quillet::platform::toCodePage936(QString::fromUtf8("{\"fontname\":\"宋体\"}"));
    // "download" is appended to the explicit /fonts/ base, which reaches the path where the reply
    // was queued.
    EXPECT_EQ(transfer.PostToStream(
                  "download", ansi,
                  QByteArray::fromStdString(
                      "http://127.0.0.1:" + std::to_string(stand.port(Service::Main)) + "/fonts/"),
                  reply, 0),
              200);
    // PostToStream leaves the stream rewound, so the caller can read the reply at once.
    EXPECT_EQ(reply.pos(), 0);
    EXPECT_EQ(reply.readAll(), "font-bytes");
    const auto req = stand.requests(Service::Main).at(0);
    EXPECT_EQ(req.body, "{\"fontname\":\"宋体\"}");
    EXPECT_EQ(req.header("Content-Type"), "text/plain");
    EXPECT_EQ(transfer.SessionCookie(), "") << "the session id is taken from JSON posts only";
}

TEST_F(TransferTest, StreamTransfersRaiseOnErrorStatuses)
{
    // Each failure is queued on its own path and consumed by the matching call below.
    stand.enqueue(Service::Main, "/qu/download.qu", Reply{404, "<html>gone</html>"});
    stand.enqueue(Service::Main, "/qu/upload.qu", Reply{500, "no"});
    stand.enqueue(Service::Main, "/qu/download", Reply{.dropConnection = true});
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    try {
        transfer.GetToStream("download.qu?resid=1", out, "", 0);
        ADD_FAILURE() << "no error";
    } catch (const HttpError &e) {
        EXPECT_EQ(e.status(), 404);
    }
    // Nothing of the 404 page is written to the stream.
    EXPECT_EQ(out.size(), 0);
    QBuffer body;
    body.setData("raw");
    body.open(QIODevice::ReadOnly);
    EXPECT_THROW(transfer.PostMultipart("upload.qu?groupid=g", body, ""), HttpError);
    // With an empty base, the request goes to the main service's /qu/download, where the dropped
    // connection waits.
    EXPECT_THROW(transfer.PostToStream("download", "{}", "", out, 0), HttpError);
}

TEST_F(TransferTest, UploadWhoseBodyCannotBeReadSendsNothing)
{
    stand.enqueue(Service::Main, "/qu/upload.qu", Reply::json("{\"ok\":1}"));
    quillet::test::FailingDevice body(10, QByteArray(100, 'b'));
    EXPECT_THROW(transfer.PostMultipart("upload.qu?groupid=g1", body, ""), HttpError);
    EXPECT_TRUE(stand.requests(Service::Main, "/qu/upload.qu").empty());
}

TEST_F(TransferTest, UploadSendsTheRawBytesAndDownloadFillsTheStream)
{
    stand.enqueue(Service::Main, "/qu/upload.qu", Reply::json("{\"ok\":1}"));
    // The explicit length of 10 keeps the leading NUL byte, which the constructor from a plain C
    // string would cut off.
    const std::string file("\x00\x01\x02 file \xff", 10);
    stand.enqueue(Service::Main, "/qu/download.qu",
                  Reply{.body = file, .contentType = "application/octet-stream"});

    QBuffer body;
    body.setData(QByteArray::fromStdString(file));
    body.open(QIODevice::ReadOnly);
    EXPECT_EQ(transfer.PostMultipart("upload.qu?groupid=g1&name=a%20b", body, ""), 200);
    const auto up = stand.requests(Service::Main, "/qu/upload.qu").at(0);
    // The query reaches the server unchanged, with its encoded space.
    EXPECT_EQ(up.query, "groupid=g1&name=a%20b");
    EXPECT_EQ(up.header("Content-Type"), "multipart/form-data");
    // The body goes out raw over HTTP/1.0, despite the multipart content type.
    EXPECT_EQ(up.version, "HTTP/1.0");
    EXPECT_EQ(up.body, file);

    qint64 total = -1, last = -1;
    // The first hook receives the total and the second the amount done; after the download both
    // equal the file's 10 bytes.
    transfer.SetProgressHook({[&](qint64 t) { total = t; }, [&](qint64 d) { last = d; }});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(transfer.GetToStream("download.qu?resid=r1", out, "", 0), 200);
    // An empty hook is set so that later transfers on this fixture call no lambda that captured
    // these locals.
    transfer.SetProgressHook({});
    EXPECT_EQ(out.data().toStdString(), file);
    // Unlike PostToStream, GetToStream leaves the stream at its end.
    EXPECT_EQ(out.pos(), static_cast<qint64>(file.size()));
    EXPECT_EQ(total, static_cast<qint64>(file.size()));
    EXPECT_EQ(last, static_cast<qint64>(file.size()));
    EXPECT_EQ(stand.requests(Service::Main, "/qu/download.qu").at(0).query, "resid=r1");
}
