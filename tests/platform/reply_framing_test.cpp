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

// A made reply's header blocks, and the verdict the rule gives them. The maker knows what it put
// in: which lines it left plain and which it bent, what framing each block carries and which code
// libcurl is said to read, so the verdict follows from that, not from reading the text again.
struct MadeReply {
    std::string headers;
    std::vector<long> codes;   // libcurl's code in each block, now and then not the status line's
    bool framed;               // fed with those codes
    bool framedThroughLibcurl; // as libcurl reads the headers, with the status lines' codes
};

// What went into one block, up to the line that ended it.
struct MadeBlock {
    int status = 0; // the status line's code
    long code = 0;  // the code libcurl is said to read
    bool plain = true;
    int lengths = 0;    // Content-Length of digits
    int badLengths = 0; // Content-Length of anything else
    int chunked = 0;    // Transfer-Encoding whose last coding is chunked
    int otherCodings = 0;
};

// The rule: every block plainly formed, each with libcurl's code agreeing with its status line;
// the blocks before the last one interim (1xx) and without framing; the last one a 200 with
// exactly one framing, a Content-Length of digits or a Transfer-Encoding ending in chunked.
// `throughLibcurl`: libcurl reads the status lines' codes, and no headers after a 101.
bool framedByTheRule(const std::vector<MadeBlock> &blocks, bool throughLibcurl)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        const MadeBlock &b = blocks[i];
        const int framings = b.lengths + b.badLengths + b.chunked + b.otherCodings;
        if (!b.plain || (!throughLibcurl && b.code != b.status))
            return false;
        if (i + 1 < blocks.size()) {
            if (b.status >= 200 || framings > 0 || (throughLibcurl && b.status == 101))
                return false;
        } else {
            return b.status == 200 && framings == 1 && (b.lengths == 1 || b.chunked == 1);
        }
    }
    return false;
}

// Header blocks mixed from plain and malformed forms: interim blocks, then a final block with
// framing headers (none, one or two, plain or not) among others; now and then a line is bent,
// a block ends oddly, the final one ends early, or libcurl is said to read another code.
class HeaderMaker
{
  public:
    explicit HeaderMaker(std::mt19937::result_type seed) : rng_(seed) {}

    MadeReply reply()
    {
        std::string headers;
        std::vector<MadeBlock> blocks;
        for (size_t interim = pickOf({0, 0, 0, 0, 1, 1, 2}); interim > 0; --interim)
            headers += block(any(interimStatus), pickOf({0, 0, 0, 1}), pickOf({0, 0, 0, 0, 1}),
                             false, blocks);
        headers += block(any(finalStatus), pickOf({0, 1, 1, 2}), pickOf({0, 1, 1, 1, 1, 1, 1, 2}),
                         true, blocks);
        std::vector<long> codes;
        for (const MadeBlock &b : blocks)
            codes.push_back(b.code);
        return {headers, codes, framedByTheRule(blocks, false), framedByTheRule(blocks, true)};
    }

  private:
    struct Status {
        const char *text;
        int code;
        bool plain;
    };
    enum class Kind { Other, Length, BadLength, Chunked, OtherCoding };
    struct Field {
        const char *text;
        Kind kind;
        bool plain;
    };
    struct BlockEnd {
        const char *text;
        bool plain; // ends the block as a blank line would
        bool plainWhenFinal;
    };

    template <class T, size_t N> const T &any(const std::array<T, N> &choices)
    {
        return choices[rng_() % N];
    }
    size_t pickOf(std::initializer_list<size_t> choices)
    {
        return choices.begin()[rng_() % choices.size()];
    }
    bool chance(unsigned percent) { return rng_() % 100 < percent; }

