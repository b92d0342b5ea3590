// The stand-in seen from a real HTTP client (libcurl), the way the client under test sees it.
#include "common/UiWait.h"
#include "standin/StandIn.h"

#include <chrono>
#include <curl/curl.h>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quillet::standin;
using namespace std::string_literals;
using quillet::test::kEventWaitMs;

namespace
{

struct Result {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string headers; // every header line received, 1xx answers included
    std::string body;
    curl_off_t contentLength = -1;
    // Taken from CURLINFO_NUM_CONNECTS: the number of connections this transfer opened, so 0 means
    // a kept-alive connection was reused.
    long newConnections = 0;
};

// Tests build this positionally as {url, body, headers, chunked, head}, so the member order
// matters; e.g. {url, "a=b"s, {}, true} is a chunked POST.
struct Call {
    std::string url{};
    std::optional<std::string> body{}; // POST when set
    std::vector<std::string> headers{};
    bool chunked = false; // send the body with chunked transfer coding
    bool head = false;
    long timeoutMs = kEventWaitMs;
};

// One curl handle; reusing it keeps the connection alive between calls.
class Client
{
  public:
    Client() : h_(curl_easy_init()) {}
    ~Client() { curl_easy_cleanup(h_); }
    // Copying is deleted so two objects never clean up the same handle.
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Runs one transfer synchronously and collects its outcome; the Result is filled even when
    // curl fails, and the CURLcode says how it failed.
    Result perform(const Call &c)
    {
        Result res;
        // feed consumes this view as it uploads. It points into c.body, so both the view and c
        // must outlive curl_easy_perform.
        std::string_view upload = c.body ? std::string_view(*c.body) : std::string_view();
        curl_slist *list = nullptr;
        for (const std::string &h : c.headers)
            list = curl_slist_append(list, h.c_str());
        // The explicit header makes curl frame the read-callback body in chunks instead of sending
        // a Content-Length.
        if (c.chunked)
            list = curl_slist_append(list, "Transfer-Encoding: chunked");

        // The reset clears every option left by the previous call but keeps the connection cache,
        // so a live connection can be reused; each option must therefore be set again below.
        curl_easy_reset(h_);
        curl_easy_setopt(h_, CURLOPT_URL, c.url.c_str());
        // An empty proxy string stops curl from taking a proxy from the environment, so requests
        // go straight to 127.0.0.1.
        curl_easy_setopt(h_, CURLOPT_PROXY, "");
        curl_easy_setopt(h_, CURLOPT_TIMEOUT_MS, c.timeoutMs);
        curl_easy_setopt(h_, CURLOPT_HTTPHEADER, list);
        // The body and the header lines share the append callback, each pointed at its own string.
        curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, &append);
        curl_easy_setopt(h_, CURLOPT_WRITEDATA, &res.body);
        curl_easy_setopt(h_, CURLOPT_HEADERFUNCTION, &append);
        curl_easy_setopt(h_, CURLOPT_HEADERDATA, &res.headers);
        // With NOBODY curl sends HEAD and reads no body, so contentLength comes only from the
        // announced header.
        if (c.head)
            curl_easy_setopt(h_, CURLOPT_NOBODY, 1L);
        // Chunked uploads pull their data from feed. Plain uploads hand curl the whole buffer with
        // an explicit size, which keeps the NUL bytes that a zero-terminated length would cut off.
        if (c.body && c.chunked) {
            curl_easy_setopt(h_, CURLOPT_POST, 1L);
            curl_easy_setopt(h_, CURLOPT_READFUNCTION, &feed);
            curl_easy_setopt(h_, CURLOPT_READDATA, &upload);
        } else if (c.body) {
            curl_easy_setopt(h_, CURLOPT_POSTFIELDS, c.body->data());
            curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(c.body->size()));
        }
        res.code = curl_easy_perform(h_);
        // The info is read even after a failure; the status stays 0 when no response line arrived,
        // and contentLength stays -1 when no length was announced.
        curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &res.status);
        curl_easy_getinfo(h_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &res.contentLength);
        curl_easy_getinfo(h_, CURLINFO_NUM_CONNECTS, &res.newConnections);
        // The header list must live until the transfer ends, so it is freed only after perform.
        curl_slist_free_all(list);
        return res;
    }

  private:
    // Used as both the write and the header callback. It returns the full byte count, because any
    // other value makes curl abort the transfer.
    static size_t append(char *data, size_t size, size_t n, void *out)
    {
        static_cast<std::string *>(out)->append(data, size * n);
        return size * n;
    }
    // Hands the body over a few bytes at a time, so it really goes out as several chunks.
    static size_t feed(char *dest, size_t size, size_t n, void *in)
    {
        auto &rest = *static_cast<std::string_view *>(in);
        // Each call hands over at most 7 bytes and returns 0 once the view is empty, which ends
        // the upload; the 519-byte binary() body goes out as 74 pieces of 7 bytes and a final
        // piece of 1.
        const size_t len = std::min({size * n, rest.size(), size_t(7)});
        std::copy_n(rest.data(), len, dest);
        rest.remove_prefix(len);
        return len;
    }

    // Kept across perform calls, so curl's connection cache lets later calls reuse the same
    // socket.
    CURL *h_;
};

