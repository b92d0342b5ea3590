#pragma once
// Shared by the server-method tests: a scripted stand-in with the client's transport pointed at
// it, reply bodies in the service's framing, and printable forms of what wrappers return.
#include "api/uctrlCard.h"
#include "api/uctrlCompany.h"
#include "api/uctrlDepart.h"
#include "api/uctrlTemplate.h"
#include "common/LoopbackPorts.h"
#include "common/TestEnv.h"
#include "core/udm_transfer.h"
#include "standin/Organisation.h"
#include "standin/StandIn.h"

#include <memory>
#include <optional>
#include <string>

namespace quillet::test
{

// A fresh stand-in per test, and the transport the wrappers post through aimed at it.
class ApiTest : public QuilletTest
{
  protected:
    // One stand-in serves a whole suite (starting one costs its listener threads); each test
    // starts from a reset one.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Every request the main service received for one method.
    std::vector<standin::Request> requestsOf(const std::string &method) const;
    // Queues a reply to one method of the main service.
    void reply(const std::string &method, const std::string &body);
    // Points the transport at a port where nothing listens.
    void makeUnreachable();

    static std::unique_ptr<standin::StandIn> standIn;
    std::unique_ptr<TdmTransfer> transfer;
};

// The stand-in answering as the stateful organisation of tests/fixtures/standin/organisation.json.
class SeededOrganisationTest : public ApiTest
{
  protected:
    void SetUp() override;

    std::unique_ptr<standin::Organisation> organisation;
};

// {"returns":[{entry:{"returnCode":code[,"returnValue":value]}}]}; value is JSON text, or empty
// for no "returnValue".
std::string framed(const std::string &entry, int code, const std::string &value = {});

std::string show(bool v);
std::string show(const QString &v);
std::string show(qint64 v);
std::string fields(const tagCARDINFO &r);
std::string fields(const tagDEPARTMENT &r);
std::string fields(const tagCOMPANY &r);
std::string fields(const tagMould &r);
std::string fields(const tagVertifySignParam &r);

template <class T> std::string show(const std::optional<T> &r)
{
    return r ? "{" + fields(*r) + "}" : "null";
}

template <class T> std::string show(const std::optional<TRecordList<T>> &list)
{
    if (!list)
        return "null";
    std::string out = "[";
    for (const T &r : *list)
        out += (out.size() > 1 ? " {" : "{") + fields(r) + "}";
    return out + "]";
}

} // namespace quillet::test
