#pragma once
// Whether a reply that must come whole marks its own end, so that a connection that closes early
// cannot pass for it. It is fed what libcurl reports of one transfer: the request as sent, and
// each header line with libcurl's response code at that moment. Rather than follow libcurl's
// lenient parser quirk by quirk, it takes only replies too plain to be read two ways: over
// HTTP/2 and later, the protocol's own frames; otherwise a final header block that is plainly
// well formed (a status line "HTTP/1.x 200" agreeing with libcurl's code, then "name: value"
// lines, no control characters) with exactly one framing, a Content-Length of digits or a
// Transfer-Encoding whose last coding is chunked. Interim 1xx blocks before it must be as plain,
// without framing. Anything else is unframed.
#include <string_view>

namespace quillet::platform
{

class ReplyFraming
{
  public:
    enum class Verdict {
        Pending,  // no final header block yet
        Framed,   // the reply marks its own end
        Unframed, // it does not, or its headers are not plain enough to tell
    };

    // The request headers as libcurl sent them (its CURLINFO_HEADER_OUT data): the request line
    // tells the protocol the transfer used. A request sent again starts afresh.
    void requestSent(std::string_view headers);
    // One header line as libcurl hands it over, line end included, with its response code
    // (CURLINFO_RESPONSE_CODE) at that moment. Once decided, the verdict stays (trailers follow).
    void headerLine(std::string_view line, long responseCode);

    Verdict verdict() const { return verdict_; }
    bool framed() const { return verdict_ == Verdict::Framed; }

  private:
    void field(std::string_view name, std::string_view value);
    void endBlock(bool plain, long responseCode);

    Verdict verdict_ = Verdict::Pending;
    // The block being read: its status line's code (0 before it), its framing headers.
    int status_ = 0;
    int lengths_ = 0;
    int codings_ = 0;
    bool chunked_ = false; // the last Transfer-Encoding ends with chunked
};

} // namespace quillet::platform