// A fresh Client per call, so the request always goes out on a new connection.
Result get(const std::string &url)
{
    return Client().perform({url});
}

// The Call is built positionally; a set body makes the request a POST with an exact size.
Result post(const std::string &url, std::string body, std::vector<std::string> headers = {})
{
    return Client().perform({url, std::move(body), std::move(headers)});
}

Reply text(std::string body)
{
    return Reply::json(std::move(body));
}

// Every byte value, NULs and a CR LF pair included.
std::string binary()
{
    std::string s;
    // Cycles through 0..255 twice, and the s suffix makes the tail a std::string so its embedded
    // NUL is kept: 512 + 7 = 519 bytes.
    for (int i = 0; i < 512; ++i)
        s.push_back(static_cast<char>(i % 256));
    return s + "\r\n\0tail"s;
}

class StandInTest : public ::testing::Test
{
  protected:
    // Builds an absolute URL on the given service's port; the path may carry a query.
    std::string url(const std::string &path, Service s = Service::Main) const
    {
        return "http://127.0.0.1:" + std::to_string(stand.port(s)) + path;
    }
    // A fresh StandIn per test, so queues, fallbacks, handlers and records never carry over
    // between tests.
    StandIn stand;
};

TEST_F(StandInTest, RepliesComeFromThePathQueueThenTheFallbackElse404)
{
    stand.enqueue(Service::Main, "/qu/a", text("a1"));
    stand.enqueue(Service::Main, "/qu/a", text("a2"));
    stand.enqueue(Service::Main, "/qu/b", text("b1"));
    stand.setFallback(Service::Main, "/qu/a", text("a-again"));

    // Replies queued for one path come out in order, and a query string does not change which
    // queue serves the request. Once the queue is empty, the fallback answers again and again
    // without being used up.
    const std::vector<std::pair<std::string, std::string>> expected = {{"/qu/a", "a1"},
                                                                       {"/qu/b", "b1"},
                                                                       {"/qu/a?x=1", "a2"},
                                                                       {"/qu/a", "a-again"},
                                                                       {"/qu/a", "a-again"}};
    for (const auto &[path, body] : expected) {
        const Result r = post(url(path), "k=v");
        EXPECT_EQ(r.code, CURLE_OK) << path;
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.body, body) << path;
    }
    // /qu/b has spent its one reply and has no fallback, so it gets a 404 with an empty body;
    // /qu/a/ shows that paths match exactly, trailing slash included.
    for (const std::string path : {"/qu/b", "/qu/unknown", "/qu/a/"}) {
        const Result r = get(url(path));
        EXPECT_EQ(r.code, CURLE_OK) << path;
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body, "") << path;
    }
    // Five POSTs plus three GETs: unanswered requests are recorded too. The four /qu/a requests
    // include the one with a query.
    EXPECT_EQ(stand.requests(Service::Main).size(), 8u);
    EXPECT_EQ(stand.requests(Service::Main, "/qu/a").size(), 4u);
}

