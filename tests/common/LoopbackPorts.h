#pragma once
// Loopback ports for tests that start servers and clients of their own.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillet::test
{

// A loopback port taken while it lives: bound, never listening, so nothing else can bind it and
// every connection to it is refused.
class RefusingPort
{
  public:
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    int port() const { return port_; } // 0 when none could be bound

  private:
    int fd_;
    int port_ = 0;
};

// A loopback port on which nothing listens: one that was free a moment ago.
inline int freeLoopbackPort()
{
    return RefusingPort().port();
}

} // namespace quillet::test
