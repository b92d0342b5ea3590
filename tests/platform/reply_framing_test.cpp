#include "platform/HttpClient.h"
#include "platform/ReplyFraming.h"
#include "standin/StandIn.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <vector>

using quillet::platform::HttpClient;
using quillet::platform::HttpError;
using quillet::platform::HttpReplyRefused;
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
    std::string headers; // the reply's header blocks, as they came
    bool framed;
    std::vector<long> codes{200}; // libcurl's response code in each block
    std::string request = http11; // as libcurl sent it; "" when it reported none
};

std::string ok(const std::string &headers)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n";
}

const std::string length = "Content-Length: 1000\r\n";
const std::string chunked = "Transfer-Encoding: chunked\r\n";

const Row rows[] = {
    {"no length", ok(""), false},
    {"Content-Length", ok(length), true},
    {"chunked", ok(chunked), true},
    // The protocol is the one the request went out on, not what the status line says.
    {"HTTP/2, no length", "HTTP/2 200 \r\nserver: x\r\n\r\n", true, {200}, http2},
    {"HTTP/2 status line on HTTP/1.1", "HTTP/2 200\r\n\r\n", false},
    {"HTTP/2.0 status line on HTTP/1.1", "HTTP/2.0 200 OK\r\n\r\n", false},
    {"HTTP/1.0 request", "HTTP/2 200\r\n\r\n", false, {200}, "POST /qu/m HTTP/1.0\r\n\r\n"},
    {"no request reported", "HTTP/2 200\r\n\r\n", false, {200}, ""},
    // Plain forms of the two framings.
    {"no blank after the colon", ok("Transfer-Encoding:chunked\r\n"), true},
    {"other case", ok("transfer-encoding: CHUNKED\r\n"), true},
    {"gzip, then chunked", ok("Transfer-Encoding: gzip, chunked\r\n"), true},
    {"empty item first", ok("Transfer-Encoding: , chunked\r\n"), true},
    {"tabs", ok("Transfer-Encoding:\tchunked\t\r\n"), true},
    {"length between blanks", ok("content-length:  1000 \r\n"), true},
    {"HTTP/1.0 reply", "HTTP/1.0 200 OK\r\n" + length + "\r\n", true},
    {"no reason phrase", "HTTP/1.1 200\r\n" + chunked + "\r\n", true},
    {"lines ending in LF alone", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n", true},
    {"after an interim reply", "HTTP/1.1 100 Continue\r\n\r\n" + ok(chunked), true, {100, 200}},
    {"after two interim replies",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + ok(length),
     true,
     {100, 103, 200}},
    // Trailers come after the verdict and change nothing.
    {"a trailer", ok(chunked) + "X-Sum: 1\r\n\r\n", true},
    // Not exactly one framing.
    {"chunked not last", ok("Transfer-Encoding: chunked, identity\r\n"), false},
    {"two Transfer-Encoding headers",
     ok("Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n"), false},
    {"two lengths", ok(length + length), false},
    {"length and chunked", ok(length + chunked), false},
    {"length list", ok("Content-Length: 1000, 1000\r\n"), false},
    {"signed length", ok("Content-Length: +1000\r\n"), false},
    {"empty length", ok("Content-Length:\r\n"), false},
    {"length beyond 2^63 - 1", ok("Content-Length: 9223372036854775808\r\n"), false},
    {"longer name", ok("Transfer-Encoding: xchunked\r\n"), false},
    {"parameter", ok("Transfer-Encoding: chunked;q=1\r\n"), false},
    {"quoted", ok("Transfer-Encoding: \"chunked\"\r\n"), false},
    {"two names without a comma", ok("Transfer-Encoding: chunked chunked\r\n"), false},
    // Lines not plainly "name: value".
    {"blank before the colon", ok("Transfer-Encoding : chunked\r\n"), false},
    {"tab before the colon", ok("Transfer-Encoding\t: chunked\r\n"), false},
    {"folded value", ok("Transfer-Encoding:\r\n chunked\r\n"), false},
    {"continuation line", ok("X-A: 1\r\n Transfer-Encoding: chunked\r\n"), false},
    {"folded line after the framing", ok(chunked + "\tx\r\n"), false},
    {"no colon", ok(chunked + "X-A\r\n"), false},
    {"blank inside a name", ok(chunked + "X A: 1\r\n"), false},
    {"folded header after the framing", ok(chunked + " X-A: 1\r\n"), false},
    {"control character", ok(chunked + "X-A: \x01\r\n"), false},
    {"CR inside a line", ok("Transfer-Encoding: chunked\rX-A: 1\r\n"), false},
    {"a second status line", ok(chunked + "HTTP/1.1 200 OK\r\n"), false},
    // libcurl ends the block at a line that opens with CR, whatever follows.
    {"line opening with CR", "HTTP/1.1 200 OK\r\n" + chunked + "\rX\r\n", false},
    {"block ended by CR CR LF", "HTTP/1.1 200 OK\r\n" + chunked + "\r\r\n", false},
    // Status lines.
    {"lower-case status line", "http/1.1 200 OK\r\n" + chunked + "\r\n", false},
    {"blank before the status line", " HTTP/1.1 200 OK\r\n" + chunked + "\r\n", false},
    {"two blanks in the status line", "HTTP/1.1  200 OK\r\n" + chunked + "\r\n", false},
    {"HTTP/1.2", "HTTP/1.2 200 OK\r\n" + chunked + "\r\n", false},
    {"another status", "HTTP/1.1 206 Partial Content\r\n" + length + "\r\n", false, {206}},
    {"libcurl reads another code", ok(chunked), false, {204}},
    {"204 under a line claiming 200",
     "HTTP/1.1 204 No Content\r\nHTTP/1.1 200 OK:x\r\n" + chunked + "\r\n",
     false,
     {204}},
    // Interim replies.
    {"only an interim reply's framing",
     "HTTP/1.1 100 Continue\r\n" + chunked + "\r\n" + ok(""),
     false,
     {100, 200}},
    {"framing in an interim reply as well",
     "HTTP/1.1 100 Continue\r\n" + chunked + "\r\n" + ok(chunked),
     false,
     {100, 200}},
    {"interim reply not plain",
     "HTTP/1.1 100 Continue\r\nX-A : 1\r\n\r\n" + ok(chunked),
     false,
     {100, 200}},
    {"no final reply", "HTTP/1.1 100 Continue\r\n\r\n", false, {100}},
    {"lower-case status line after an interim chunked reply",
     "HTTP/1.1 100 Continue\r\n" + chunked + "\r\nhttp/1.1 200 OK\r\nHTTP/1.1 200 OK:x\r\n\r\n",
     false,
     {100, 200}},
};

// Each physical line on its own, line end included, as libcurl's header callback gets them,
// with the code libcurl reports for the block it belongs to.
void feedHeaders(ReplyFraming &framing, const std::string &headers, const std::vector<long> &codes)
{
    size_t block = 0;
    for (size_t start = 0; start < headers.size();) {
        const size_t end = headers.find('\n', start);
        const size_t next = end == std::string::npos ? headers.size() : end + 1;
        framing.headerLine(std::string_view(headers).substr(start, next - start),
                           codes.at(std::min(block, codes.size() - 1)));
        if (headers[start] == '\r' || headers[start] == '\n')
            ++block;
        start = next;
    }
}

// The bytes as a C string literal would show them.
std::string visible(const std::string &bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\' || c == '"')
            out += std::string("\\") + c;
        else if (u < 0x20 || u >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else
            out += c;
    }
    return "\"" + out + "\"";
}

// Promised as 1000 bytes by every framing the rows and the generator give: a chunk of 1000
// bytes (0x3e8) or a Content-Length of at least 1000. The connection closes after it.
const std::string cutBody = "3e8\r\n" + std::string(500, 'x');

enum class Outcome {
    Taken,
    Refused, // as having no length, before its body
    Cut,     // let through, then failed in libcurl with part of the body come
    Failed,  // otherwise
};

// What the client makes of the headers followed by the cut body, where a length is required.
Outcome fetchCut(StandIn &stand, HttpClient &client, const std::string &headers)
{
    stand.enqueue(Service::Main, "/qu/file", Reply{.raw = headers + cutBody});
    std::string sink;
    try {
        client.get(stand.baseUrl(Service::Main) + "file", HttpClient::into(sink),
                   {.totalTimeoutMs = 10000, .length = HttpClient::ReplyLength::Required});
        return Outcome::Taken;
    } catch (const HttpReplyRefused &e) {
        if (e.reason() != HttpReplyRefused::Reason::NoLength)
            return sink.empty() ? Outcome::Failed : Outcome::Cut;
        EXPECT_TRUE(sink.empty()) << "refused before its body";
        return Outcome::Refused;
    } catch (const HttpError &) {
        return sink.empty() ? Outcome::Failed : Outcome::Cut;
    }
}

} // namespace

