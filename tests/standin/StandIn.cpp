#include "standin/StandIn.h"

#include "standin/HttpWire.h"

#include <httplib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quillet::standin
{

Reply Reply::json(std::string body)
{
    Reply r;
    r.body = std::move(body);
    return r;
}

std::string Request::header(const std::string &name) const
{
    for (const auto &[key, value] : headers) {
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

namespace
{

using Serve = std::function<void(int fd, const std::atomic<bool> &stopping)>;

// httplib accepts and runs the worker threads; each accepted socket is then served by hand (see
// HttpConnection), since httplib's own parsing sorts headers and consumes multipart bodies.
class Listener : public httplib::Server
{
  public:
    Listener(int port, Serve serve) : serve_(std::move(serve))
    {
        // Sixteen workers, and each holds a connection until it closes, so at most sixteen
        // connections are served at once.
        new_task_queue = [] { return new httplib::ThreadPool(16); };
        // httplib's default adds SO_REUSEPORT, which would let a second stand-in share a port.
        set_socket_options([](socket_t sock) {
            // Only SO_REUSEADDR is set, so restarting on a recently used port works without
            // sharing it.
            const int on = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        });
        // Cleared so a stale errno is not reported as the reason a bind failed.
        errno = 0;
        // bind_to_any_port returns the port it chose, or a negative number on failure. A fixed
        // port reports itself, or -1 when it cannot be bound.
        port_ = port == 0 ? bind_to_any_port("127.0.0.1")
                          : (bind_to_port("127.0.0.1", port) ? port : -1);
        if (port_ <= 0)
            throw cannotListen(port, errno != 0 ? std::strerror(errno) : "cannot bind");
        thread_ = std::thread([this] {
            listen_after_bind();
            // Set when the accept loop returns, so the wait below also ends if the loop quits at
            // once.
            ended_ = true;
        });
        // stop() is a no-op until the accept loop runs, so wait for it.
        while (!is_running() && !ended_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!is_running()) {
            thread_.join();
            throw cannotListen(port, "the listener did not start");
        }
    }

    ~Listener() override
    {
        // Set before stop() so that connections being served, which watch this flag, wind down,
        // and join() does not wait on them indefinitely.
        stopping_ = true;
        stop();
        thread_.join();
    }

    int port() const { return port_; }

  private:
    // The address named once, so a caller can print the message as it stands.
    static std::runtime_error cannotListen(int port, const std::string &why)
    {
        return std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                  why);
    }

    bool process_and_close_socket(socket_t sock) override
    {
        // The socket is closed here after serving, whichever way serve_ returned.
        serve_(sock, stopping_);
        ::close(sock);
        return true;
    }

    Serve serve_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    int port_ = 0;
    std::thread thread_;
};

// Everything scripted and recorded for one service, kept under Impl::mutex.
struct Script {
    std::map<std::string, std::deque<Reply>> queues;
    std::map<std::string, Reply> fallbacks;
    std::map<std::string, Handler> handlers;
    std::vector<Request> requests;
};

size_t index(Service s)
{
    return s == Service::Main ? 0 : 1;
}

// An empty text gets no content type.
Reply plain(int status, std::string text)
{
    Reply r;
    r.status = status;
    r.contentType = text.empty() ? "" : "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
}

} // namespace

struct StandIn::Impl {
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::array<Script, 2> scripts;
    // Last, so the listeners (and their threads) go before the state they use.
    std::array<std::unique_ptr<Listener>, 2> listeners;

    Script &script(Service s) { return scripts[index(s)]; }
    const Script &script(Service s) const { return scripts[index(s)]; }

    // Records the request and decides its reply.
    Reply answer(Service s, const Request &req)
    {
        // The handler is copied under the lock and called after the lock is released, so it may
        // call back into StandIn, for example to enqueue, without deadlock.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            Script &sc = script(s);
            sc.requests.push_back(req);
            arrived.notify_all();
            // A queued reply takes precedence over the path's handler and fallback.
            if (auto q = sc.queues.find(req.path); q != sc.queues.end() && !q->second.empty()) {
                Reply r = std::move(q->second.front());
                q->second.pop_front();
                return r;
            }
            if (auto h = sc.handlers.find(req.path); h != sc.handlers.end())
                handler = h->second;
            else if (auto f = sc.fallbacks.find(req.path); f != sc.fallbacks.end())
                return f->second;
            else
                return plain(404, {});
        }
        try {
            return handler(req);
        } catch (const std::exception &e) {
            // A handler's exception becomes a 500 reply carrying its message.
            return plain(500, e.what());
        }
    }

    void serve(Service s, int fd, const std::atomic<bool> &stopping)
    {
        HttpConnection conn(fd, stopping);
        Request req;
        bool keepAlive = true;
        while (keepAlive && conn.readRequest(req, keepAlive)) {
            const Reply r = answer(s, req);
            // When the pause reports failure, the connection ends with no reply.
            if (r.delayMs > 0 && !conn.pause(r.delayMs))
                return;
            if (r.dropConnection)
                return;
            // Raw bytes replace the whole reply, and the connection closes after them.
            if (!r.raw.empty()) {
                conn.writeRaw(r.raw);
                return;
            }
            // The next request is read only while both sides still want the connection kept alive.
            keepAlive = conn.writeReply(r, keepAlive, req.method == "HEAD");
        }
    }
};

StandIn::StandIn() : StandIn(0, 0) {}

StandIn::StandIn(int mainPort, int exhibitionPort) : d_(std::make_unique<Impl>())
{
    for (Service s : {Service::Main, Service::Exhibition}) {
        // The lambda holds a plain Impl pointer. That is sound because listeners is declared last
        // in Impl, so the listeners and their threads are destroyed before the state.
        d_->listeners[index(s)] = std::make_unique<Listener>(
            s == Service::Main ? mainPort : exhibitionPort,
            [impl = d_.get(), s](int fd, const std::atomic<bool> &stopping) {
                impl->serve(s, fd, stopping);
            });
    }
}

StandIn::~StandIn() = default;

int StandIn::port(Service s) const
{
    return d_->listeners[index(s)]->port();
}

std::string StandIn::baseUrl(Service s) const
{
    return "http://127.0.0.1:" + std::to_string(port(s)) +
           (s == Service::Main ? "/qu/" : "/zhanhui/manage/");
}

void StandIn::enqueue(Service s, const std::string &path, Reply r)
{
    std::lock_guard lock(d_->mutex);
    d_->script(s).queues[path].push_back(std::move(r));
}

void StandIn::setFallback(Service s, const std::string &path, Reply r)
{
    std::lock_guard lock(d_->mutex);
    d_->script(s).fallbacks[path] = std::move(r);
}

void StandIn::setHandler(Service s, const std::string &path, Handler h)
{
    std::lock_guard lock(d_->mutex);
    d_->script(s).handlers[path] = std::move(h);
}

std::vector<Request> StandIn::requests(Service s) const
{
    std::lock_guard lock(d_->mutex);
    return d_->script(s).requests;
}

std::vector<Request> StandIn::requests(Service s, const std::string &path) const
{
    std::lock_guard lock(d_->mutex);
    std::vector<Request> out;
    for (const Request &r : d_->script(s).requests) {
        if (r.path == path)
            out.push_back(r);
    }
    return out;
}

bool StandIn::waitForRequests(Service s, size_t count, int timeoutMs) const
{
    std::unique_lock lock(d_->mutex);
    // Returns at once when enough requests are already recorded. The count runs from the last
    // reset.
    return d_->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return d_->script(s).requests.size() >= count; });
}

void StandIn::reset()
{
    std::lock_guard lock(d_->mutex);
    // Clears both services' scripts and recorded requests, while the listeners and any open
    // connections keep running.
    d_->scripts = {};
}

} // namespace quillet::standin
