#include "platform/ReplyFraming.h"

#include <algorithm>
#include <charconv>
#include <strings.h>

namespace quillet::platform
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isTokenChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Any control character but a tab, CR included: none belongs inside a line.
bool hasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
}

std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// "HTTP/1.0" or "HTTP/1.1", a blank, three digits, then the end or a blank and a reason: the
// code, or 0 for any other line.
int statusOf(std::string_view line)
{
    if (line.size() < 12 || !(line.starts_with("HTTP/1.0 ") || line.starts_with("HTTP/1.1 ")) ||
        !std::all_of(line.begin() + 9, line.begin() + 12, isDigit) || line[9] == '0' ||
        (line.size() > 12 && line[12] != ' '))
        return 0;
    return (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

// Decimal digits only, and a number libcurl reads as such (it reads one past 2^63 - 1 as none).
bool isPlainLength(std::string_view value)
{
    long long length = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    return !value.empty() && std::all_of(value.begin(), value.end(), isDigit) &&
           ec == std::errc() && end == value.data() + value.size();
}

// Codings between commas, each a bare name, the last one chunked (empty items aside).
bool endsChunked(std::string_view list)
{
    std::string_view last;
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = withoutBlanks(list.substr(start, comma - start));
        if (!item.empty()) {
            if (!isToken(item))
                return false;
            last = item;
        }
        start = comma + 1;
    }
    return sameName(last, "chunked");
}

} // namespace

void ReplyFraming::requestSent(std::string_view headers)
{
    *this = ReplyFraming();
    // "GET /path HTTP/1.1": the protocol is the request line's last word.
    const std::string_view line = headers.substr(0, headers.find_first_of("\r\n"));
    const size_t blank = line.rfind(' ');
    const std::string_view version =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    int major = 0;
    if (version.starts_with("HTTP/") &&
        std::from_chars(version.data() + 5, version.data() + version.size(), major).ec ==
            std::errc() &&
        major >= 2)
        verdict_ = Verdict::Framed;
}

void ReplyFraming::headerLine(std::string_view line, long responseCode)
{
    if (verdict_ != Verdict::Pending)
        return;
    // libcurl ends a block at any line that opens with CR or LF, whatever follows.
    if (line.empty() || line[0] == '\r' || line[0] == '\n') {
        endBlock(line == "\r\n" || line == "\n", responseCode);
        return;
    }
    std::string_view text = line;
    if (text.ends_with("\r\n"))
        text.remove_suffix(2);
    else if (text.ends_with('\n'))
        text.remove_suffix(1);
    if (text.size() == line.size() || hasControl(text)) {
        verdict_ = Verdict::Unframed;
        return;
    }
    if (status_ == 0) {
        status_ = statusOf(text);
        if (status_ == 0)
            verdict_ = Verdict::Unframed;
        return;
    }
    // A token, then the colon: no blank before it, none opening the line (a folded line).
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || !isToken(text.substr(0, colon))) {
        verdict_ = Verdict::Unframed;
        return;
    }
    field(text.substr(0, colon), withoutBlanks(text.substr(colon + 1)));
}

void ReplyFraming::field(std::string_view name, std::string_view value)
{
    if (sameName(name, "Content-Length")) {
        ++lengths_;
        if (!isPlainLength(value))
            verdict_ = Verdict::Unframed;
    } else if (sameName(name, "Transfer-Encoding")) {
        ++codings_;
        chunked_ = endsChunked(value);
    }
}

void ReplyFraming::endBlock(bool plain, long responseCode)
{
    if (!plain || status_ == 0 || status_ != responseCode) {
        verdict_ = Verdict::Unframed;
        return;
    }
    if (status_ < 200) {
        // An interim reply; the final one follows. Its framing would be no one's.
        if (lengths_ > 0 || codings_ > 0)
            verdict_ = Verdict::Unframed;
        status_ = 0;
        return;
    }
    const bool oneFraming = lengths_ + codings_ == 1 && (lengths_ == 1 || chunked_);
    verdict_ = status_ == 200 && oneFraming ? Verdict::Framed : Verdict::Unframed;
}

} // namespace quillet::platform
