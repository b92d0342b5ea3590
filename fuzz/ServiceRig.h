#pragma once
// The stand-in service on loopback and a transport pointed at it, for the targets that play the
// service's part.
#include "core/udm_transfer.h"
#include "standin/StandIn.h"

namespace quillet::fuzz
{

struct ServiceRig {
    standin::StandIn stand;
    TdmTransfer transfer;

    explicit ServiceRig(const TTransferLimits &limits = {})
    {
        transfer.SetServiceUrls(url(standin::Service::Main), url(standin::Service::Exhibition));
        transfer.SetLimits(limits);
    }
    QByteArray url(standin::Service s) const { return QByteArray::fromStdString(stand.baseUrl(s)); }
};

} // namespace quillet::fuzz
