// The login job: what it reports for each outcome of the login round trip.
#include "common/UiWait.h"
#include "core/uLoginMethod.h"
#include "core/uThreadLogin.h"
#include "core/udm_transfer.h"
#include "standin/StandIn.h"

#include <gtest/gtest.h>
#include <optional>

using quillet::standin::Reply;
using quillet::standin::Service;
using quillet::standin::StandIn;

namespace
{

struct Outcome {
    int command = -1;
    int success = -1;
    int result = -1;
    void *param = nullptr;
};

// Starts a login job on the method (or on nothing) and waits for its completion.
std::optional<Outcome> runLogin(TBaseMethod *method)
{
    std::optional<Outcome> outcome;
    auto *job = new TThreadLogin(true);
    // The tests expect this same pointer to come back as the callback's last argument.
    job->Param = method;
    job->OnDone = [&outcome](TThreadBaseP *, int command, int success, int result, void *param) {
        outcome = Outcome{command, success, result, param};
    };
    job->Start();
    // When waitUntil gives up before the callback ran, nullopt reaches the caller, whose ASSERT
    // then fails instead of the test hanging.
    if (!quillet::test::waitUntil([&] { return outcome.has_value(); }))
        return std::nullopt;
    return outcome;
}

} // namespace

TEST(ThreadLogin, ReportsTheRoundTripAndTheCode)
{
    StandIn stand;
    TdmTransfer transfer;
    // Only the main service gets an address, which is where the login reply is queued below.
    transfer.SetServiceUrls(QByteArray::fromStdString(stand.baseUrl(Service::Main)), "");
    struct Case {
        const char *what;
        Reply reply;
        int success;
        int result;
    };
    // A reply that arrives gives success 1 with the server's returnCode as result (0 or -905); a
    // dropped connection gives success 0 and result 0.
    const Case cases[] = {
        {"accepted",
         Reply::json(R"({"returns":[{"login":{"returnCode":0,"returnValue":{"userid":"u"}}}]})"), 1,
         0},
        {"wrong password",
         Reply::json(R"({"returns":[{"login":{"returnCode":-905,"returnValue":{"tries":2}}}]})"), 1,
         -905},
        {"no reply", Reply{.dropConnection = true}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stand.enqueue(Service::Main, "/qu/login", c.reply);
        // p is what the method's Param points at, so it must live until the job has reported,
        // which happens before the iteration ends.
        tagLoginParam p;
        TLoginMethod method;
        method.Param = &p;
        const auto outcome = runLogin(&method);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->command, 0);
        EXPECT_EQ(outcome->success, c.success);
        EXPECT_EQ(outcome->result, c.result);
        EXPECT_EQ(outcome->param, &method);
    }
}

TEST(ThreadLogin, WithoutAMethodReportsFailure)
{
    // Param is left unset here, yet the job still calls OnDone with success 0 and result 0.
    auto *job = new TThreadLogin(true);
    std::optional<Outcome> outcome;
    job->OnDone = [&outcome](TThreadBaseP *, int command, int success, int result, void *param) {
        outcome = Outcome{command, success, result, param};
    };
    job->Start();
    ASSERT_TRUE(quillet::test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->success, 0);
    EXPECT_EQ(outcome->result, 0);
}
