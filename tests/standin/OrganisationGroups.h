#pragma once
// The groups side of the stand-in organisation: groups and their settings, members, contacts,
// group cards and join requests, the notices and shares of groups and departments with their
// attachments, rights and readers, and the exhibition service's exhibitions and their linked
// groups. Seeded from the optional members of the organisation's JSON document: "groups" (each
// with "mine" or "joined", "members", "contacts" and "applies"), "directory" (people and their
// cards), "companies", "resources", "exhibitions" and "exhibitiongroups".
#include "standin/StandIn.h"

#include <functional>
#include <json/value.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::standin
{

class OrganisationGroups
{
  public:
    OrganisationGroups(const Json::Value &seed, std::string orgId, std::string orgName);

    // Methods of the main service and of the exhibition service answered here.
    std::vector<std::string> methods() const;
    std::vector<std::string> exhibitionMethods() const;
    bool answers(const std::string &method) const;
    bool answersExhibition(const std::string &method) const;
    Reply answer(const std::string &method, const std::string &body);
    Reply answerExhibition(const std::string &method, const std::string &body);

    // The attachment transfers, "upload.qu" and "download.qu", by the file's id.
    Reply upload(const std::string &resid, const std::string &body);
    Reply download(const std::string &resid);

    // Installs handlers for everything above on a scripted stand-in.
    void serveOn(StandIn &standIn);

    // Finds a card of the organisation itself ({"id","101","102","carddata"}, null when there is
    // none), so its staff can be invited, named as contacts and shown like outside people.
    using CardLookup = std::function<Json::Value(const std::string &cardId)>;
    void setCardLookup(CardLookup lookup);

  private:
    using Handler = Reply (OrganisationGroups::*)(const std::string &method, const Json::Value &r);
    static const std::map<std::string, Handler> &handlers();
    static const std::map<std::string, Handler> &exhibitionHandlers();
    Reply dispatch(const std::map<std::string, Handler> &table, const std::string &method,
                   const std::string &body);

    // Groups.
    Reply createGroup(const std::string &, const Json::Value &);
    Reply modifyGroup(const std::string &, const Json::Value &);
    Reply getGroupInfo(const std::string &, const Json::Value &);
    Reply enumGroup(const std::string &, const Json::Value &);
    Reply enumAdminGroup(const std::string &, const Json::Value &);
    Reply searchGroup(const std::string &, const Json::Value &);
    // Contacts and group cards.
    Reply addContact(const std::string &, const Json::Value &);
    Reply delContact(const std::string &, const Json::Value &);
    Reply enumContacts(const std::string &, const Json::Value &);
    Reply downCard(const std::string &, const Json::Value &);
    Reply uploadGroupCard(const std::string &, const Json::Value &);
    Reply assignGroupCards(const std::string &, const Json::Value &);
    // Members and join requests.
    Reply enumMembers(const std::string &, const Json::Value &);
    Reply companyBaseInfo(const std::string &, const Json::Value &);
    Reply addMembers(const std::string &, const Json::Value &);
    Reply moveMembers(const std::string &, const Json::Value &);
    Reply outGroup(const std::string &, const Json::Value &);
    Reply exitGroup(const std::string &, const Json::Value &);
    Reply invite(const std::string &, const Json::Value &);
    Reply join(const std::string &, const Json::Value &);
    Reply enumApplies(const std::string &, const Json::Value &);
    Reply agree(const std::string &, const Json::Value &);
    // Notices and shares.
    Reply addResource(const std::string &, const Json::Value &);
    Reply enumResources(const std::string &, const Json::Value &);
    Reply resourceInfo(const std::string &, const Json::Value &);
    Reply registerFile(const std::string &, const Json::Value &);
    Reply deleteResources(const std::string &, const Json::Value &);
    Reply authorise(const std::string &, const Json::Value &);
    Reply unauthorise(const std::string &, const Json::Value &);
    Reply enumRights(const std::string &, const Json::Value &);
    Reply enumReaders(const std::string &, const Json::Value &);
    // Exhibitions.
    Reply listExhibitions(const std::string &, const Json::Value &);
    Reply getExhibition(const std::string &, const Json::Value &);
    Reply saveExhibition(const std::string &, const Json::Value &);
    Reply deleteExhibition(const std::string &, const Json::Value &);
    Reply searchExhibitions(const std::string &, const Json::Value &);
    Reply linkGroup(const std::string &, const Json::Value &);
    Reply unlinkGroup(const std::string &, const Json::Value &);
    Reply linkedGroups(const std::string &, const Json::Value &);

    struct File {
        std::string resid, filename, checkstr, bytes;
        bool arrived = false;
    };
    struct Resource {
        std::string id, owner, title, remark, sendname;
        bool department = false;
        int restype = 0;
        long long uploaddate = 0;
        std::vector<File> files;
        std::vector<Json::Value> rights; // {"id","sub","level","101","102","subname"}
        std::map<std::string, int> read; // reader id -> 1
    };

    Json::Value *findGroup(const std::string &id);
    Json::Value groupItem(const Json::Value &group, bool full) const;
    Json::Value *findMember(Json::Value &group, const std::string &id);
    Json::Value person(const std::string &id) const;
    Resource *findResource(const std::string &id);
    File *findFile(const std::string &resid);
    std::string newId(const char *prefix);

    std::mutex mutex_;
    std::string orgId_, orgName_;
    CardLookup cardLookup_;
    std::vector<Json::Value> groups_; // public keys plus "members", "contacts", "mine", "joined"
    std::vector<Json::Value> applies_;
    Json::Value directory_{Json::arrayValue}; // people and cards: {"id","101","102","carddata"}
    Json::Value companies_{Json::arrayValue};
    std::vector<Json::Value> groupCards_; // {"cardid","groupid","carddata","assigned"}
    std::vector<Resource> resources_;
    std::vector<Json::Value> exhibitions_;
    std::vector<Json::Value> links_; // {"exhibitid","groupid","grouptype"}
    long long nextId_ = 1;
    long long nextGroupNo_ = 10001;
};

// A value of a raw query string, percent-decoded; "" when the key is absent.
std::string queryValue(const std::string &query, const std::string &key);

} // namespace quillet::standin
