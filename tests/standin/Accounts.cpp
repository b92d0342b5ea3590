/*
 * Keeps organisation accounts in a map keyed by mail address and answers the account methods by
 * name through `answer`, which sends each one to its own handler. A successful login creates a
 * random session id, records which mail it belongs to, and returns it in a Set-Cookie header. A
 * later password change finds its account only through that session, so it works only after a
 * login. Registration adds an account that can log in at once. The picture-code method always
 * returns the same fixed image, whatever the request contains.
 */
#include "standin/Accounts.h"

#include "standin/OrganisationReplies.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace quillet::standin
{

using namespace replies;

namespace
{

// A 60 x 20 JPEG showing the digits 8306, in Base64 as the service sends it.
constexpr const char *kPictureCode =
    "/9j/4AAQSkZJRgABAQEAYABgAAD/2wBDAAoHBwgHBgoICAgLCgoLDhgQDg0NDh0VFhEYIx8lJCIfIiEmKzcvJik0KSEi"
    "MEExNDk7Pj4+JS5ESUM8SDc9Pjv/2wBDAQoLCw4NDhwQEBw7KCIoOzs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7"
    "Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozv/wAARCAAUADwDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcI"
    "CQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRol"
    "JicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ip"
    "qrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAA"
    "AAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLR"
    "ChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaX"
    "mJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEA"
    "PwD1b7TEPvEp/vqR/OsUeMdLOp/YglyV8/7P9q8r9z5v93d6/hW15sh+7A3/AAJgP8a8waUNdm4a5twp1n/kDgfPu3Y3"
    "Zzu684+7n8q1o0ozvcznJrY9F1Z9WWBBpEdq0xb5jdFgirjr8vPWqvhvWLjV7S5+1wxx3FrcNBIYWJRiMcqfTmofEKJF"
    "YeRcWWoajb3HyyR2g3FR16Zz+Rqn4P068gsblZbeW2tfPJtILoZdU9xnjn1rmsr7nWkvYttal8+LtLXVTp584ES+SZ/L"
    "/deZ/d3ev4UviHxB/ZNpEbZEluLiURRCQlUB6lmPoBXE/vFtjpomT7T/AGrt+yhRv37s789cY49K6jxlZyXsOn3AsJrp"
    "LO6WSa3VNxePvgdD9KqjaUveOSjNzfvGnol/qF7YmW7WylbeQklnLujZcDucnOc1o/6Qe0Y9sk1zvg+HyW1K4FsbG3ur"
    "nfBayAKyDGCdvbPp7V01VUspOyNWtQqv/Z9l9r+2fY4PtP8Az28pd/8A31jNFFZptAWKKKKQEP2K0+1fa/ssP2jGPO8s"
    "b8fXrU1FFAhGVXGGUEe4pn2aHtGB9OKKKd2Fj//Z";

// The session the Cookie header names ("" when none).
std::string sessionOf(const std::string &cookie)
{
    // The '=' is part of the match, so a cookie such as "JSESSIONIDX=1" is not taken for the
    // session.
    static const std::string name = "JSESSIONID=";
    // Trace of "a=1; JSESSIONID=ABC": the first piece "a=1" does not match, the "; " after it is
    // skipped, the next piece starts at 5 with no ';' after it, and the result is "ABC". When the
    // name appears twice, the first one wins.
    for (size_t at = 0; at < cookie.size();) {
        while (at < cookie.size() && (cookie[at] == ' ' || cookie[at] == ';'))
            ++at;
        // When no ';' follows, `find` gives npos and `end` becomes the string's size, so the last
        // piece runs to the end and the loop then stops.
        const size_t end = std::min(cookie.find(';', at), cookie.size());
        if (cookie.compare(at, name.size(), name) == 0)
            return cookie.substr(at + name.size(), end - at - name.size());
        at = end;
    }
    return {};
}

} // namespace

Accounts::Accounts(Account seeded)
{
    // The key is copied before `seeded` is moved into the map, so it is never read from a
    // moved-from Account.
    const std::string mail = seeded.mail;
    byMail_.emplace(mail, std::move(seeded));
}

const std::vector<std::string> &Accounts::methods()
{
    static const std::vector<std::string> names{"login", "register", "sendpass", "modifypass",
                                                "imagecode"};
    return names;
}

// This is a linear scan of the five names; it needs no instance, so a caller can ask before any
// Accounts exists.
bool Accounts::answers(const std::string &method)
{
    for (const std::string &name : methods())
        if (name == method)
            return true;
    return false;
}

Reply Accounts::answer(const std::string &method, const Json::Value &r, const std::string &cookie)
{
    if (method == "login")
        return login(r);
    if (method == "register")
        return registerAccount(r);
    if (method == "sendpass")
        return sendPassword(r);
    if (method == "modifypass")
        return modifyPassword(r, cookie);
    // The picture is the same constant on every call; nothing from the request is read.
    if (method == "imagecode") {
        Json::Value v;
        v["image"] = kPictureCode;
        return done(method, 0, v);
    }
    return notFound();
}

// This compares `userid` against every account, so registered organisations count as well as the
// seeded one.
bool Accounts::isOrganisation(const std::string &userid) const
{
    for (const auto &[mail, account] : byMail_)
        if (account.userid == userid)
            return true;
    return false;
}

// std::map keeps element addresses stable when entries are added, so the pointer stays valid while
// later registrations insert accounts.
Accounts::Account *Accounts::find(const std::string &mail)
{
    const auto it = byMail_.find(mail);
    return it == byMail_.end() ? nullptr : &it->second;
}

std::string Accounts::newSession()
{
    // Unguessable, so no other local program can take over a session.
    static std::random_device random;
    // Four 8-digit hex fields make 32 characters, plus the terminating NUL, which gives 33.
    char id[33];
    std::snprintf(id, sizeof id, "%08X%08X%08X%08X", random(), random(), random(), random());
    return id;
}

Reply Accounts::login(const Json::Value &r)
{
    // An unknown mail is reported before the password is looked at, so a wrong mail and a wrong
    // password get different codes.
    const Account *account = find(text(r, "aid"));
    if (!account)
        return done("login", kNoAccount);
    Json::Value v;
    // "tries" is a fixed 5 and is sent with the wrong-password reply as well as with success.
    v["tries"] = 5;
    if (text(r, "password") != account->password)
        return done("login", kWrongPassword, v);
    v["userid"] = account->userid;
    v["name"] = account->name;
    v["usertype"] = 10;
    v["userno"] = account->userno;
    v["updateurl"] = 0;
    v["updatecontent"] = 0;
    const std::string session = newSession();
    // Every login adds a new session. Earlier sessions for the same mail stay in the map, so each
    // of them still works for a password change.
    sessions_[session] = account->mail;
    Reply reply = done("login", 0, v);
    reply.headers.push_back({"Set-Cookie", "JSESSIONID=" + session + "; Path=/"});
    return reply;
}

Reply Accounts::registerAccount(const Json::Value &r)
{
    const std::string mail = text(r, "mail");
    // The mail, password and name must all be non-empty. This check comes before the duplicate
    // check, so an empty mail is refused rather than reported as taken.
    if (mail.empty() || text(r, "password").empty() || text(r, "name").empty())
        return done("register", kRefused);
    if (find(mail))
        return done("register", kMailTaken);
    // The activation mail is taken as read: the new account can log in at once.
    Account account{mail, text(r, "password"), "org-new" + std::to_string(nextUser_),
                    text(r, "name"), 1000 + nextUser_};
    ++nextUser_;
    // The reply fields are copied here because `account` is moved into the map on the following
    // line.
    Json::Value v;
    v["userid"] = account.userid;
    v["userno"] = account.userno;
    byMail_.emplace(mail, std::move(account));
    return done("register", 0, v);
}

Reply Accounts::sendPassword(const Json::Value &r)
{
    // The password stays as it is: the mail that would carry a new one goes nowhere here.
    return done("sendpass", find(text(r, "aid")) ? 0 : kNoAccount);
}

Reply Accounts::modifyPassword(const Json::Value &r, const std::string &cookie)
{
    // A missing cookie gives an empty id, which finds no session. A session whose mail no longer
    // has an account is also treated as timed out.
    const auto session = sessions_.find(sessionOf(cookie));
    Account *account = session == sessions_.end() ? nullptr : find(session->second);
    if (!account)
        return done("modifypass", kSessionTimedOut);
    if (text(r, "oldpass") != account->password)
        return done("modifypass", kWrongPassword);
    // The old password is checked before the new one is validated, so a wrong old password is
    // reported even when the new one is empty.
    if (text(r, "newpass").empty())
        return done("modifypass", kRefused);
    account->password = text(r, "newpass");
    return done("modifypass");
}

} // namespace quillet::standin
