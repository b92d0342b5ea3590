// Set-Cookie headers from the service: each line of the input is one header of a reply; the
// session id is taken from them and the cookies go back with the next call.
#include "FuzzSupport.h"
#include "ServiceRig.h"

#include <QList>

using quillet::standin::Reply;
using quillet::standin::Service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static quillet::fuzz::ServiceRig rig;
    Reply reply = Reply::json("{}");
    for (const QByteArray &line : quillet::fuzz::bytesOf(data, size).split('\n'))
        reply.headers.emplace_back("Set-Cookie", line.toStdString());
    rig.stand.setFallback(Service::Main, "/qu/first", reply);
    rig.stand.setFallback(Service::Main, "/qu/second", Reply::json("{}"));
    rig.transfer.PostJson("first", QString(), QByteArray());
    rig.transfer.SessionCookie();
    rig.transfer.PostJson("second", QString(), QByteArray());
    rig.stand.reset();
    return 0;
}
