#pragma once
// A small organisation kept in memory that answers the main service's methods with state: the
// account, the department tree, the cards, the company profile and the templates change when a
// client changes them. Seeded from a JSON document (tests/fixtures/standin/organisation.json).
#include "standin/Accounts.h"
#include "standin/OrganisationGroups.h"
#include "standin/StandIn.h"

#include <json/value.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::standin
{

class Organisation
{
  public:
    // Reads the seed; null with a reason in *error when it is not a usable document.
    static std::unique_ptr<Organisation> fromJson(const std::string &text, std::string *error);

    Organisation(const Organisation &) = delete;
    Organisation &operator=(const Organisation &) = delete;

    // The reply to one method of the main service ("login", "browcard_g", ...); 404 for a
    // method it does not know. `cookie` is the request's Cookie header, naming the session.
    Reply answer(const std::string &method, const std::string &body,
                 const std::string &cookie = {});
    // The reply to one method of the exhibition service ("loginvalidate").
    Reply answerExhibition(const std::string &method, const std::string &body);
    // Methods of the main service this organisation answers.
    std::vector<std::string> methods() const;
    // Installs a handler for every method on a scripted stand-in.
    void serveOn(StandIn &standIn);
    // Groups, notices and shares, and exhibitions.
    OrganisationGroups &groups() { return *groups_; }
    // The font service's base URL that "getconfigurl" hands out ("" until set).
    void setFontUrl(const std::string &url);
    // The next `times` calls of a main-service method answer with `code` and change nothing.
    void failNext(const std::string &method, int times, int code = -1);
    // A department under the root holding `count` generated cards with distinct sort values,
    // large enough to page the card list.
    void addLargeDepartment(const std::string &id, const std::string &name, int count);

    struct Department {
        std::string id, name, parent, desc;
        int sort = 0;
    };
    struct Card {
        std::string id, departid, alias, data;
        int type = 0, status = 30, sort = 0, selfsign = 0, signcount = 0;
        std::string signdata, certdata, signer;
        long long signtime = 0;
        // The list reply's texts, read once per version of data: a large department would
        // otherwise be reparsed card by card on every listing.
        mutable std::string listedData;
        mutable Json::Value listedTexts;
    };
    struct Entry {
        std::string extid, infoname, content;
        int infoclass = 0, contenttype = 0;
        long long date = 0;
    };
    struct Template {
        std::string id, name, data;
        int type = 0;
    };

  private:
    Organisation() = default;
    using Handler = Json::Value (Organisation::*)(const Json::Value &request, int &code);
    static const std::map<std::string, Handler> &handlers();

    Json::Value getConfigUrl(const Json::Value &, int &code);
    Json::Value listDepartments(const Json::Value &, int &code);
    Json::Value addDepartment(const Json::Value &, int &code);
    Json::Value updateDepartmentDesc(const Json::Value &, int &code);
    Json::Value deleteDepartment(const Json::Value &, int &code);
    Json::Value getDepartmentDesc(const Json::Value &, int &code);
    Json::Value sortDepartments(const Json::Value &, int &code);
    Json::Value authToAdmin(const Json::Value &, int &code);
    Json::Value cancelAdmin(const Json::Value &, int &code);
    Json::Value listCards(const Json::Value &, int &code);
    Json::Value downCard(const Json::Value &, int &code);
    Json::Value uploadCard(const Json::Value &, int &code);
    Json::Value updateCard(const Json::Value &, int &code);
    Json::Value checkCard(const Json::Value &, int &code);
    Json::Value assignCard(const Json::Value &, int &code);
    Json::Value assignCards(const Json::Value &, int &code);
    Json::Value deleteCards(const Json::Value &, int &code);
    Json::Value uploadSign(const Json::Value &, int &code);
    Json::Value verifySign(const Json::Value &, int &code);
    Json::Value cancelSign(const Json::Value &, int &code);
    Json::Value getSignStr(const Json::Value &, int &code);
    Json::Value getSystemTime(const Json::Value &, int &code);
    Json::Value sortCards(const Json::Value &, int &code);
    Json::Value moveCards(const Json::Value &, int &code);
    Json::Value getCompany(const Json::Value &, int &code);
    Json::Value saveCompany(const Json::Value &, int &code);
    Json::Value addCompanyEntry(const Json::Value &, int &code);
    Json::Value listCompanyEntries(const Json::Value &, int &code);
    Json::Value listTemplates(const Json::Value &, int &code);
    Json::Value downloadTemplate(const Json::Value &, int &code);
    Json::Value addTemplate(const Json::Value &, int &code);
    Json::Value deleteTemplate(const Json::Value &, int &code);
    Reply cancelAssignCards(const Json::Value &request);

    bool departmentExists(const std::string &id) const;
    // Waiting for distribution, being distributed, or changed since it was distributed.
    static bool distributable(const Card &card);
    std::vector<std::string> subtree(const std::string &id) const;
    Card *findCard(const std::string &id);
    Json::Value cardItem(const Card &card) const;
    // The text a card's signature covers.
    static std::string signString(const Card &card);
    std::string newId(const char *prefix);

    mutable std::mutex mutex_;
    std::string orgId_, orgName_;
    std::unique_ptr<Accounts> accounts_;
    std::vector<Department> departments_;
    std::vector<Card> cards_;
    std::map<std::pair<std::string, std::string>, int> admins_; // (department, card) -> level
    Json::Value company_{Json::objectValue};
    std::vector<Entry> entries_; // newest first
    std::vector<Template> templates_;
    long long nextId_ = 1;
    std::unique_ptr<OrganisationGroups> groups_;
    std::string fontUrl_;
    std::map<std::string, std::pair<int, int>> failures_; // method -> (calls left, code)
};

} // namespace quillet::standin
