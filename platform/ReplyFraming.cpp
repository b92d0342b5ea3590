#include "platform/ReplyFraming.h"

#include <charconv>
#include <strings.h>

namespace quillet::platform
{

namespace
{

// libcurl's own test for a blank that may end a coding's name.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The list as libcurl 7.88 reads it: names between commas, blanks and commas before a name and
// white space after it skipped; "chunked" counts only as a whole name.
bool listsChunked(std::string_view list)
{
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == ','))
            ++i;
        const size_t start = i;
        size_t length = 0;
        for (; i < list.size() && list[i] != ','; ++i)
            if (!isSpace(list[i]))
                length = i - start + 1;
        if (length == 7 && strncasecmp(list.data() + start, "chunked", 7) == 0)
            return true;
    }
    return false;
}

} // namespace

void ReplyFraming::requestSent(std::string_view headers)
{
    // "GET /path HTTP/1.1": the protocol is the request line's last word.
    const std::string_view line = headers.substr(0, headers.find_first_of("\r\n"));
    const size_t blank = line.rfind(' ');
    const std::string_view version =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    int major = 0;
    framedProtocol_ =
        version.starts_with("HTTP/") &&
        std::from_chars(version.data() + 5, version.data() + version.size(), major).ec ==
            std::errc() &&
        major >= 2;
}

void ReplyFraming::headerLine(std::string_view line)
{
    if (line.empty() || line[0] == '\r' || line[0] == '\n') {
        blockStart_ = true;
        return;
    }
    // The status line of a new reply (after an interim 1xx): the last reply's coding is gone.
    if (blockStart_ && line.starts_with("HTTP/"))
        chunked_ = false;
    blockStart_ = false;
    constexpr std::string_view name = "Transfer-Encoding:";
    // The name must open the line: libcurl takes no blank before the colon and no folded line.
    if (line.size() >= name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0 &&
        listsChunked(line.substr(name.size())))
        chunked_ = true;
}

} // namespace quillet::platform
