#include "common/ReplyGate.h"
#include "common/UiWait.h"
#include "platform/HttpClient.h"
#include "standin/StandIn.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

using quillet::platform::HttpClient;
using quillet::platform::HttpError;
using quillet::standin::Reply;
using quillet::standin::Request;
using quillet::standin::Service;
using quillet::standin::StandIn;
using quillet::test::kEventWaitMs;
using quillet::test::ReplyGate;

namespace
{

// The tests rely on url(p), used for calls, reaching the same resource that path(p) names when
// queuing replies and reading recorded requests.
class HttpClientTest : public ::testing::Test
{
  protected:
    std::string url(const std::string &path) const { return stand.baseUrl(Service::Main) + path; }
    std::string path(const std::string &p) const { return "/qu/" + p; }

    StandIn stand;
    HttpClient client;
};

} // namespace

TEST_F(HttpClientTest, PostSendsTheConfiguredHeadersAndBodyBytes)
{
    // The three configured values are expected in the request exactly as set.
    client.setAccept("text/html, */*");
    client.setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    client.setContentType("text/plain;charset=UTF-8");
    stand.enqueue(Service::Main, path("m"), Reply::json("{\"ok\":1}"));

    std::string reply;
    // The body holds non-ASCII UTF-8 bytes and a newline. Content-Length must count bytes, not
    // characters.
    const std::string body = "{\"name\":\"\xe5\x90\x8d\"}\n";
    EXPECT_EQ(client.post(url("m"), body, HttpClient::into(reply)), 200);

    EXPECT_EQ(reply, "{\"ok\":1}");
    const auto requests = stand.requests(Service::Main, path("m"));
    ASSERT_EQ(requests.size(), 1u);
    const auto &r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.header("Accept"), "text/html, */*");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.header("Content-Type"), "text/plain;charset=UTF-8");
    EXPECT_EQ(r.header("Content-Length"), std::to_string(body.size()));
    // The request must carry no Expect value, so the body goes out without waiting for an interim
    // reply.
    EXPECT_EQ(r.header("Expect"), "");
}

TEST_F(HttpClientTest, EachInstanceKeepsItsOwnCookies)
{
    Reply login = Reply::json("{}");
    login.headers = {{"Set-Cookie", "JSESSIONID=abc123; Path=/"}};
    stand.enqueue(Service::Main, path("login"), login);
    // A fallback answers both later calls to next, the second coming from another client.
    stand.setFallback(Service::Main, path("next"), Reply::json("{}"));

    std::string sink;
    client.post(url("login"), "", HttpClient::into(sink));
    // lastHeader finds Set-Cookie by a lower-case name.
    EXPECT_EQ(client.lastHeader("set-cookie"), "JSESSIONID=abc123; Path=/");
    client.post(url("next"), "", HttpClient::into(sink));
    HttpClient other;
    other.post(url("next"), "", HttpClient::into(sink));

    const auto requests = stand.requests(Service::Main, path("next"));
    ASSERT_EQ(requests.size(), 2u);
    // The client that received the cookie sends back only its name=value, without the Path
    // attribute.
    EXPECT_EQ(requests[0].header("Cookie"), "JSESSIONID=abc123");
    // A fresh instance sends no cookie, so the cookie store is per instance.
    EXPECT_EQ(requests[1].header("Cookie"), "");
}

TEST_F(HttpClientTest, AFoldedFirstHeaderAfterAnEarlierReplyNeitherCrashesNorLosesCookies)
{
    // libcurl 7.88 read freed memory here when one handle served both replies.
    Reply login = Reply::json("{}");
    login.headers = {{"Set-Cookie", "JSESSIONID=kept; Path=/"}};
    stand.enqueue(Service::Main, path("m"), login);
    // Two malformed raw replies follow the login. The first has a status line with version 20 and
    // a line holding only a colon. The second folds that colon line with a leading blank.
    stand.enqueue(Service::Main, path("m"), Reply{.raw = "HTTP/20\n:\n"});
    stand.enqueue(Service::Main, path("m"), Reply{.raw = "HTTP/20\n :\n"});
    stand.enqueue(Service::Main, path("m"), Reply::json("{\"ok\":1}"));

    std::string sink;
    client.post(url("m"), "", HttpClient::into(sink));
    // Each malformed reply may be returned or thrown; what matters is that the client stays usable
    // afterwards.
    for (int i = 0; i < 2; ++i) {
        try {
            client.post(url("m"), "", HttpClient::into(sink));
        } catch (const HttpError &) {
            // a failure is the right answer to such a reply
        }
    }
    std::string reply;
    EXPECT_EQ(client.post(url("m"), "", HttpClient::into(reply)), 200);
    EXPECT_EQ(reply, "{\"ok\":1}");
    const auto requests = stand.requests(Service::Main, path("m"));
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].header("Cookie"), "JSESSIONID=kept");
}

