#include "common/UiWait.h"
#include "platform/IcmpEcho.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using quillet::platform::EchoError;
using quillet::platform::IcmpEcho;
using quillet::test::kEventWaitMs;

namespace
{

// A listening TCP socket on a free loopback port; closing it leaves the port refusing.
class Listener
{
  public:
    Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zero-initialised address has port 0, so bind lets the kernel choose a free port,
        // which getsockname then reads back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    void close()
    {
        // fd_ becomes -1 after closing, so a second close and the destructor after close() do
        // nothing more.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

TEST(IcmpEcho, LoopbackAnswersInTheBestAvailableMode)
{
    Listener listener;
    IcmpEcho echo;
    // The receive time-out is set to the shared event wait, so a slow but answering loopback is
    // not counted as lost.
    echo.setReceiveTimeoutMs(kEventWaitMs);
    echo.setTarget("127.0.0.1", listener.port());
    const auto reply = echo.echo();
    // On failure, the mode actually used is printed as its integer value.
    EXPECT_TRUE(reply.ok) << "mode " << static_cast<int>(echo.mode());
    // A round trip of 0 ms is allowed, since loopback can answer within the timer's resolution.
    EXPECT_GE(reply.rttMs, 0);
}

TEST(IcmpEcho, TcpRoundTripCountsAnsweredAndRefusedConnects)
{
    Listener listener;
    IcmpEcho echo;
    echo.forceMode(IcmpEcho::Mode::TcpConnect);
    echo.setReceiveTimeoutMs(kEventWaitMs);
    echo.setTarget("127.0.0.1", listener.port());
    EXPECT_TRUE(echo.echo().ok);

    // With the socket closed, nothing listens on the port, so the next connect is refused.
    listener.close();
    EXPECT_FALSE(echo.echo().ok) << "a refused connect is a lost echo";
}

TEST(IcmpEcho, UnresolvableHostRaises)
{
    IcmpEcho echo;
    // A label longer than 63 characters fails inside the resolver: no query leaves the machine.
    echo.setTarget(std::string(80, 'a') + ".invalid", 80);
    EXPECT_THROW(echo.echo(), EchoError);
}