TEST(ReplyFramingTest, FramedOnlyWhenTheFinalBlockIsPlainlyWellFormedWithOneFraming)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ReplyFraming framing;
        if (!row.request.empty())
            framing.requestSent(row.request);
        feedHeaders(framing, row.headers, row.codes);
        EXPECT_EQ(framing.framed(), row.framed);
    }
}

// Against libcurl: a reply taken for framed is one libcurl reads to its promised end, so a cut
// body fails there; any other is refused before its body, or fails. None is taken.
TEST(ReplyFramingTest, RowsWithACutBodyAreNeverTaken)
{
    StandIn stand;
    HttpClient client;
    for (const Row &row : rows) {
        if (row.request != http11)
            continue;
        SCOPED_TRACE(row.what);
        const Outcome outcome = fetchCut(stand, client, row.headers);
        EXPECT_NE(outcome, Outcome::Taken);
        if (row.framed) {
            EXPECT_NE(outcome, Outcome::Refused) << "left for libcurl to find the cut";
        }
    }
    for (const auto &request : stand.requests(Service::Main))
        EXPECT_EQ(request.version, "HTTP/1.1") << "as the rows say they went out";
}

// A chunked body's trailer comes after the body through the same callback as the headers: it is
// no header block, so it changes neither the verdict nor the length check, nor the headers kept.
TEST(ReplyFramingTest, TrailersOfAWholeChunkedReplyChangeNothing)
{
    const std::string body(1000, 'x');
    const char *const trailers[] = {
        "Content-Length: 5\r\n",
        "Content-Length: 5\r\nContent-Length: 6\r\n",
        "Content-Length: 1e3\r\n",
        "Content-Length: 99999999999999999999\r\n",
        "Content-Length: 2000\r\n", // over the limit of the transfer
        "Transfer-Encoding: identity\r\n",
        "X-Sum: 1\r\nContent-Length: 5\r\n",
        "X-A: \x01\r\n",
    }; // (libcurl fails a transfer itself when a trailer is no "name: value" line)
    StandIn stand;
    HttpClient client;
    for (const auto length : {HttpClient::ReplyLength::Required, HttpClient::ReplyLength::Optional})
        for (const char *trailer : trailers) {
            SCOPED_TRACE(visible(trailer));
            stand.enqueue(
                Service::Main, "/qu/file",
                Reply{.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + body +
                             "\r\n0\r\n" + trailer + "\r\n"});
            std::string sink;
            try {
                EXPECT_EQ(client.get(stand.baseUrl(Service::Main) + "file", HttpClient::into(sink),
                                     {.maxReplyBytes = 1500, .length = length}),
                          200);
            } catch (const HttpError &e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_EQ(sink, body);
            EXPECT_EQ(client.lastStatus(), 200);
            EXPECT_EQ(client.lastHeaders(), (HttpClient::Headers{{"Transfer-Encoding", "chunked"}}))
                << "the trailer is no header of the reply";
        }
}

namespace
{

// Header blocks mixed from plain and malformed forms: interim blocks, then a final block with
// framing headers (none, one or two, plain or not) among others; now and then a line is bent.
class HeaderMaker
{
  public:
    explicit HeaderMaker(std::mt19937::result_type seed) : rng_(seed) {}

    std::string reply()
    {
        std::string out;
        for (size_t interim = pickOf({0, 0, 0, 0, 1, 1, 2}); interim > 0; --interim)
            out += block(any(interimStatus), pickOf({0, 0, 0, 1}), pickOf({0, 0, 0, 0, 1}));
        return out +
               block(any(finalStatus), pickOf({0, 1, 1, 2}), pickOf({0, 1, 1, 1, 1, 1, 1, 2}));
    }

  private:
    template <size_t N> std::string any(const std::array<const char *, N> &choices)
    {
        return choices[rng_() % N];
    }
    size_t pickOf(std::initializer_list<size_t> choices)
    {
        return choices.begin()[rng_() % choices.size()];
    }
    bool chance(unsigned percent) { return rng_() % 100 < percent; }

    std::string block(const std::string &status, size_t others, size_t framings)
    {
        std::vector<std::string> fields;
        for (; others > 0; --others)
            fields.push_back(any(otherFields));
        for (; framings > 0; --framings)
            fields.push_back(chance(70) ? any(plainFraming) : any(oddFraming));
        std::shuffle(fields.begin(), fields.end(), rng_);
        std::string out = line(status);
        for (const std::string &field : fields)
            out += line(field);
        return out + (chance(92) ? lineEnd() : any(oddBlockEnds));
    }

    std::string lineEnd() { return chance(95) ? "\r\n" : "\n"; }

    // Most lines come as they are; the rest are bent in one of the ways libcurl reads loosely.
    std::string line(std::string text)
    {
        if (chance(94))
            return text + lineEnd();
        const size_t at = text.empty() ? 0 : rng_() % text.size();
        const size_t colon = text.find(':');
        switch (rng_() % 6) {
        case 0: // a blank before the colon
            if (colon != std::string::npos)
                text.insert(colon, chance(50) ? " " : "\t");
            break;
        case 1: // folded: the line opens with a blank, or its value goes on the next line
            if (colon != std::string::npos && chance(50))
                text.insert(colon + 1, "\r\n ");
            else
                text.insert(0, chance(50) ? " " : "\t");
            break;
        case 2: // opens with CR
            text.insert(0, "\r");
            break;
        case 3: // a control character
            text.insert(at, any(controls));
            break;
        case 4: // letters in the other case
            for (size_t i = at; i < text.size(); i += 2)
                if ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))
                    text[i] = static_cast<char>(text[i] ^ 0x20);
            break;
        default: // the colon gone
            if (colon != std::string::npos)
                text.erase(colon, 1);
            break;
        }
        return text + lineEnd();
    }

    static constexpr std::array finalStatus = {
        "HTTP/1.1 200 OK",
        "HTTP/1.1 200 OK",
        "HTTP/1.1 200 OK",
        "HTTP/1.1 200 OK",
        "HTTP/1.1 200 OK",
        "HTTP/1.1 200 OK",
        "HTTP/1.1 200 OK",
        "HTTP/1.0 200 OK",
        "HTTP/1.1 200",
        "http/1.1 200 OK",
        " HTTP/1.1 200 OK",
        "HTTP/1.1  200 OK",
        "HTTP/2 200",
        "HTTP/1.1 204 No Content",
        "HTTP/1.1 304 Not Modified",
        "HTTP/1.1 206 Partial Content",
        "HTTP/1.1 201 Created",
    };
    static constexpr std::array interimStatus = {
        "HTTP/1.1 100 Continue",    "HTTP/1.1 100 Continue", "HTTP/1.1 102 Processing",
        "HTTP/1.1 103 Early Hints", "http/1.1 100 Continue", "HTTP/1.1 101 Switching Protocols",
    };
    static constexpr std::array plainFraming = {
        "Content-Length: 1000",       "Content-Length: 2000",
        "content-length:1000",        "Transfer-Encoding: chunked",
        "transfer-encoding: CHUNKED", "Transfer-Encoding: gzip, chunked",
    };
    static constexpr std::array oddFraming = {
        "Transfer-Encoding: chunked, identity",
        "Transfer-Encoding: identity",
        "Transfer-Encoding: xchunked",
        "Transfer-Encoding: chunked;q=1",
        "Content-Length: 1e3",
        "Content-Length: +1000",
        "Content-Length: 1000, 1000",
        "Content-Length: 0x3e8",
        "Content-Length: 99999999999999999999",
        "Content-Length:",
    };
    static constexpr std::array otherFields = {
        "Connection: close",
        "Server: x",
        "Date: Mon, 01 Jan 2024 00:00:00 GMT",
        "Content-Type: application/octet-stream",
        "ETag: \"1-a\"",
        "Accept-Ranges: bytes",
        "HTTP/1.1 200 OK:x",
        "HTTP/1.1 200 OK",
        "",
        "chunked",
    };
    static constexpr std::array oddBlockEnds = {"\r\r\n", "\rX\r\n", " \r\n", "\n\r\n"};
    static constexpr std::array controls = {"\x01", "\x0b", "\x0c", "\x1b", "\x7f", "\r"};

    std::mt19937 rng_;
};

} // namespace

// A few thousand header blocks of the forms above, each with its body cut: not one is taken.
TEST(ReplyFramingTest, GeneratedHeadersWithACutBodyAreNeverTaken)
{
    constexpr int cases = 3000;
    HeaderMaker maker(20240613);
    StandIn stand;
    HttpClient client;
    int cut = 0;
    int refused = 0;
    int taken = 0;
    for (int i = 0; i < cases; ++i) {
        const std::string headers = maker.reply();
        const Outcome outcome = fetchCut(stand, client, headers);
        cut += outcome == Outcome::Cut;
        refused += outcome == Outcome::Refused;
        if (outcome == Outcome::Taken && ++taken <= 10)
            ADD_FAILURE() << "case " << i << " taken: " << visible(headers);
    }
    EXPECT_EQ(taken, 0);
    // Both sides of the line are reached, or the cases prove little.
    EXPECT_GT(cut, cases / 20) << refused << " refused";
    EXPECT_GT(refused, cases / 3) << cut << " cut";
}