TEST_F(StandInTest, RecordsRequestsExactlyAsSent)
{
    const std::string body = binary();
    Client client;
    // Plain, chunked, and with an Expect the stand-in must answer with 100 Continue.
    const std::vector<Call> calls = {
        {url("/qu/upload?a=1&b=%E4%B8%AD"), body, {"X-Second: 2", "x-first: 1", "Cookie: s=1"}},
        {url("/qu/upload"), body, {"X-Second: 2"}, true},
        {url("/qu/upload"), body, {"Expect: 100-continue"}},
    };
    // A reply is queued just before each call, so all three are answered from the queue on the one
    // client.
    for (const Call &c : calls) {
        stand.enqueue(Service::Main, "/qu/upload", text("ok"));
        const Result r = client.perform(c);
        ASSERT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(r.body, "ok");
    }

    const auto got = stand.requests(Service::Main, "/qu/upload");
    ASSERT_EQ(got.size(), 3u);
    for (const Request &req : got) {
        EXPECT_EQ(req.method, "POST");
        EXPECT_EQ(req.path, "/qu/upload");
        EXPECT_EQ(req.body, body); // byte-exact, NULs included
    }
    // The query is split off the path and kept still percent-encoded.
    EXPECT_EQ(got[0].query, "a=1&b=%E4%B8%AD");
    EXPECT_EQ(got[1].query, "");
    // header() matches names case-insensitively and gives an empty string for an absent one.
    EXPECT_EQ(got[0].header("X-FIRST"), "1");
    EXPECT_EQ(got[0].header("cookie"), "s=1");
    EXPECT_EQ(got[0].header("absent"), "");
    EXPECT_EQ(got[1].header("transfer-encoding"), "chunked");

    // Header order as sent: X-Second before x-first.
    const auto &hs = got[0].headers;
    auto at = [&](const std::string &name) {
        return std::find_if(hs.begin(), hs.end(), [&](auto &h) { return h.first == name; });
    };
    ASSERT_NE(at("X-Second"), hs.end());
    ASSERT_NE(at("x-first"), hs.end());
    // Recorded headers keep each name's case and their order on the wire.
    EXPECT_LT(at("X-Second"), at("x-first"));
}

TEST_F(StandInTest, ExpectContinueIsAnswered)
{
    stand.enqueue(Service::Main, "/qu/upload", text("ok"));
    const Result r = post(url("/qu/upload"), binary(), {"Expect: 100-continue"});
    EXPECT_EQ(r.code, CURLE_OK);
    // headers collects every header line, so the interim 100 Continue status line shows up ahead
    // of the final one.
    EXPECT_NE(r.headers.find("HTTP/1.1 100 Continue"), std::string::npos);
}

TEST_F(StandInTest, MultipartBodyIsKeptRaw)
{
    const std::string file = binary();
    stand.enqueue(Service::Main, "/qu/upload", text("ok"));

    // Built with curl's mime API so that curl picks the boundary itself; the test then reads it
    // back from the recorded Content-Type.
    CURL *h = curl_easy_init();
    curl_mime *mime = curl_mime_init(h);
    curl_mimepart *part = curl_mime_addpart(mime);
    curl_mime_name(part, "name");
    curl_mime_data(part, "\xe5\x90\x8d\xe7\x89\x87", CURL_ZERO_TERMINATED);
    part = curl_mime_addpart(mime);
    curl_mime_name(part, "file");
    curl_mime_filename(part, "card.jpg");
    curl_mime_data(part, file.data(), file.size());
    curl_easy_setopt(h, CURLOPT_URL, url("/qu/upload").c_str());
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(
        h, CURLOPT_WRITEFUNCTION, +[](char *, size_t s, size_t n, void *) { return s * n; });
    EXPECT_EQ(curl_easy_perform(h), CURLE_OK);
    curl_mime_free(mime);
    curl_easy_cleanup(h);

    const auto got = stand.requests(Service::Main, "/qu/upload");
    ASSERT_EQ(got.size(), 1u);
    const std::string type = got[0].header("Content-Type");
    // rfind at position 0 serves as a starts-with check.
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    const std::string boundary = type.substr(type.find('=') + 1);
    const std::string &body = got[0].body;
    EXPECT_EQ(body.rfind("--" + boundary + "\r\n", 0), 0u);
    EXPECT_NE(body.find("name=\"name\"\r\n\r\n\xe5\x90\x8d\xe7\x89\x87\r\n"), std::string::npos);
    EXPECT_NE(body.find("filename=\"card.jpg\""), std::string::npos);
    // The file part's bytes sit unchanged between the blank line that ends its part headers and
    // the closing boundary.
    EXPECT_NE(body.find("\r\n\r\n" + file + "\r\n--" + boundary + "--"), std::string::npos);
}

