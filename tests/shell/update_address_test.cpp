// Which update addresses are fetched, and the bytes the transport is handed for them: the host and
// port compared are the ones those bytes name.
#include "shell/uUpdateAddress.h"

#include <QUrl>
#include <gtest/gtest.h>

using quillet::shell::CheckUpdateAddress;

namespace
{

// Each case pairs the raw address shown to the user, the service's address and the UPDATEHOST
// setting with the exact bytes expected to be fetched.
TEST(UpdateAddress, OnlyTheServiceHostOrTheConfiguredOneOnTheirPortsIsFetched)
{
    // An https service on its implicit port, so only port 443 is accepted unless the service
    // address names another.
    const char *const main = "https://svc.example.com/qu/";
    struct Case {
        const char *address;
        const char *mainUrl;
        const char *userHost;
        const char *wire; // "" when refused
    };
    // Addresses that begin with the service host but add a trailing dot, a longer suffix, an
    // encoded slash before '@' or a trailing control character are all refused, as is plain http,
    // ftp and a foreign host.
    const Case cases[] = {
        {"https://svc.example.com/setup.exe", main, "", "https://svc.example.com/setup.exe"},
        {" https://SVC.Example.COM/setup.exe#notes ", main, "",
         "https://svc.example.com/setup.exe"},
        {"https://svc.example.com:443/setup.exe", main, "",
         "https://svc.example.com:443/setup.exe"},
        // Ideographic and full-width forms go out as the ASCII host they were compared as.
        {"https://svc。example。com/setup.exe", main, "", "https://svc.example.com/setup.exe"},
        {"https://ｓｖｃ.example.com/setup.exe", main, "", "https://svc.example.com/setup.exe"},
        // The path and query in code page 936, as the service has always read them.
        {"https://svc.example.com/升级.exe?v=升 1", main, "",
         "https://svc.example.com/%C9%FD%BC%B6.exe?v=%C9%FD%201"},
        {"https://svc.example.com/a%C9%FDb\"<>.exe", main, "",
         "https://svc.example.com/a%C9%FDb%22%3C%3E.exe"},
        {"http://svc.example.com/setup.exe", main, "", ""},
        {"ftp://svc.example.com/setup.exe", main, "", ""},
        {"https://svc.example.com:8443/setup.exe", main, "", ""},
        {"https://svc.example.com./setup.exe", main, "", ""},
        {"https://svc.example.com.evil.example/setup.exe", main, "", ""},
        {"https://svc.example.com%2F@evil.example/setup.exe", main, "", ""},
        {"https://svc.example.com\u202E/setup.exe", main, "", ""},
        {"https://evil.example/setup.exe", main, "", ""},
        // The service's own port, and 443.
        {"https://svc.example.com:8443/setup.exe", "https://svc.example.com:8443/qu/", "",
         "https://svc.example.com:8443/setup.exe"},
        {"https://svc.example.com/setup.exe", "http://svc.example.com:8090/qu/", "",
         "https://svc.example.com/setup.exe"},
        {"https://svc.example.com:9000/setup.exe", "https://svc.example.com:8443/qu/", "", ""},
        // The user's own host, compared in its ASCII form, on 443 or the port written with it.
        {"https://DL.example.cn/setup.exe", main, " dl.example.cn ",
         "https://dl.example.cn/setup.exe"},
        {"https://bücher.example/setup.exe", main, "xn--bcher-kva.example",
         "https://xn--bcher-kva.example/setup.exe"},
        {"https://xn--bcher-kva.example/setup.exe", main, "Bücher.example",
         "https://xn--bcher-kva.example/setup.exe"},
        {"https://dl.example.cn:8443/setup.exe", main, "dl.example.cn", ""},
        {"https://dl.example.cn:8443/setup.exe", main, "dl.example.cn:8443",
         "https://dl.example.cn:8443/setup.exe"},
        {"https://dl.example.cn/setup.exe", main, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + " / " + c.mainUrl + " / " + c.userHost);
        // The address and user host are UTF-8 literals; the service address is passed as a plain C
        // string.
        const auto checked = CheckUpdateAddress(QString::fromUtf8(c.address), c.mainUrl,
                                                QString::fromUtf8(c.userHost));
        EXPECT_EQ(checked.Wire.toStdString(), c.wire);
        // Each case is either accepted with bytes to fetch and no refusal, or refused with a
        // reason and empty bytes, never both or neither.
        EXPECT_EQ(checked.Refusal.isEmpty(), *c.wire != '\0') << checked.Refusal.toStdString();
    }
}

// A refusal names its remedy: plain http mentions https, a foreign host names the service host and
// the exact UPDATEHOST line that would admit it, a foreign port gives it as host:port.
TEST(UpdateAddress, RefusalsSayWhatToDo)
{
    // The service listens on 8443, so port 9000 on the same host counts as foreign.
    const QByteArray main = "https://svc.example.com:8443/qu/";
    EXPECT_TRUE(CheckUpdateAddress("http://svc.example.com/a", main, {}).Refusal.contains("https"));
    const QString host = CheckUpdateAddress("https://dl.example.cn/a", main, {}).Refusal;
    EXPECT_TRUE(host.contains("svc.example.com")) << host.toStdString();
    EXPECT_TRUE(host.contains("UPDATEHOST=dl.example.cn")) << host.toStdString();
    const QString port = CheckUpdateAddress("https://svc.example.com:9000/a", main, {}).Refusal;
    EXPECT_TRUE(port.contains("UPDATEHOST=svc.example.com:9000")) << port.toStdString();
}

// Plain http passes only when the fourth argument allows it, and then only to the service's
// loopback address and port.
TEST(UpdateAddress, PlainHttpOnlyOnLoopbackAndOnlyWhenTestsAllowIt)
{
    const QByteArray main = "http://127.0.0.1:8090/qu/";
    EXPECT_EQ(CheckUpdateAddress("http://127.0.0.1:8090/s.exe", main, {}, true).Wire,
              "http://127.0.0.1:8090/s.exe");
    EXPECT_TRUE(CheckUpdateAddress("http://127.0.0.1:8090/s.exe", main, {}, false).Wire.isEmpty());
    // Loopback on port 9 is still refused: the allowance does not lift the port rule.
    EXPECT_TRUE(CheckUpdateAddress("http://127.0.0.1:9/s.exe", main, {}, true).Wire.isEmpty());
    // "localhost" names the same machine yet is refused; the host is compared as written, not
    // resolved.
    EXPECT_TRUE(CheckUpdateAddress("http://localhost:8090/s.exe", main, {}, true).Wire.isEmpty());
}

} // namespace
