#pragma once
// Whether a reply marks its own end the way libcurl reads it, so that a connection that closes
// early cannot pass for the reply's end. It is fed what libcurl reports of one transfer: the
// request as sent and each header line as received. Only what libcurl itself acts on counts: a
// status line's "HTTP/2" means nothing on an HTTP/1.1 connection, nor does a Transfer-Encoding
// header libcurl does not take (a blank before the colon, a folded value). When in doubt it says
// no, since a reply taken for framed that libcurl reads to the connection's end could be cut.
#include <string_view>

namespace quillet::platform
{

class ReplyFraming
{
  public:
    // The request headers as libcurl sent them (its CURLINFO_HEADER_OUT data): the request line
    // tells the protocol the transfer used.
    void requestSent(std::string_view headers);
    // One header line as libcurl hands it over, line end included: status lines, each physical
    // line of a header on its own, and the empty line that ends a block.
    void headerLine(std::string_view line);
    // The reply whose headers came last ends with a frame of its protocol (HTTP/2 and later) or
    // with the last chunk of chunked encoding.
    bool framed() const { return framedProtocol_ || chunked_; }

  private:
    bool framedProtocol_ = false;
    bool chunked_ = false;
    bool blockStart_ = true; // the next line opens a block of headers
};

} // namespace quillet::platform