TEST_F(HttpClientTest, FailuresRaiseAndKeepErrorPagesOutOfTheSink)
{
    struct Case {
        const char *what;
        Reply reply;
        // Status 0 is expected where no HTTP status was received: a dropped connection or a reply
        // cut short.
        int status;
    };
    const Case cases[] = {
        {"error status", Reply{404, "<html>not here</html>"}, 404},
        {"server error", Reply{500, "oops"}, 500},
        {"dropped connection", Reply{.dropConnection = true}, 0},
        {"cut-short body", Reply{.body = "0123456789", .truncateAfter = 4}, 0},
        // libcurl itself takes a close inside the headers for the reply's end.
        {"cut inside the headers", Reply{.raw = "HTTP/1.1 200 OK\r\nServer: x\r\n"}, 0},
    };
    for (const Case &c : cases) {
        stand.enqueue(Service::Main, path("f"), c.reply);
        std::string sink;
        try {
            client.post(url("f"), "x", HttpClient::into(sink));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const HttpError &e) {
            EXPECT_EQ(e.status(), c.status) << c.what;
        }
        // For an error status, the error page must not reach the sink. With status 0 the test
        // makes no claim about the sink.
        if (c.status) {
            EXPECT_EQ(sink, "") << c.what;
        }
    }
}