TEST_F(StandInTest, DeliversStatusHeadersAndBodyWithContentLength)
{
    const std::string file = binary();
    Reply download;
    download.body = file;
    download.contentType = "image/jpeg";
    stand.enqueue(Service::Main, "/qu/photo.jpg", download);
    Reply login = Reply::json(R"({"result":"1"})");
    // Two headers with the same name are both sent, in order.
    login.headers = {{"Set-Cookie", "JSESSIONID=abc; Path=/"}, {"Set-Cookie", "lang=zh"}};
    stand.enqueue(Service::Main, "/qu/login", login);
    stand.enqueue(Service::Main, "/qu/fail", Reply{500, "oops"});

    const Result photo = get(url("/qu/photo.jpg"));
    EXPECT_EQ(photo.code, CURLE_OK);
    EXPECT_EQ(photo.body, file);
    // The announced length equals the body size, so the reply carried a Content-Length.
    EXPECT_EQ(photo.contentLength, curl_off_t(file.size()));
    EXPECT_NE(photo.headers.find("Content-Type: image/jpeg\r\n"), std::string::npos);

    const Result r = post(url("/qu/login"), "u=1");
    EXPECT_EQ(r.body, R"({"result":"1"})");
    EXPECT_NE(r.headers.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(r.headers.find("Set-Cookie: JSESSIONID=abc; Path=/\r\n"), std::string::npos);
    EXPECT_NE(r.headers.find("Set-Cookie: lang=zh\r\n"), std::string::npos);

    const Result fail = get(url("/qu/fail"));
    EXPECT_EQ(fail.code, CURLE_OK);
    EXPECT_EQ(fail.status, 500);
    EXPECT_EQ(fail.body, "oops");
}

TEST_F(StandInTest, KeepsTheConnectionAliveBetweenRequests)
{
    stand.setFallback(Service::Main, "/qu/x", text("x"));
    Client client;
    const Result first = client.perform({url("/qu/x"), binary()});
    // On the same handle, the second call is a chunked POST and the third is a GET.
    const Result second = client.perform({url("/qu/x"), "a=b"s, {}, true});
    const Result third = client.perform({url("/qu/x")});
    EXPECT_EQ(first.body, "x");
    EXPECT_EQ(second.body, "x");
    EXPECT_EQ(third.body, "x");
    // Only the first call opened a connection; a count of 0 on the later calls shows that curl
    // reused it.
    EXPECT_EQ(first.newConnections, 1);
    EXPECT_EQ(second.newConnections, 0);
    EXPECT_EQ(third.newConnections, 0);
    const auto got = stand.requests(Service::Main);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].body, "a=b");
    EXPECT_EQ(got[2].method, "GET");
}

TEST_F(StandInTest, HeadAnnouncesTheLengthWithoutABody)
{
    stand.setFallback(Service::Main, "/qu/f", text("12345"));
    Client client;
    const Result head = client.perform({url("/qu/f"), std::nullopt, {}, false, true});
    EXPECT_EQ(head.code, CURLE_OK);
    EXPECT_EQ(head.contentLength, 5);
    EXPECT_EQ(client.perform({url("/qu/f")}).body, "12345"); // same connection still in step
}

