#include "platform/HttpClient.h"
#include "platform/ReplyFraming.h"
#include "standin/StandIn.h"

#include <gtest/gtest.h>

using quillet::platform::HttpClient;
using quillet::platform::HttpError;
using quillet::platform::ReplyFraming;
using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

const std::string http11 = "GET /qu/file HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
const std::string http2 = "GET /qu/file HTTP/2\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";

struct Row {
    const char *what;
    std::string request; // as libcurl sent it; "" when it reported none
    std::string headers; // the reply's header blocks, as they came
    bool framed;
};

std::string ok(const std::string &headers)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n";
}

const Row rows[] = {
    {"no length", http11, ok(""), false},
    // The protocol is the one the request went out on, not what the status line says.
    {"HTTP/2, no length", http2, "HTTP/2 200 \r\nserver: x\r\n\r\n", true},
    {"HTTP/2 status line on HTTP/1.1", http11, "HTTP/2 200\r\n\r\n", false},
    {"HTTP/2.0 status line on HTTP/1.1", http11, "HTTP/2.0 200 OK\r\n\r\n", false},
    {"HTTP/1.0 request", "POST /qu/m HTTP/1.0\r\n\r\n", "HTTP/2 200\r\n\r\n", false},
    {"no request reported", "", "HTTP/2 200\r\n\r\n", false},
    // Transfer-Encoding in the forms libcurl takes.
    {"chunked", http11, ok("Transfer-Encoding: chunked\r\n"), true},
    {"no blank after the colon", http11, ok("Transfer-Encoding:chunked\r\n"), true},
    {"other case", http11, ok("transfer-encoding: CHUNKED\r\n"), true},
    {"chunked last", http11, ok("Transfer-Encoding: identity, chunked\r\n"), true},
    {"chunked first", http11, ok("Transfer-Encoding: chunked, identity\r\n"), true},
    {"empty item first", http11, ok("Transfer-Encoding: , chunked\r\n"), true},
    {"tabs", http11, ok("Transfer-Encoding:\tchunked\t\r\n"), true},
    {"in a second header", http11,
     ok("Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n"), true},
    {"HTTP/1.0 reply", http11, "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
    {"after an interim reply", http11,
     "HTTP/1.1 100 Continue\r\n\r\n" + ok("Transfer-Encoding: chunked\r\n"), true},
    // ... and those it reads to the connection's end.
    {"blank before the colon", http11, ok("Transfer-Encoding : chunked\r\n"), false},
    {"tab before the colon", http11, ok("Transfer-Encoding\t: chunked\r\n"), false},
    {"folded value", http11, ok("Transfer-Encoding:\r\n chunked\r\n"), false},
    {"continuation line", http11, ok("X-A: 1\r\n Transfer-Encoding: chunked\r\n"), false},
    {"folded list", http11, ok("Transfer-Encoding: identity,\r\n chunked\r\n"), false},
    {"only an interim reply's", http11,
     "HTTP/1.1 100 Continue\r\nTransfer-Encoding: chunked\r\n\r\n" + ok(""), false},
    // libcurl fails these itself: none of them is chunked.
    {"longer name", http11, ok("Transfer-Encoding: xchunked\r\n"), false},
    {"parameter", http11, ok("Transfer-Encoding: chunked;q=1\r\n"), false},
    {"quoted", http11, ok("Transfer-Encoding: \"chunked\"\r\n"), false},
    {"two names without a comma", http11, ok("Transfer-Encoding: chunked chunked\r\n"), false},
};

// Each physical line on its own, line end included, as libcurl's header callback gets them.
void feedHeaders(ReplyFraming &framing, const std::string &block)
{
    for (size_t start = 0; start < block.size();) {
        const size_t end = block.find('\n', start);
        const size_t next = end == std::string::npos ? block.size() : end + 1;
        framing.headerLine(std::string_view(block).substr(start, next - start));
        start = next;
    }
}

} // namespace

TEST(ReplyFramingTest, FramedOnlyWhereLibcurlFindsTheEndInTheReplyItself)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ReplyFraming framing;
        if (!row.request.empty())
            framing.requestSent(row.request);
        feedHeaders(framing, row.headers);
        EXPECT_EQ(framing.framed(), row.framed);
    }
}

// The rows a loopback server can send, checked against how libcurl reads them: a reply called
// framed is one libcurl took as chunked; one that is not, libcurl read to the connection's end
// or refused.
TEST(ReplyFramingTest, AgreesWithHowLibcurlReadsTheReply)
{
    StandIn stand;
    HttpClient client;
    const std::string chunks = "5\r\nabcde\r\n0\r\n\r\n";
    for (const Row &row : rows) {
        if (row.request != http11)
            continue;
        SCOPED_TRACE(row.what);
        stand.enqueue(Service::Main, "/qu/file", Reply{.raw = row.headers + chunks});
        std::string sink;
        try {
            client.get(stand.baseUrl(Service::Main) + "file", HttpClient::into(sink));
            EXPECT_EQ(sink, row.framed ? "abcde" : chunks);
        } catch (const HttpError &e) {
            EXPECT_FALSE(row.framed) << e.what();
        }
    }
    for (const auto &request : stand.requests(Service::Main))
        EXPECT_EQ(request.version, "HTTP/1.1") << "as the rows say they went out";
}
