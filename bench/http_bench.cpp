// The cost of a call on the HTTP component, which makes a fresh libcurl handle per request:
// a whole POST round trip to the stand-in on loopback, and the handle's making, setting up and
// freeing alone (the part the fresh handle adds to every call).
#include "platform/HttpClient.h"
#include "standin/StandIn.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

namespace
{

using quillet::platform::HttpClient;
using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::standin::StandIn;

void BM_HttpPostRoundTrip(benchmark::State &state)
{
    StandIn stand;
    Reply reply = Reply::json(R"({"returns":[{"foo":{"returnCode":0}}]})");
    reply.headers = {{"Set-Cookie", "JSESSIONID=abc123; Path=/qu"}};
    stand.setFallback(Service::Main, "/qu/foo", reply);
    const std::string url = stand.baseUrl(Service::Main) + "foo";
    HttpClient client;
    client.setContentType("text/plain;charset=UTF-8");
    const std::string body = "{\"cardid\":\"c-1\",\"type\":1}\n";
    for (auto _ : state) {
        std::string out;
        benchmark::DoNotOptimize(client.post(url, body, HttpClient::into(out)));
    }
}
BENCHMARK(BM_HttpPostRoundTrip)->Unit(benchmark::kMicrosecond);

size_t discard(char *, size_t size, size_t n, void *)
{
    return size * n;
}

// What each request now pays before and after its transfer, with a cookie in the shared jar.
void BM_FreshEasyHandle(benchmark::State &state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH *share = curl_share_init();
    for (const curl_lock_data data :
         {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
        curl_share_setopt(share, CURLSHOPT_SHARE, data);
    {
        CURL *seed = curl_easy_init();
        curl_easy_setopt(seed, CURLOPT_SHARE, share);
        curl_easy_setopt(seed, CURLOPT_COOKIELIST, "Set-Cookie: JSESSIONID=abc123; Path=/qu");
        curl_easy_cleanup(seed);
    }
    for (auto _ : state) {
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_SHARE, share);
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:1/qu/foo");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 300000L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &discard);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_cleanup(curl);
    }
    curl_share_cleanup(share);
}
BENCHMARK(BM_FreshEasyHandle)->Unit(benchmark::kMicrosecond);

} // namespace
