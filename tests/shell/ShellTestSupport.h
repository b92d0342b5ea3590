#pragma once
// What the shell's tests share: a private environment, the scripted stand-in with the transport
// pointed at it, and reply bodies in the service's framing.
#include "common/TestEnv.h"
#include "core/uMethodBase.h"
#include "core/udm_transfer.h"
#include "standin/StandIn.h"

#include <QByteArray>
#include <string>

namespace quillet::test {

// {"returns":[{"<name>":{"returnCode":<code>[,"returnValue":<value>]}}]}
inline std::string entry(const std::string &name, int code, const std::string &value = "")
{
    std::string body = "{\"returns\":[{\"" + name + "\":{\"returnCode\":" + std::to_string(code);
    if (!value.empty())
        body += ",\"returnValue\":" + value;
    return body + "}}]}";
}

class StandInTest : public QuilletTest {
protected:
    void SetUp() override
    {
        QuilletTest::SetUp();
        transfer.SetServiceUrls(url(standin::Service::Main), url(standin::Service::Exhibition));
        LastResultCode = 0;
    }
    QByteArray url(standin::Service s) const { return QByteArray::fromStdString(stand.baseUrl(s)); }
    static std::string mainPath(const std::string &method) { return "/qu/" + method; }
    // Points the transport's main service at a port where nothing listens.
    void makeMainUnreachable()
    {
        transfer.SetServiceUrls("http://127.0.0.1:1/qu/", url(standin::Service::Exhibition));
    }
    void answer(const std::string &method, int code, const std::string &value = "")
    {
        stand.enqueue(standin::Service::Main, mainPath(method),
                      standin::Reply::json(entry(method, code, value)));
    }
    std::vector<standin::Request> sent(const std::string &method) const
    {
        return stand.requests(standin::Service::Main, mainPath(method));
    }

    standin::StandIn stand;
    TdmTransfer transfer;
};

} // namespace quillet::test
