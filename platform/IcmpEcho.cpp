/*
 * Measures one echo round trip per echo() call. The host is resolved once and kept until
 * setTarget; the echo then goes out over an ICMP datagram socket, else a raw ICMP socket, else a
 * timed non-blocking TCP connect, unless forceMode pinned one of these. Each echo opens and closes
 * its own socket, while Impl keeps the settings and the identifier and sequence number that let
 * the receive loop pick out its own reply. A send failure, a timeout or a foreign answer returns a
 * default EchoReply with ok false; only a failed name lookup throws EchoError.
 */
#include "platform/IcmpEcho.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quillet::platform
{

namespace
{

using Clock = std::chrono::steady_clock;

class Fd
{
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Sums the bytes as big-endian 16-bit words, pads an odd last byte with a zero low byte, folds the
// carries back in and complements the result; e.g. bytes 00 01 FF FF sum to 0x10000, fold to
// 0x0001 and give 0xFFFE, which htons puts in network order so it can be stored straight into the
// header.
uint16_t checksum(const unsigned char *data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return htons(static_cast<uint16_t>(~sum));
}

// Clamped at 0 because poll treats a negative timeout as waiting forever; with this clamp, a
// deadline that has passed makes poll return at once.
int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int elapsedMs(Clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

struct IcmpEcho::Impl {
    std::string host;
    int port = 80;
    int timeoutMs = 3000;
    int packetSize = 32;
    std::optional<sockaddr_in> address;
    uint16_t identifier = static_cast<uint16_t>(::getpid());
    // Raised before each ICMP echo, and a reply must carry the current value, so late answers to
    // earlier echoes are skipped.
    uint16_t sequence = 0;
    std::optional<Mode> forced;

    // Takes the first IPv4 address getaddrinfo returns and keeps it, so later echoes skip the
    // lookup until setTarget clears it.
    sockaddr_in resolve()
    {
        if (address)
            return *address;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo *found = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (rc != 0 || !found)
            throw EchoError("Cannot resolve host " + host + ": " + gai_strerror(rc));
        sockaddr_in a{};
        std::memcpy(&a, found->ai_addr, sizeof a);
        ::freeaddrinfo(found);
        address = a;
        return a;
    }

    // Opens a test socket of each kind and closes it at once, in the same order echo() tries them.
    static Mode probeMode()
    {
        Fd dgram(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
        if (dgram.valid())
            return Mode::Datagram;
        Fd raw(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
        if (raw.valid())
            return Mode::Raw;
        return Mode::TcpConnect;
    }

    EchoReply icmp(const Fd &fd, const sockaddr_in &to, bool raw)
    {
        const uint16_t seq = ++sequence;
        // The ICMP header plus packetSize payload bytes; the vector starts zeroed, so the checksum
        // field is 0 while the sum is taken over the packet.
        std::vector<unsigned char> packet(sizeof(icmphdr) + static_cast<size_t>(packetSize));
        auto *header = reinterpret_cast<icmphdr *>(packet.data());
        header->type = ICMP_ECHO;
        header->code = 0;
        header->un.echo.id = htons(identifier);
        header->un.echo.sequence = htons(seq);
        for (size_t i = sizeof(icmphdr); i < packet.size(); ++i)
            packet[i] = static_cast<unsigned char>('a' + i % 23);
        header->checksum = checksum(packet.data(), packet.size());

        // The clock starts before sendto, and one deadline bounds the whole wait, so a stream of
        // unrelated packets cannot stretch it.
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        if (::sendto(fd.get(), packet.data(), packet.size(), 0,
                     reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
            return {};
        unsigned char buffer[1500];
        for (;;) {
            pollfd p{fd.get(), POLLIN, 0};
            const int ready = ::poll(&p, 1, remainingMs(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return {};
            const ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
            if (got <= 0)
                return {};
            size_t offset = 0;
            if (raw) {
                if (got < static_cast<ssize_t>(sizeof(iphdr)))
                    continue;
                // A raw socket hands over the IP header too; its length is ihl 32-bit words, e.g.
                // ihl 5 puts the ICMP header at byte 20.
                offset = static_cast<size_t>(reinterpret_cast<const iphdr *>(buffer)->ihl) * 4;
            }
            if (static_cast<size_t>(got) < offset + sizeof(icmphdr))
                continue;
            icmphdr reply;
            std::memcpy(&reply, buffer + offset, sizeof reply);
            // The datagram socket rewrites the identifier; the kernel already filters by it.
            const bool ours = ntohs(reply.un.echo.sequence) == seq &&
                              (!raw || ntohs(reply.un.echo.id) == identifier);
            if (!ours)
                continue;
            if (reply.type == ICMP_ECHOREPLY)
                return {true, elapsedMs(start)};
            // A matching echo request is read past and the wait goes on; any other matching type
            // ends the echo as lost.
            if (reply.type != ICMP_ECHO) // unreachable and the like
                return {};
        }
    }

    EchoReply tcp(sockaddr_in to)
    {
        to.sin_port = htons(static_cast<uint16_t>(port));
        Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!fd.valid())
            return {};
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        // A connect that completes at once returns right away. Otherwise the socket turns writable
        // when the handshake ends, and SO_ERROR tells success from failure, so a refused
        // connection counts as a lost echo.
        if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
            return {true, elapsedMs(start)};
        if (errno != EINPROGRESS)
            return {};
        for (;;) {
            pollfd p{fd.get(), POLLOUT, 0};
            const int ready = ::poll(&p, 1, remainingMs(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return {};
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
                return {};
            return {true, elapsedMs(start)};
        }
    }
};

IcmpEcho::IcmpEcho() : d(std::make_unique<Impl>())
{
    static std::atomic<uint16_t> instances{0};
    // Mixes the instance count into the high byte, e.g. the first instance flips 0x0100, so the
    // identifiers of instances in one process repeat only every 256 instances.
    d->identifier = static_cast<uint16_t>(d->identifier ^ (++instances << 8));
}

IcmpEcho::~IcmpEcho() = default;

void IcmpEcho::setTarget(const std::string &host, int port)
{
    d->host = host;
    d->port = port;
    d->address.reset();
}

void IcmpEcho::setReceiveTimeoutMs(int ms)
{
    d->timeoutMs = ms;
}

void IcmpEcho::setPacketSize(int bytes)
{
    d->packetSize = bytes < 0 ? 0 : bytes;
}

IcmpEcho::Mode IcmpEcho::mode() const
{
    // Without a forced mode, every call probes the sockets again.
    return d->forced ? *d->forced : Impl::probeMode();
}

void IcmpEcho::forceMode(Mode mode)
{
    d->forced = mode;
}

EchoReply IcmpEcho::echo()
{
    const sockaddr_in to = d->resolve();
    // A forced mode has no fallback: if its socket cannot be opened, the echo is simply lost.
    if (d->forced) {
        if (*d->forced == Mode::TcpConnect)
            return d->tcp(to);
        const bool raw = *d->forced == Mode::Raw;
        const Fd fd(::socket(AF_INET, (raw ? SOCK_RAW : SOCK_DGRAM) | SOCK_CLOEXEC, IPPROTO_ICMP));
        return fd.valid() ? d->icmp(fd, to, raw) : EchoReply{};
    }
    if (Fd dgram(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP)); dgram.valid())
        return d->icmp(dgram, to, false);
    if (Fd raw(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP)); raw.valid())
        return d->icmp(raw, to, true);
    return d->tcp(to);
}

} // namespace quillet::platform
