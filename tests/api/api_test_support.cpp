#include "api_test_support.h"

#include "core/uLoginMethod.h"

#include <QFile>

namespace quillet::test
{

using standin::Service;

std::unique_ptr<standin::StandIn> ApiTest::standIn;

void ApiTest::SetUpTestSuite()
{
    standIn = std::make_unique<standin::StandIn>();
}

void ApiTest::TearDownTestSuite()
{
    standIn.reset();
}

void ApiTest::SetUp()
{
    QuilletTest::SetUp();
    // Reset before the transport is built, so no request or queued reply from an earlier test is
    // left over.
    standIn->reset();
    transfer = std::make_unique<TdmTransfer>();
    transfer->SetServiceUrls(QByteArray::fromStdString(standIn->baseUrl(Service::Main)),
                             QByteArray::fromStdString(standIn->baseUrl(Service::Exhibition)));
}

void SeededOrganisationTest::SetUp()
{
    ApiTest::SetUp();
    QFile seed(fixturePath("standin/organisation.json"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    std::string error;
    organisation = standin::Organisation::fromJson(seed.readAll().toStdString(), &error);
    // A fatal assertion ends SetUp and gtest skips the test body; error carries the parser's
    // reason into the failure message.
    ASSERT_NE(organisation, nullptr) << error;
    organisation->serveOn(*standIn);
}

void ApiTest::TearDown()
{
    transfer.reset();
    standIn->reset();
    QuilletTest::TearDown();
}

std::vector<standin::Request> ApiTest::requestsOf(const std::string &method) const
{
    return standIn->requests(Service::Main, "/qu/" + method);
}

void ApiTest::reply(const std::string &method, const std::string &body)
{
    standIn->enqueue(Service::Main, "/qu/" + method, standin::Reply::json(body));
}

void ApiTest::makeUnreachable()
{
    // Both services share one base on a port that was free when asked, so every wrapper family
    // fails to connect.
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(freeLoopbackPort());
    transfer->SetServiceUrls(base + "/qu/", base + "/zhanhui/manage/");
}

// framed("x", 0, "5") gives {"returns":[{"x":{"returnCode":0,"returnValue":5}}]}, while an empty
// value leaves "returnValue" out.
std::string framed(const std::string &entry, int code, const std::string &value)
{
    std::string inner = "\"returnCode\":" + std::to_string(code);
    if (!value.empty())
        inner += ",\"returnValue\":" + value;
    return "{\"returns\":[{\"" + entry + "\":{" + inner + "}}]}";
}

std::string show(bool v)
{
    return v ? "true" : "false";
}

std::string show(const QString &v)
{
    // Single quotes make an empty string visible as ''.
    return "'" + v.toStdString() + "'";
}

std::string show(qint64 v)
{
    return std::to_string(v);
}

namespace
{

// No separator goes before the first part, and an empty list gives "".
std::string join(std::initializer_list<std::string> parts)
{
    std::string out;
    bool first = true;
    for (const std::string &p : parts) {
        out += (first ? "" : ",") + p;
        first = false;
    }
    return out;
}

std::string s(const QString &v)
{
    return v.toStdString();
}

std::string n(qint64 v)
{
    return std::to_string(v);
}

} // namespace

// Strings go in as they are and numbers in decimal; a comma inside a value is not escaped.
std::string fields(const tagCARDINFO &r)
{
    return join({s(r.cardid), s(r.name), s(r.company), s(r.depart), s(r.email), s(r.mobile),
                 s(r.tel), n(r.status), n(r.selfsign), n(r.signcount), n(r.sort)});
}

std::string fields(const tagDEPARTMENT &r)
{
    return join({s(r.departid), s(r.departname), n(r.sort)});
}

std::string fields(const tagCOMPANY &r)
{
    return join({s(r.companyid), s(r.companyname), n(r.regdate), s(r.regmoney), s(r.reglocation),
                 s(r.legalname), s(r.corpchar), s(r.range), s(r.quali), s(r.levelgov), s(r.trade)});
}

std::string fields(const tagMould &r)
{
    return join({s(r.tempid), s(r.name), n(r.temptype), s(r.tempdata)});
}

std::string fields(const tagVertifySignParam &r)
{
    return join({n(r.result), s(r.signname), n(r.signtime)});
}

} // namespace quillet::test