TEST_F(StandInTest, DelaysTheReply)
{
    // Held for minutes: a client that waits a moment gets nothing.
    Reply held = text("late");
    // Twice the event wait, far beyond the 200 ms this client allows.
    held.delayMs = 2 * kEventWaitMs;
    stand.enqueue(Service::Main, "/qu/held", held);
    Call impatient{url("/qu/held")};
    impatient.timeoutMs = 200;
    const Result cut = Client().perform(impatient);
    // curl gives up on its own timeout, with no body received.
    EXPECT_EQ(cut.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(cut.body, "");

    Reply slow = text("late");
    // 300 ms is well below the default timeout, so the reply arrives late but whole.
    slow.delayMs = 300;
    stand.enqueue(Service::Main, "/qu/slow", slow);
    const Result r = get(url("/qu/slow"));
    EXPECT_EQ(r.code, CURLE_OK);
    EXPECT_EQ(r.body, "late");
}

TEST_F(StandInTest, BrokenRepliesFailTheTransfer)
{
    Reply drop = text("never");
    drop.dropConnection = true;
    // truncateAfter keeps the full body's announced length but sends only that many bytes, so curl
    // reports a partial file.
    Reply cut = text(binary());
    cut.truncateAfter = 100;
    Reply cutToNothing = text("abc");
    // A limit of 0 sends the headers and then stops, unlike dropConnection, which sends no reply
    // at all and so gives CURLE_GOT_NOTHING.
    cutToNothing.truncateAfter = 0;
    stand.enqueue(Service::Main, "/qu/drop", drop);
    stand.enqueue(Service::Main, "/qu/cut", cut);
    stand.enqueue(Service::Main, "/qu/cut0", cutToNothing);

    const Result dropped = post(url("/qu/drop"), "k=v");
    EXPECT_EQ(dropped.code, CURLE_GOT_NOTHING);
    EXPECT_EQ(dropped.body, "");

    const Result r = get(url("/qu/cut"));
    EXPECT_EQ(r.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(r.contentLength, curl_off_t(cut.body.size()));
    EXPECT_EQ(r.body, cut.body.substr(0, 100));

    const Result r0 = get(url("/qu/cut0"));
    EXPECT_EQ(r0.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(r0.body, "");

    // The stand-in itself carries on.
    EXPECT_EQ(get(url("/qu/drop")).status, 404);
}

TEST_F(StandInTest, TheTwoServicesAreIndependent)
{
    EXPECT_NE(stand.port(Service::Main), stand.port(Service::Exhibition));
    EXPECT_EQ(stand.baseUrl(Service::Main), url("/qu/"));
    EXPECT_EQ(stand.baseUrl(Service::Exhibition), url("/zhanhui/manage/", Service::Exhibition));

    stand.enqueue(Service::Main, "/p", text("main"));
    stand.enqueue(Service::Exhibition, "/p", text("exhibition"));
    // The exhibition queue held one reply for /p, so the second GET finds it empty, while the main
    // queue keeps its own /p reply.
    EXPECT_EQ(get(url("/p", Service::Exhibition)).body, "exhibition");
    EXPECT_EQ(get(url("/p", Service::Exhibition)).status, 404);
    EXPECT_EQ(get(url("/p")).body, "main");

    // One request on main and two on exhibition, the 404 included.
    EXPECT_EQ(stand.requests(Service::Main).size(), 1u);
    EXPECT_EQ(stand.requests(Service::Exhibition).size(), 2u);
}

TEST_F(StandInTest, HandlerAnswersOnceTheQueueIsEmpty)
{
    int calls = 0;
    // The handler reads stand.requests from inside itself. seen counts the current request too, so
    // the POST with body b sees a and b: 2.
    stand.setHandler(Service::Main, "/qu/count", [&](const Request &req) {
        // Handlers run outside the lock, so they may look at what came before.
        const size_t seen = stand.requests(Service::Main, "/qu/count").size();
        return text(req.body + ":" + std::to_string(++calls) + ":" + std::to_string(seen));
    });
    stand.setFallback(Service::Main, "/qu/count", text("fallback"));
    // The queue answers first, then the handler; the fallback is never used while a handler is
    // set.
    stand.enqueue(Service::Main, "/qu/count", text("queued"));

    EXPECT_EQ(post(url("/qu/count"), "a").body, "queued");
    EXPECT_EQ(post(url("/qu/count"), "b").body, "b:1:2");
    EXPECT_EQ(post(url("/qu/count"), "c").body, "c:2:3");

    stand.setHandler(Service::Main, "/qu/throw",
                     [](const Request &) -> Reply { throw std::runtime_error("bad state"); });
    const Result r = get(url("/qu/throw"));
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "bad state");
}

TEST_F(StandInTest, ResetForgetsTheScriptAndTheRecord)
{
    stand.enqueue(Service::Main, "/q", text("queued"));
    stand.setFallback(Service::Main, "/f", text("fallback"));
    stand.setHandler(Service::Exhibition, "/h", [](const Request &) { return text("handled"); });
    get(url("/f"));
    get(url("/h", Service::Exhibition));

    // reset clears queued replies, fallbacks, handlers and the records of both services.
    stand.reset();
    EXPECT_TRUE(stand.requests(Service::Main).empty());
    EXPECT_TRUE(stand.requests(Service::Exhibition).empty());
    EXPECT_EQ(get(url("/q")).status, 404);
    EXPECT_EQ(get(url("/f")).status, 404);
    EXPECT_EQ(get(url("/h", Service::Exhibition)).status, 404);
    // Only the two GETs sent after the reset to the main service are counted; the /h request is
    // recorded on the exhibition side.
    EXPECT_EQ(stand.requests(Service::Main).size(), 2u);
}

TEST_F(StandInTest, WaitForRequestsSeesRequestsFromOtherThreads)
{
    // Nothing has arrived yet, so the wait ends after 50 ms and returns false.
    EXPECT_FALSE(stand.waitForRequests(Service::Main, 1, 50));
    std::thread client([&] { get(url("/qu/bg")); });
    EXPECT_TRUE(stand.waitForRequests(Service::Main, 1, kEventWaitMs));
    client.join();
    // A wait of 0 ms only checks the current count, and the exhibition service has seen nothing.
    EXPECT_FALSE(stand.waitForRequests(Service::Exhibition, 1, 0));
}

TEST(StandInLifetime, BindsGivenPortsAndRefusesTakenOnes)
{
    int mainPort = 0;
    {
        StandIn first;
        mainPort = first.port(Service::Main);
        // While first holds both ports, a second StandIn on either port throws runtime_error; a 0
        // leaves the other port free to be any.
        EXPECT_THROW(StandIn(mainPort, 0), std::runtime_error);
        EXPECT_THROW(StandIn(0, first.port(Service::Exhibition)), std::runtime_error);
    }
    // Once first is destroyed, its main port can be bound again straight away.
    StandIn again(mainPort, 0);
    EXPECT_EQ(again.port(Service::Main), mainPort);
    again.enqueue(Service::Main, "/qu/x", text("x"));
    EXPECT_EQ(get(again.baseUrl(Service::Main) + "x").body, "x");
}

TEST(StandInLifetime, StopsPromptlyWithARequestInFlight)
{
    auto stand = std::make_unique<StandIn>();
    // Longer than the wait below: a stop that waited for the delay would be seen.
    Reply slow = text("late");
    slow.delayMs = 2 * kEventWaitMs;
    stand->enqueue(Service::Main, "/qu/slow", slow);
    Result r;
    // The URL is captured by value before the thread starts, because stand is reset while the
    // thread still runs.
    std::thread client([&, url = stand->baseUrl(Service::Main) + "slow"] { r = get(url); });
    // The stop must happen with the request in flight, so the test waits until the request is
    // recorded.
    EXPECT_TRUE(stand->waitForRequests(Service::Main, 1, kEventWaitMs));

    // Destroying the StandIn must not wait out the delay. The stop runs on another thread, so a
    // hang shows up as a timeout instead of a stuck test.
    auto stopped = std::async(std::launch::async, [&] { stand.reset(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(kEventWaitMs)), std::future_status::ready)
        << "the stop waited for the delayed reply";
    stopped.get();
    client.join();
    // The client's transfer ends in an error, since the reply never came.
    EXPECT_NE(r.code, CURLE_OK);
}

} // namespace