    std::string block(const Status &status, size_t others, size_t framings, bool final,
                      std::vector<MadeBlock> &blocks)
    {
        std::vector<Field> fields;
        for (; others > 0; --others)
            fields.push_back(any(otherFields));
        for (; framings > 0; --framings)
            fields.push_back(chance(70) ? any(plainFraming) : any(oddFraming));
        std::shuffle(fields.begin(), fields.end(), rng_);

        MadeBlock made;
        made.status = status.code;
        made.code = chance(6) ? otherCode(status.code) : status.code;
        std::string out = line(status.text, status.plain, true, made.plain);
        // The final block may end early at a plain blank line: what follows is body to libcurl.
        const size_t earlyEnd = final && chance(8) ? rng_() % (fields.size() + 1) : fields.size();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i == earlyEnd) {
                blocks.push_back(made);
                out += lineEnd();
            }
            bool plain = true;
            out += line(fields[i].text, fields[i].plain, false, plain);
            if (i < earlyEnd) {
                made.plain = made.plain && plain;
                count(fields[i].kind, made);
            }
        }
        if (earlyEnd == fields.size()) {
            if (chance(92)) {
                out += lineEnd();
            } else {
                const BlockEnd &end = any(oddBlockEnds);
                made.plain = made.plain && (end.plain || (final && end.plainWhenFinal));
                out += end.text;
            }
            blocks.push_back(made);
        }
        return out;
    }

    static void count(Kind kind, MadeBlock &b)
    {
        b.lengths += kind == Kind::Length;
        b.badLengths += kind == Kind::BadLength;
        b.chunked += kind == Kind::Chunked;
        b.otherCodings += kind == Kind::OtherCoding;
    }

    long otherCode(int status)
    {
        static constexpr std::array others = {204L, 206L, 304L, 100L};
        return status == 200 ? any(others) : 200;
    }

    std::string lineEnd() { return chance(95) ? "\r\n" : "\n"; }

    // Most lines come as they are; the rest are bent in one of the ways libcurl reads loosely,
    // and all but one of those (other letter case in a field) leave the line not plain.
    std::string line(std::string text, bool plain, bool statusLine, bool &madePlain)
    {
        if (chance(94)) {
            madePlain = madePlain && plain;
            return text + lineEnd();
        }
        const size_t colon = text.find(':');
        switch (rng_() % 6) {
        case 0: // a blank before the colon
            if (colon != std::string::npos) {
                text.insert(colon, chance(50) ? " " : "\t");
                plain = false;
            }
            break;
        case 1: // folded: the line opens with a blank, or its value goes on the next line
            if (colon != std::string::npos && chance(50))
                text.insert(colon + 1, "\r\n ");
            else
                text.insert(0, chance(50) ? " " : "\t");
            plain = false;
            break;
        case 2: // opens with CR
            text.insert(0, "\r");
            plain = false;
            break;
        case 3: // a control character
            text.insert(text.empty() ? 0 : rng_() % text.size(), any(controls));
            plain = false;
            break;
        case 4: // letters in the other case: names and codings keep their meaning, "HTTP" not
            for (size_t i = statusLine ? 0 : rng_() % text.size(); i < text.size(); i += 2)
                if ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))
                    text[i] = static_cast<char>(text[i] ^ 0x20);
            plain = plain && !statusLine;
            break;
        default: // the colon gone
            if (colon != std::string::npos) {
                text.erase(colon, 1);
                plain = false;
            }
            break;
        }
        madePlain = madePlain && plain;
        return text + lineEnd();
    }

    static constexpr std::array<Status, 17> finalStatus = {{
        {"HTTP/1.1 200 OK", 200, true},
        {"HTTP/1.1 200 OK", 200, true},
        {"HTTP/1.1 200 OK", 200, true},
        {"HTTP/1.1 200 OK", 200, true},
        {"HTTP/1.1 200 OK", 200, true},
        {"HTTP/1.1 200 OK", 200, true},
        {"HTTP/1.1 200 OK", 200, true},
        {"HTTP/1.0 200 OK", 200, true},
        {"HTTP/1.1 200", 200, true},
        {"http/1.1 200 OK", 200, false},
        {" HTTP/1.1 200 OK", 200, false},
        {"HTTP/1.1  200 OK", 200, false},
        {"HTTP/2 200", 200, false},
        {"HTTP/1.1 204 No Content", 204, true},
        {"HTTP/1.1 304 Not Modified", 304, true},
        {"HTTP/1.1 206 Partial Content", 206, true},
        {"HTTP/1.1 201 Created", 201, true},
    }};
    static constexpr std::array<Status, 6> interimStatus = {{
        {"HTTP/1.1 100 Continue", 100, true},
        {"HTTP/1.1 100 Continue", 100, true},
        {"HTTP/1.1 102 Processing", 102, true},
        {"HTTP/1.1 103 Early Hints", 103, true},
        {"http/1.1 100 Continue", 100, false},
        {"HTTP/1.1 101 Switching Protocols", 101, true},
    }};
    static constexpr std::array<Field, 6> plainFraming = {{
        {"Content-Length: 1000", Kind::Length, true},
        {"Content-Length: 2000", Kind::Length, true},
        {"content-length:1000", Kind::Length, true},
        {"Transfer-Encoding: chunked", Kind::Chunked, true},
        {"transfer-encoding: CHUNKED", Kind::Chunked, true},
        {"Transfer-Encoding: gzip, chunked", Kind::Chunked, true},
    }};
    static constexpr std::array<Field, 10> oddFraming = {{
        {"Transfer-Encoding: chunked, identity", Kind::OtherCoding, true},
        {"Transfer-Encoding: identity", Kind::OtherCoding, true},
        {"Transfer-Encoding: xchunked", Kind::OtherCoding, true},
        {"Transfer-Encoding: chunked;q=1", Kind::OtherCoding, true},
        {"Content-Length: 1e3", Kind::BadLength, true},
        {"Content-Length: +1000", Kind::BadLength, true},
        {"Content-Length: 1000, 1000", Kind::BadLength, true},
        {"Content-Length: 0x3e8", Kind::BadLength, true},
        {"Content-Length: 99999999999999999999", Kind::BadLength, true},
        {"Content-Length:", Kind::BadLength, true},
    }};
    static constexpr std::array<Field, 9> otherFields = {{
        {"Connection: close", Kind::Other, true},
        {"Server: x", Kind::Other, true},
        {"Date: Mon, 01 Jan 2024 00:00:00 GMT", Kind::Other, true},
        {"Content-Type: application/octet-stream", Kind::Other, true},
        {"ETag: \"1-a\"", Kind::Other, true},
        {"Accept-Ranges: bytes", Kind::Other, true},
        {"HTTP/1.1 200 OK:x", Kind::Other, false},
        {"HTTP/1.1 200 OK", Kind::Other, false},
        {"chunked", Kind::Other, false},
    }};
    // A blank line ending the final block ends the headers, whatever follows it.
    static constexpr std::array<BlockEnd, 4> oddBlockEnds = {{
        {"\r\r\n", false, false},
        {"\rX\r\n", false, false},
        {" \r\n", false, false},
        {"\n\r\n", false, true},
    }};
    static constexpr std::array controls = {"\x01", "\x0b", "\x0c", "\x1b", "\x7f", "\r"};

    std::mt19937 rng_;
};

} // namespace

