#pragma once
// Echo round trips to a host, for grading how well it can be reached.
//
// IcmpEcho sends IPv4 ICMP echo requests: through an ICMP datagram socket where
// net.ipv4.ping_group_range allows it, else a raw socket when the process is privileged, else it
// measures the round trip of a TCP connect to the host and the given port. A reply that does not
// come in time, or any failure on the way, counts as a lost echo.
#include "platform/Error.h"

#include <memory>
#include <string>

namespace quillet::platform
{

// Raised when an echo cannot even be sent (for example, the host name does not resolve).
class EchoError : public Error
{
  public:
    using Error::Error;
};

struct EchoReply {
    bool ok = false; // a successful echo reply came back in time
    int rttMs = 0;   // its round-trip time
};

// The interface the reachability grade uses, so that tests can script the replies.
class EchoClient
{
  public:
    virtual ~EchoClient() = default;
    // Host to echo and the TCP port used when no ICMP socket can be had.
    virtual void setTarget(const std::string &host, int port) = 0;
    // One echo; throws EchoError when the request cannot be sent.
    virtual EchoReply echo() = 0;
};

class IcmpEcho : public EchoClient
{
  public:
    enum class Mode { Datagram, Raw, TcpConnect };

    IcmpEcho();
    ~IcmpEcho() override;

    void setTarget(const std::string &host, int port) override;
    void setReceiveTimeoutMs(int ms);
    void setPacketSize(int bytes);
    EchoReply echo() override;

    // How the next echo will be made: the best mode this process may use, unless one was forced.
    Mode mode() const;
    // Restricts the echoes to one mode (a mode the process may not use loses every echo).
    void forceMode(Mode mode);

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quillet::platform
