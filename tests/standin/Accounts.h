#pragma once
// The stand-in's organisation accounts, kept in memory: log in, register a new organisation,
// recover and change a password, and the registration's picture code. A successful login opens
// a session (the JSESSIONID cookie); a password change needs one.
#include "standin/StandIn.h"

#include <json/value.h>
#include <map>
#include <string>
#include <vector>

namespace quillet::standin
{

class Accounts
{
  public:
    struct Account {
        std::string mail, password, userid, name;
        int userno = 0;
    };

    // The codes the service answers with, as the client reads them.
    static constexpr int kWrongPassword = -905;
    static constexpr int kNoAccount = -911;
    static constexpr int kSessionTimedOut = -903;
    static constexpr int kMailTaken = -402;

    // The seeded account.
    explicit Accounts(Account seeded);

    static const std::vector<std::string> &methods();
    static bool answers(const std::string &method);
    // `cookie` is the request's Cookie header, which names the session. Not thread-safe: the
    // owner serialises the calls.
    Reply answer(const std::string &method, const Json::Value &request, const std::string &cookie);

    // True when `userid` is the organisation of an account.
    bool isOrganisation(const std::string &userid) const;

  private:
    Reply login(const Json::Value &r);
    Reply registerAccount(const Json::Value &r);
    Reply sendPassword(const Json::Value &r);
    Reply modifyPassword(const Json::Value &r, const std::string &cookie);
    Account *find(const std::string &mail);
    std::string newSession();

    std::map<std::string, Account> byMail_;
    std::map<std::string, std::string> sessions_; // session id -> mail
    int nextUser_ = 1;
};

} // namespace quillet::standin