// Many header blocks of the forms above, each given the verdict the rule gives what was put in.
TEST(ReplyFramingTest, GeneratedHeadersGetTheVerdictOfTheRule)
{
    constexpr int cases = 20000;
    HeaderMaker maker(20240613);
    int framed = 0;
    int wrong = 0;
    for (int i = 0; i < cases; ++i) {
        const MadeReply made = maker.reply();
        ReplyFraming framing;
        framing.requestSent(http11);
        feedHeaders(framing, made.headers, made.codes);
        framed += made.framed;
        if (framing.framed() != made.framed && ++wrong <= 10) {
            std::string codes;
            for (const long code : made.codes)
                codes += " " + std::to_string(code);
            ADD_FAILURE() << "case " << i << (made.framed ? " framed" : " unframed")
                          << " by the rule, libcurl's codes" << codes << ": "
                          << visible(made.headers);
        }
    }
    EXPECT_EQ(wrong, 0);
    // Both verdicts are reached, or the cases prove little.
    EXPECT_GT(framed, cases / 10);
    EXPECT_LT(framed, cases / 2);
}

// A few thousand of them through libcurl, each with its body cut: not one is taken; a framed one
// is left for libcurl to find the cut, no body of an unframed one reaches the caller.
TEST(ReplyFramingTest, GeneratedHeadersWithACutBodyAreNeverTaken)
{
    constexpr int cases = 3000;
    HeaderMaker maker(20240613);
    StandIn stand;
    HttpClient client;
    int cut = 0;
    int refused = 0;
    int wrong = 0;
    for (int i = 0; i < cases; ++i) {
        const MadeReply made = maker.reply();
        const Outcome outcome = fetchCut(stand, client, made.headers);
        cut += outcome == Outcome::Cut;
        refused += outcome == Outcome::Refused;
        const bool right =
            outcome != Outcome::Taken &&
            (made.framedThroughLibcurl ? outcome != Outcome::Refused : outcome != Outcome::Cut);
        if (!right && ++wrong <= 10)
            ADD_FAILURE() << "case " << i << (made.framedThroughLibcurl ? " framed" : " unframed")
                          << " by the rule, outcome " << static_cast<int>(outcome) << ": "
                          << visible(made.headers);
    }
    EXPECT_EQ(wrong, 0);
    // Both sides of the line are reached, or the cases prove little.
    EXPECT_GT(cut, cases / 20) << refused << " refused";
    EXPECT_GT(refused, cases / 3) << cut << " cut";
}