// A line that looks like a status line inside a block is a header: the status is the block's
// first line as libcurl read it, also after an interim reply.
TEST_F(HttpClientTest, TheStatusIsTheOneLibcurlRead)
{
    struct Case {
        const char *what;
        std::string raw;
        int status;
        // The second case's body reaches the sink because 200 is returned. In the first case 404
        // throws, so the sink stays empty.
        std::string body; // taken for a status below 400
    };
    const Case cases[] = {
        {"404 under a line claiming 200",
         "HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK:x\r\nContent-Length: 4\r\n\r\ngone", 404, ""},
        {"200 under a line claiming 404",
         "HTTP/1.1 200 OK\r\nHTTP/1.1 404 Not Found:x\r\nContent-Length: 4\r\n\r\nfile", 200,
         "file"},
        {"200 after an interim reply",
         "HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nfile",
         200, "file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stand.enqueue(Service::Main, path("f"), Reply{.raw = c.raw});
        std::string sink;
        try {
            // A status below 400 is returned, and 400 or above throws with the status kept. The
            // catch checks that only the latter throws.
            EXPECT_EQ(client.get(url("f"), HttpClient::into(sink)), c.status);
        } catch (const HttpError &e) {
            EXPECT_EQ(e.status(), c.status) << e.what();
            EXPECT_GE(c.status, 400) << e.what();
        }
        // lastStatus is expected to be set both when the call returns and when it throws.
        EXPECT_EQ(client.lastStatus(), c.status);
        EXPECT_EQ(sink, c.body);
    }
    EXPECT_EQ(client.lastHeader("X-A"), "") << "the interim reply's headers are forgotten";
}

TEST_F(HttpClientTest, RefusedConnectionRaises)
{
    // Nothing is expected to listen on port 1 of the loopback address, so the connect is refused.
    const std::string dead = "http://127.0.0.1:1/qu/x";
    std::string sink;
    EXPECT_THROW(client.get(dead, HttpClient::into(sink)), HttpError);
}

TEST_F(HttpClientTest, ReadTimeOutEndsAStalledReply)
{
    // The reply is held until the test ends: only the read time-out can end the call. The gate
    // lives as long as the handler, which may run only after the client gave up.
    const auto held = std::make_shared<ReplyGate>();
    // The handler blocks in pass() until open() is called at the end, so no reply bytes arrive in
    // time.
    stand.setHandler(Service::Main, path("slow"), [held](const Request &) {
        held->pass();
        return Reply{.body = "late"};
    });
    // A 200 ms read time-out is the only thing that can end this call.
    client.setReadTimeoutMs(200);
    std::string sink;
    try {
        client.post(url("slow"), "", HttpClient::into(sink));
        ADD_FAILURE() << "the stalled reply was taken";
    } catch (const HttpError &e) {
        // The time-out is reported as this exact text.
        EXPECT_STREQ(e.what(), "Read timed out.");
    }
    EXPECT_EQ(sink, "");
    held->open(); // before the stand-in stops, which waits for its handlers
}

TEST_F(HttpClientTest, ATricklingReplyEndsAtTheLowSpeedOrTotalLimit)
{
    struct Case {
        const char *what;
        int totalMs;
        long lowSpeedBytes;
        int lowSpeedSeconds;
    };
    // Low speed: under 100 bytes a second for 1 s aborts, and one byte per 300 ms is about 3.3
    // bytes a second. Total time: 1000 ms ends the transfer after about three of the forty bytes.
    const Case cases[] = {{"low speed", 0, 100, 1}, {"total time", 1000, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient slow;
        slow.setReadTimeoutMs(kEventWaitMs); // one byte every 300 ms never trips it
        slow.setLowSpeedLimit(c.lowSpeedBytes, c.lowSpeedSeconds);
        // 12 s in all, unless a limit ends it.
        stand.enqueue(Service::Main, path("slow"),
                      Reply{.body = std::string(40, 'x'), .byteIntervalMs = 300});
        std::string sink;
        try {
            // Both limits are set per call: the low-speed one on the client, the total one in the
            // call's options.
            slow.post(url("slow"), "", HttpClient::into(sink), {.totalTimeoutMs = c.totalMs});
            ADD_FAILURE() << "the trickle was taken whole";
        } catch (const HttpError &e) {
            EXPECT_STREQ(e.what(), "Timeout was reached");
        }
        // Fewer than 40 bytes shows the trickle was cut before its end.
        EXPECT_LT(sink.size(), 40u);
    }
}

TEST_F(HttpClientTest, GetFillsADeviceAndReportsProgress)
{
    const std::string file(100000, 'z');
    stand.enqueue(Service::Main, path("file.bin"),
                  Reply{.body = file, .contentType = "application/octet-stream"});
    qint64 total = -1;
    qint64 last = -1;
    // The first callback receives the total size and the second the bytes done so far. Both are
    // expected to end at 100000.
    client.setProgressHook({[&](qint64 t) { total = t; }, [&](qint64 done) { last = done; }});

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // into also accepts a QIODevice, here a QBuffer opened for writing.
    EXPECT_EQ(client.get(url("file.bin"), HttpClient::into(out)), 200);
    EXPECT_EQ(out.data().size(), static_cast<qsizetype>(file.size()));
    EXPECT_EQ(total, static_cast<qint64>(file.size()));
    EXPECT_EQ(last, static_cast<qint64>(file.size()));
    // get sends a GET, where post sends a POST.
    EXPECT_EQ(stand.requests(Service::Main, path("file.bin")).at(0).method, "GET");
}

TEST_F(HttpClientTest, RepliesWhoseLengthCannotBeTrustedAreRefused)
{
    using Reason = quillet::platform::HttpReplyRefused::Reason;
    const auto reply = [](const std::string &headers, const std::string &body) {
        // Connection: close keeps libcurl from taking the reply's end from anything but the
        // framing under test.
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + headers + "\r\n" + body;
    };
    const auto length = [](const std::string &value) {
        return "Content-Length: " + value + "\r\n";
    };
    struct Case {
        const char *what;
        std::string raw;
        qint64 limit;
        Reason reason;
        // announced is -1 where no length was read from the headers.
        qint64 announced;
    };
    // With a limit of 149, the 150-byte body is one byte too many.
    const std::string body(150, 'b');
    const Case cases[] = {
        // libcurl reads these to the end of the connection, or as another number.
        {"beyond 2^63", reply(length("99999999999999999999"), body), 0, Reason::BadLength, -1},
        {"exponent", reply(length("1e3"), body), 0, Reason::BadLength, -1},
        {"hexadecimal", reply(length("0x10"), body), 0, Reason::BadLength, -1},
        {"list", reply(length("150, 150"), body), 0, Reason::BadLength, -1},
        {"sign", reply(length("+150"), body), 0, Reason::BadLength, -1},
        {"two lengths", reply(length("150") + length("149"), body), 0, Reason::BadLength, -1},
        // libcurl refuses these itself.
        {"letters", reply(length("abc"), body), 0, Reason::BadLength, -1},
        {"negative", reply(length("-1"), body), 0, Reason::BadLength, -1},
        {"announced over the limit", reply(length("150"), body), 149, Reason::TooLarge, 150},
        {"past the limit unannounced", reply("", body), 149, Reason::TooLarge, -1},
        // A chunked body makes libcurl ignore the length.
        {"chunked, shorter than announced",
         reply(length("150") + "Transfer-Encoding: chunked\r\n", "5\r\nabcde\r\n0\r\n\r\n"), 0,
         Reason::Incomplete, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stand.enqueue(Service::Main, path("file"), Reply{.raw = c.raw});
        std::string sink;
        try {
            // The limit is 0 in the bad-length and chunked cases, so those are refused on their
            // headers or framing alone.
            client.get(url("file"), HttpClient::into(sink), {.maxReplyBytes = c.limit});
            ADD_FAILURE() << "taken: " << sink.size() << " bytes";
        } catch (const quillet::platform::HttpReplyRefused &e) {
            EXPECT_EQ(e.reason(), c.reason) << e.what();
            EXPECT_EQ(e.announced(), c.announced);
            EXPECT_EQ(e.limit(), c.limit);
            // For an unannounced body, received must exceed 149, that is at least 150 bytes once
            // known.
            if (c.reason == Reason::TooLarge && c.announced < 0) {
                EXPECT_GT(e.received(), c.limit) << "as much as is known of its size";
            }
            if (c.reason != Reason::Incomplete) {
                // For any reason but Incomplete, the sink holds at most limit bytes. With limit 0,
                // the bad-length replies must leave it empty.
                EXPECT_LE(sink.size(), static_cast<size_t>(c.limit)) << "nothing past the limit";
            }
        } catch (const HttpError &e) {
            // A plain HttpError here means the refusal was not reported as HttpReplyRefused.
            ADD_FAILURE() << "not told apart: " << e.what();
        }
    }

    // The limit itself is taken, announced or not.
    for (const std::string &headers : {length("150"), std::string()}) {
        // 150 bytes with a limit of 150 is accepted, with or without Content-Length, so the limit
        // includes its own value.
        stand.enqueue(Service::Main, path("file"), Reply{.raw = reply(headers, body)});
        std::string sink;
        EXPECT_EQ(client.get(url("file"), HttpClient::into(sink), {.maxReplyBytes = 150}), 200);
        EXPECT_EQ(sink, body);
    }
}

// A program that will be run must come whole: without a length or chunked framing, a connection
// that closes early looks like the reply's end.
TEST_F(HttpClientTest, WhereALengthIsRequiredOnlyRepliesThatMarkTheirEndAreTaken)
{
    // The body is 21 bytes, 10 for the first line and 11 for the second, matching the
    // Content-Length: 21 case.
    const std::string body = "#!/bin/sh\necho whole\n";
    const auto raw = [](const std::string &status, const std::string &headers,
                        const std::string &rest) {
        return "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers + "\r\n" + rest;
    };
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    // Chunks of 0xa = 10 and 0xb = 11 bytes carry the same two lines, then the zero-size chunk
    // ends the body.
    const std::string chunks = "a\r\n#!/bin/sh\n\r\nb\r\necho whole\n\r\n0\r\n\r\n";
    // The program as gzip makes it, in one chunk.
    const std::string gzipChunks =
        "29\r\n" +
        std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x53\x56\xd4\x4f\xca\xcc\xd3\x2f"
                    "\xce\xe0\x4a\x4d\xce\xc8\x57\x28\xcf\xc8\xcf\x49\xe5\x02\x00\xe2\xe7\x75"
                    "\xf5\x15\x00\x00\x00",
                    41) +
        "\r\n0\r\n\r\n";
    // A longer program, cut after 500 bytes: plain, and in one chunk.
    const std::string program = "#!/bin/sh\n" + std::string(1990, '#');
    // The program is 10 + 1990 = 2000 bytes. Both cut versions stop at 500 bytes, well short of
    // that.
    const std::string cutPlain = program.substr(0, 500);
    // 0x7d0 is 2000, so this chunk announces the whole program but its chunk line and the first
    // 495 bytes are all that arrive.
    const std::string cutChunk = ("7d0\r\n" + program).substr(0, 500);
    struct Case {
        const char *what;
        std::string raw;
        // Taken: 200 is returned and the sink equals body. NoLength: HttpReplyRefused with
        // Reason::NoLength. Failed: another HttpError.
        enum { Taken, NoLength, Failed } outcome;
    };
    const Case cases[] = {
        {"no length, whole", raw("200 OK", "", body), Case::NoLength},
        {"no length, cut", raw("200 OK", "", body.substr(0, 12)), Case::NoLength},
        {"HTTP/1.0, no length", "HTTP/1.0 200 OK\r\n\r\n" + body, Case::NoLength},
        {"Content-Length", raw("200 OK", "Content-Length: 21\r\n", body), Case::Taken},
        {"chunked, whole", raw("200 OK", chunked, chunks), Case::Taken},
        {"chunked, cut", raw("200 OK", chunked, chunks.substr(0, 20)), Case::Failed},
        {"Transfer-Encoding in capitals", raw("200 OK", "Transfer-Encoding: CHUNKED\r\n", chunks),
         Case::Taken},
        {"an error status keeps its failure", raw("404 Not Found", "", "gone"), Case::Failed},
        // libcurl reads these to the connection's end: neither a status line's version nor a
        // Transfer-Encoding libcurl does not take marks the end.
        {"HTTP/2 status line on HTTP/1.1, cut",
         "HTTP/2 200\r\nConnection: close\r\n\r\n" + cutPlain, Case::NoLength},
        {"HTTP/2.0 status line on HTTP/1.1, cut",
         "HTTP/2.0 200 OK\r\nConnection: close\r\n\r\n" + cutPlain, Case::NoLength},
        {"blank before the colon, cut", raw("200 OK", "Transfer-Encoding : chunked\r\n", cutChunk),
         Case::NoLength},
        {"folded Transfer-Encoding, cut",
         raw("200 OK", "X-A: 1\r\n Transfer-Encoding: chunked\r\n", cutChunk), Case::NoLength},
        // libcurl ends the headers at a line that opens with CR, and reads the rest to the end.
        {"line opening with CR, cut", raw("200 OK", "\rX\r\n", cutPlain), Case::NoLength},
        // An interim reply's chunked under a final block whose status line libcurl reads alone.
        {"lower-case status line after an interim reply, cut",
         "HTTP/1.1 100 Continue\r\nTransfer-Encoding: chunked\r\n\r\n"
         "http/1.1 200 OK\r\nHTTP/1.1 200 OK:x\r\n\r\n" +
             cutPlain,
         Case::NoLength},
        // libcurl reads a 204 without a body; a later line claiming 200 must not make it a file.
        {"204 under a line claiming 200",
         "HTTP/1.1 204 No Content\r\nHTTP/1.1 200 OK:x\r\n" + chunked + "\r\n" + cutChunk,
         Case::NoLength},
        {"204, no body", raw("204 No Content", "", ""), Case::NoLength},
        // Only one framing: libcurl would take the chunks and ignore the length.
        {"Content-Length and chunked", raw("200 OK", "Content-Length: 21\r\n" + chunked, chunks),
         Case::NoLength},
        {"two Transfer-Encoding headers",
         raw("200 OK", "Transfer-Encoding: gzip\r\n" + chunked, chunks), Case::NoLength},
        {"chunked with a trailer",
         raw("200 OK", chunked, chunks.substr(0, chunks.size() - 2) + "X-Sum: 1\r\n\r\n"),
         Case::Taken},
        {"gzip, then chunked", raw("200 OK", "Transfer-Encoding: gzip, chunked\r\n", gzipChunks),
         Case::Taken},
        {"after an interim reply",
         "HTTP/1.1 100 Continue\r\n\r\n" + raw("200 OK", "Content-Length: 21\r\n", body),
         Case::Taken},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stand.enqueue(Service::Main, path("file"), Reply{.raw = c.raw});
        std::string sink;
        try {
            // ReplyLength::Required demands a Content-Length or chunked framing that libcurl
            // itself will honour.
            EXPECT_EQ(client.get(url("file"), HttpClient::into(sink),
                                 {.length = HttpClient::ReplyLength::Required}),
                      200);
            EXPECT_EQ(c.outcome, Case::Taken);
            EXPECT_EQ(sink, body);
        } catch (const quillet::platform::HttpReplyRefused &e) {
            EXPECT_EQ(c.outcome, Case::NoLength) << e.what();
            EXPECT_EQ(e.reason(), quillet::platform::HttpReplyRefused::Reason::NoLength);
            // The refusal comes before any byte of the body is written, so a cut program never
            // reaches the sink.
            EXPECT_TRUE(sink.empty()) << "refused before its body";
        } catch (const HttpError &e) {
            EXPECT_EQ(c.outcome, Case::Failed) << e.what();
        }
    }

    // Other transfers take a reply to the connection's end, as before.
    stand.enqueue(Service::Main, path("file"), Reply{.raw = raw("200 OK", "", body)});
    std::string sink;
    // Without Required, the same unframed reply is read to the connection's close and returned
    // with 200.
    EXPECT_EQ(client.get(url("file"), HttpClient::into(sink)), 200);
    EXPECT_EQ(sink, body);
}
