// Whether a reply's header lines frame it, as libcurl reports them of one transfer. The input is
// cut after each "\n" (line ends kept; the last piece may have none):
// - the first line is the request as libcurl sent it;
// - every other line is one header line of the reply, fed with libcurl's response code as it
//   stands then: 0 at first; a line opening with "HTTP/" sets it to the three digits after its
//   first blank (0 when three digits do not follow), as libcurl reads a status line;
// - a line opening with "\xFF" is not fed: the number after it (0 when none) becomes the code
//   from then on, so that libcurl's code can differ from what a status line claims.
// Besides crashes, the contract of ReplyFraming.h is checked: see checkVerdicts.
#include "FuzzSupport.h"
#include "platform/ReplyFraming.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

using quillet::fuzz::require;
using quillet::platform::ReplyFraming;
using Verdict = ReplyFraming::Verdict;

namespace
{

struct Line {
    std::string_view text; // line end included
    long code;             // libcurl's response code with it
};

struct Input {
    std::string_view request;
    std::vector<Line> lines;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number three digits open the text with, or -1.
long threeDigits(std::string_view text)
{
    if (text.size() < 3 || !std::all_of(text.begin(), text.begin() + 3, isDigit))
        return -1;
    return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

// Takes the input's next line: up to its first LF, or all that is left.
std::string_view takeLine(std::string_view &rest)
{
    const size_t lf = rest.find('\n');
    const std::string_view line =
        rest.substr(0, lf == std::string_view::npos ? rest.size() : lf + 1);
    rest.remove_prefix(line.size());
    return line;
}

Input split(std::string_view rest)
{
    Input input{.request = takeLine(rest), .lines = {}};
    long code = 0;
    while (!rest.empty()) {
        const std::string_view line = takeLine(rest);
        if (line.starts_with('\xFF')) {
            if (std::from_chars(line.data() + 1, line.data() + line.size(), code).ec != std::errc())
                code = 0;
            continue;
        }
        if (line.starts_with("HTTP/")) {
            const size_t blank = line.find(' ');
            code = blank == std::string_view::npos
                       ? 0
                       : std::max(threeDigits(line.substr(blank + 1)), 0L);
        }
        input.lines.push_back({line, code});
    }
    return input;
}

std::string_view withoutLineEnd(std::string_view line)
{
    if (line.ends_with("\r\n"))
        line.remove_suffix(2);
    else if (line.ends_with('\n'))
        line.remove_suffix(1);
    return line;
}

bool isBlankLine(std::string_view line)
{
    return line == "\r\n" || line == "\n";
}

// Ends in LF, and holds no control character but tabs before its line end.
bool isPlainLine(std::string_view line)
{
    const std::string_view text = withoutLineEnd(line);
    return line.ends_with('\n') && std::none_of(text.begin(), text.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return (u < 0x20 && c != '\t') || u == 0x7f;
           });
}

std::string_view trimmed(std::string_view text, std::string_view blanks = " \t")
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() &&
           equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The protocol a request line written as libcurl writes it names: 1 for HTTP/1.x, 2 for HTTP/2
// and later, 0 for anything else.
int protocolOf(std::string_view request)
{
    const std::string_view line = withoutLineEnd(request);
    if (line.find_first_of("\r\n") != std::string_view::npos)
        return 0;
    if (line.ends_with(" HTTP/1.0") || line.ends_with(" HTTP/1.1"))
        return 1;
    if (line.ends_with(" HTTP/2") || line.ends_with(" HTTP/3"))
        return 2;
    return 0;
}

// Over HTTP/1.x the lines up to the one that made the verdict Framed: that one is a blank line
// fed with code 200; every line ends in LF with no control character but tabs before it; the
// block it ends opens with "HTTP/1.x 200" and has exactly one framing line (a name of
// Content-Length or Transfer-Encoding before a colon, blanks around it aside), a Content-Length
// of digits or a Transfer-Encoding ending in chunked; each block before opens with
// "HTTP/1.x 1xx" agreeing with the code it ended with, and has no framing line.
void checkFramedOverHttp1(const std::vector<Line> &lines)
{
    require(isBlankLine(lines.back().text) && lines.back().code == 200);
    require(
        std::all_of(lines.begin(), lines.end(), [](const Line &l) { return isPlainLine(l.text); }));
    size_t start = 0;
    for (size_t end = 0; end < lines.size(); ++end) {
        if (!isBlankLine(lines[end].text))
            continue;
        require(end > start);
        const std::string_view status = withoutLineEnd(lines[start].text);
        require(status.starts_with("HTTP/1.0 ") || status.starts_with("HTTP/1.1 "));
        const long code = threeDigits(status.substr(9));
        const bool final = end + 1 == lines.size();
        require(final ? code == 200 : code >= 100 && code <= 199 && lines[end].code == code);
        int framings = 0;
        bool plainFraming = false;
        for (size_t i = start + 1; i < end; ++i) {
            const std::string_view text = withoutLineEnd(lines[i].text);
            const size_t colon = text.find(':');
            if (colon == std::string_view::npos)
                continue;
            const std::string_view name = trimmed(text.substr(0, colon));
            const std::string_view value = trimmed(text.substr(colon + 1));
            if (equalsIgnoringCase(name, "Content-Length")) {
                ++framings;
                plainFraming = !value.empty() && std::all_of(value.begin(), value.end(), isDigit);
            } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
                ++framings;
                plainFraming = endsWithIgnoringCase(trimmed(value, " \t,"), "chunked");
            }
        }
        require(final ? framings == 1 && plainFraming : framings == 0);
        start = end + 1;
    }
}

// The verdict after the request, then after each line.
std::vector<Verdict> verdictsOf(ReplyFraming &framing, const Input &input)
{
    std::vector<Verdict> verdicts;
    framing.requestSent(input.request);
    verdicts.push_back(framing.verdict());
    for (const Line &line : input.lines) {
        framing.headerLine(line.text, line.code);
        verdicts.push_back(framing.verdict());
    }
    return verdicts;
}

// What ReplyFraming.h promises: the request alone never makes a reply unframed, and settles it
// as framed over HTTP/2 and later, undecided over HTTP/1.x; once decided, the verdict stays;
// over HTTP/1.x it turns Framed only as checkFramedOverHttp1 says; and a request sent again
// starts afresh, whatever came before.
void checkVerdicts(const Input &input)
{
    ReplyFraming framing;
    const std::vector<Verdict> verdicts = verdictsOf(framing, input);
    require(verdicts.front() != Verdict::Unframed);
    const int protocol = protocolOf(input.request);
    require(protocol != 1 || verdicts.front() == Verdict::Pending);
    require(protocol != 2 || verdicts.front() == Verdict::Framed);
    for (size_t i = 1; i < verdicts.size(); ++i) {
        require(verdicts[i - 1] == Verdict::Pending || verdicts[i] == verdicts[i - 1]);
        if (verdicts.front() == Verdict::Pending && verdicts[i - 1] == Verdict::Pending &&
            verdicts[i] == Verdict::Framed)
            checkFramedOverHttp1(
                {input.lines.begin(), input.lines.begin() + static_cast<std::ptrdiff_t>(i)});
    }
    require(verdictsOf(framing, input) == verdicts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkVerdicts(split(std::string_view(reinterpret_cast<const char *>(data), size)));
    return 0;
}
