#include "standin/OrganisationGroups.h"

#include "standin/OrganisationReplies.h"

#include <algorithm>
#include <chrono>

namespace quillet::standin
{

namespace
{

// Reply codes the handlers return in place of 0, alone or per id. kAdminLevel is the memlevel
// reported for groups the organisation administers.
constexpr int kNoSuchId = -911;
constexpr int kAlreadyInGroup = -2318;
constexpr int kAlreadyContact = -2319;
constexpr int kNotYourself = -2322;
constexpr int kInvited = 203;
constexpr int kWaitsForApproval = 202;
constexpr int kAdminLevel = 10;
// The organisation's internal groups: only it adds and removes their members.
constexpr int kInternalGroup = 100;
// Join modes as the client sends them: without verification, with verification, by invitation.
constexpr int kJoinFreely = 1;
constexpr int kJoinByInvitation = 3;

// Keys that groupItem copies into a group's public item when the group has them. "cardalias" and
// "mycardid" are copied only for the full item.
const char *const kGroupKeys[] = {
    "groupid",   "groupname", "groupremark", "grouplogo", "groupno",   "createname",
    "grouptype", "memtype",   "addmode",     "cansearch", "memvisual", "inviteauth",
    "autoex",    "status",    "config",      "contact",   "cardalias", "mycardid"};
// Keys a client may set when creating or modifying a group. Other keys in the request, and the
// private ones such as "mine", "joined" and "members", cannot be written this way.
const char *const kSettingKeys[] = {"groupname", "groupremark", "grouplogo", "memtype",
                                    "addmode",   "cansearch",   "memvisual", "inviteauth",
                                    "grouptype", "autoex"};

} // namespace

using namespace replies;

// Copies each seeded group and gives it empty "members" and "contacts" arrays when they are
// missing, so later handlers can iterate and append without checks.
OrganisationGroups::OrganisationGroups(const Json::Value &seed, std::string orgId,
                                       std::string orgName)
    : orgId_(std::move(orgId)), orgName_(std::move(orgName))
{
    for (const Json::Value &g : seed["groups"]) {
        Json::Value group = g;
        if (!group["members"].isArray())
            group["members"] = Json::Value(Json::arrayValue);
        if (!group["contacts"].isArray())
            group["contacts"] = Json::Value(Json::arrayValue);
        groups_.push_back(group);
        // Join requests are kept in one flat list across all groups. Each one carries its group's
        // id and name so that enumApplies and agree can work without the group. The nested
        // "applies" is then dropped from the stored group.
        for (const Json::Value &a : g["applies"]) {
            Json::Value apply = a;
            apply["groupid"] = g["groupid"];
            apply["groupname"] = g["groupname"];
            applies_.push_back(apply);
        }
        groups_.back().removeMember("applies");
    }
    if (seed["directory"].isArray())
        directory_ = seed["directory"];
    if (seed["companies"].isArray())
        companies_ = seed["companies"];
    for (const Json::Value &r : seed["resources"]) {
        // Seeded attachments are stored with their bytes already present and marked as arrived,
        // with an empty checkstr. A resource without its own sendname takes the organisation's
        // name.
        Resource res;
        res.id = text(r, "datumid");
        res.owner = text(r, "owner");
        res.department = number(r, "isdepart") != 0;
        res.restype = int(number(r, "restype"));
        res.title = text(r, "title");
        res.remark = text(r, "remark");
        res.sendname = text(r, "sendname").empty() ? orgName_ : text(r, "sendname");
        res.uploaddate = number(r, "uploaddate");
        for (const Json::Value &f : r["attachfiles"])
            res.files.push_back(
                {text(f, "resid"), text(f, "filename"), "", text(f, "content"), true});
        // Rights entries as the service keeps them, and the ids of who has read the resource.
        for (const Json::Value &right : r["rights"])
            res.rights.push_back(right);
        // Each reader id maps to 1. A repeated id in the seed collapses into one entry.
        for (const Json::Value &reader : r["read"])
            res.read[reader.asString()] = 1;
        resources_.push_back(res);
    }
    for (const Json::Value &e : seed["exhibitions"])
        exhibitions_.push_back(e);
    for (const Json::Value &l : seed["exhibitiongroups"])
        links_.push_back(l);
}

// Built once and shared by every instance. Several names map to one handler: createGroup tells
// "creategroup" from "createcompanygroup" by the method name it receives.
const std::map<std::string, OrganisationGroups::Handler> &OrganisationGroups::handlers()
{
    using G = OrganisationGroups;
    static const std::map<std::string, Handler> table{
        {"creategroup", &G::createGroup},
        {"createcompanygroup", &G::createGroup},
        {"modifygroup", &G::modifyGroup},
        {"getgroupinfo", &G::getGroupInfo},
        {"enumgroup", &G::enumGroup},
        {"enumadmingroup", &G::enumAdminGroup},
        {"searchgroup", &G::searchGroup},
        {"addgroupcontact", &G::addContact},
        {"delgroupcontact", &G::delContact},
        {"enumgroupcontact", &G::enumContacts},
        {"downcard", &G::downCard},
        {"uploadcard_group", &G::uploadGroupCard},
        {"assigncards_group", &G::assignGroupCards},
        {"enumgroupmember", &G::enumMembers},
        {"getcompanybaseinfo", &G::companyBaseInfo},
        {"addgroupmember", &G::addMembers},
        {"movegroupmember", &G::moveMembers},
        {"outgroup", &G::outGroup},
        {"exitgroup", &G::exitGroup},
        {"invitejoingroup", &G::invite},
        {"jointogroup", &G::join},
        {"enumapplygroup", &G::enumApplies},
        {"agreegroup", &G::agree},
        {"addresource", &G::addResource},
        {"adddepartresource", &G::addResource},
        {"enumresource", &G::enumResources},
        {"getresourceinfo", &G::resourceInfo},
        {"uploadgroupfile", &G::registerFile},
        {"delgroupresource", &G::deleteResources},
        {"deldepartresource", &G::deleteResources},
        {"authcompanydatum", &G::authorise},
        {"authgroupdatum", &G::authorise},
        {"unauthcompanydatum", &G::unauthorise},
        {"unauthgroupdatum", &G::unauthorise},
        {"enumdepartdatumright", &G::enumRights},
        {"enumgroupdatumright", &G::enumRights},
        {"enumdepartdatumview", &G::enumReaders},
        {"enumgroupdatumview", &G::enumReaders},
    };
    return table;
}

const std::map<std::string, OrganisationGroups::Handler> &OrganisationGroups::exhibitionHandlers()
{
    using G = OrganisationGroups;
    static const std::map<std::string, Handler> table{
        {"listexhibitinfo", &G::listExhibitions},    {"getexhibitinfo", &G::getExhibition},
        {"addexhibitinfo", &G::saveExhibition},      {"modifyexhibitinfo", &G::saveExhibition},
        {"deleteexhibitinfo", &G::deleteExhibition}, {"searchexhibitinfo", &G::searchExhibitions},
        {"addzhanhuigroup", &G::linkGroup},          {"deletezhanhuigroup", &G::unlinkGroup},
        {"listzhanhuigroup", &G::linkedGroups},
    };
    return table;
}

// Names come out in std::map order, which is sorted by name, not the order of the table's source.
std::vector<std::string> OrganisationGroups::methods() const
{
    std::vector<std::string> names;
    for (const auto &[name, handler] : handlers())
        names.push_back(name);
    return names;
}

std::vector<std::string> OrganisationGroups::exhibitionMethods() const
{
    std::vector<std::string> names;
    for (const auto &[name, handler] : exhibitionHandlers())
        names.push_back(name);
    return names;
}

bool OrganisationGroups::answers(const std::string &method) const
{
    return handlers().count(method) > 0;
}

bool OrganisationGroups::answersExhibition(const std::string &method) const
{
    return exhibitionHandlers().count(method) > 0;
}

// Answers main-service methods; names from the exhibition table are not found here.
Reply OrganisationGroups::answer(const std::string &method, const std::string &body)
{
    return dispatch(handlers(), method, body);
}

Reply OrganisationGroups::answerExhibition(const std::string &method, const std::string &body)
{
    return dispatch(exhibitionHandlers(), method, body);
}

// An unknown method is reported before the body is parsed. A body that fails to parse is refused
// without taking the lock. Only the handler call runs under mutex_, which also covers cardLookup_
// whenever person consults it.
Reply OrganisationGroups::dispatch(const std::map<std::string, Handler> &table,
                                   const std::string &method, const std::string &body)
{
    const auto it = table.find(method);
    if (it == table.end())
        return notFound();
    Json::Value request;
    if (!parse(body, request))
        return done(method, kRefused);
    std::lock_guard lock(mutex_);
    return (this->*(it->second))(method, request);
}

void OrganisationGroups::serveOn(StandIn &standIn)
{
    for (const std::string &name : methods())
        standIn.setHandler(Service::Main, "/qu/" + name,
                           [this, name](const Request &r) { return answer(name, r.body); });
    for (const std::string &name : exhibitionMethods())
        standIn.setHandler(
            Service::Exhibition, "/zhanhui/manage/" + name,
            [this, name](const Request &r) { return answerExhibition(name, r.body); });
    standIn.setHandler(Service::Main, "/qu/upload.qu", [this](const Request &r) {
        return upload(queryValue(r.query, "resid"), r.body);
    });
    standIn.setHandler(Service::Main, "/qu/download.qu",
                       [this](const Request &r) { return download(queryValue(r.query, "resid")); });
}

// One counter serves every prefix. For example, after the first group gets "g1", the next uploaded
// card gets "gc2".
std::string OrganisationGroups::newId(const char *prefix)
{
    return prefix + std::to_string(nextId_++);
}

// --- groups ----------------------------------------------------------------------------------

Json::Value *OrganisationGroups::findGroup(const std::string &id)
{
    // Returns a pointer into groups_. Handlers use it before any push_back to groups_, which could
    // move the elements.
    for (Json::Value &g : groups_)
        if (text(g, "groupid") == id)
            return &g;
    return nullptr;
}

Json::Value *OrganisationGroups::findMember(Json::Value &group, const std::string &id)
{
    for (Json::Value &m : group["members"])
        if (text(m, "id") == id)
            return &m;
    return nullptr;
}

void OrganisationGroups::setCardLookup(CardLookup lookup)
{
    std::lock_guard lock(mutex_);
    cardLookup_ = std::move(lookup);
}

// Looks in the seeded directory first, then in the organisation's own cards through cardLookup_.
// Failing both, it returns an object holding only "id", so callers can test for "101" to tell a
// known person from an unknown one.
Json::Value OrganisationGroups::person(const std::string &id) const
{
    for (const Json::Value &p : directory_)
        if (text(p, "id") == id)
            return p;
    if (cardLookup_)
        if (Json::Value own = cardLookup_(id); own.isObject())
            return own;
    Json::Value unknown(Json::objectValue);
    unknown["id"] = id;
    return unknown;
}

Json::Value OrganisationGroups::groupItem(const Json::Value &group, bool full) const
{
    Json::Value item(Json::objectValue);
    for (const char *key : kGroupKeys)
        if (group.isMember(key) &&
            (full || (std::string(key) != "cardalias" && std::string(key) != "mycardid")))
            item[key] = group[key];
    // For example, an owned group of grouptype kInternalGroup reports memlevel 0 and ismember 1.
    // An owned group of any other type reports memlevel kAdminLevel, and a merely joined group
    // reports 0.
    const bool mine = group["mine"].asBool();
    const bool joined = group["joined"].asBool();
    // An ordinary member has level 0; the organisation administers its own groups, except that
    // it is listed as an ordinary member of its internal groups.
    item["memlevel"] = mine && number(group, "grouptype") != kInternalGroup ? kAdminLevel : 0;
    item["ismember"] = mine || joined ? 1 : 0;
    item["memcount"] = int(group["members"].size());
    item["contactcount"] = int(group["contacts"].size());
    return item;
}

Reply OrganisationGroups::createGroup(const std::string &method, const Json::Value &r)
{
    // A group needs a name. A non-empty parentid must name an existing group, while an empty one
    // makes a top-level group.
    if (text(r, "groupname").empty())
        return done(method, kRefused);
    const std::string parent = text(r, "parentid");
    if (!parent.empty() && !findGroup(parent))
        return done(method, kRefused);
    Json::Value group(Json::objectValue);
    group["groupid"] = newId("g");
    // Group numbers are sequential strings starting at "10001", independent of the id counter.
    group["groupno"] = std::to_string(nextGroupNo_++);
    for (const char *key : kSettingKeys)
        if (r.isMember(key))
            group[key] = r[key];
    // Applied after the client's settings, so a company group is internal whatever grouptype the
    // request carried.
    if (method == "createcompanygroup")
        group["grouptype"] = kInternalGroup;
    group["createname"] = orgName_;
    group["parentid"] = parent;
    group["status"] = 0;
    group["mine"] = true;
    group["members"] = Json::Value(Json::arrayValue);
    group["contacts"] = Json::Value(Json::arrayValue);
    groups_.push_back(group);
    Json::Value v;
    v["groupid"] = group["groupid"];
    v["groupno"] = group["groupno"];
    return done(method, 0, v);
}

Reply OrganisationGroups::modifyGroup(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    // Only groups the organisation owns may be modified. A merely joined group is refused.
    if (!group || !(*group)["mine"].asBool())
        return done(method, kRefused);
    for (const char *key : kSettingKeys)
        if (r.isMember(key))
            (*group)[key] = r[key];
    return done(method);
}

Reply OrganisationGroups::getGroupInfo(const std::string &method, const Json::Value &r)
{
    const Json::Value *group = findGroup(text(r, "groupid"));
    return group ? done(method, 0, groupItem(*group, true)) : done(method, kRefused);
}

Reply OrganisationGroups::enumGroup(const std::string &method, const Json::Value &)
{
    Json::Value items(Json::arrayValue);
    // The member's view: joined groups plus the organisation's own internal groups. Other owned
    // groups appear through enumAdminGroup instead.
    for (const Json::Value &g : groups_)
        if (g["joined"].asBool() ||
            (g["mine"].asBool() && number(g, "grouptype") == kInternalGroup))
            items.append(groupItem(g, false));
    return done(method, 0, listOf("groups", items));
}

Reply OrganisationGroups::enumAdminGroup(const std::string &method, const Json::Value &r)
{
    const std::string parent = text(r, "parentid");
    Json::Value items(Json::arrayValue);
    // The parentid match is exact, so an empty parentid lists the groups stored with an empty one,
    // such as top-level groups made by createGroup.
    for (const Json::Value &g : groups_)
        if (g["mine"].asBool() && number(g, "grouptype") != kInternalGroup &&
            text(g, "parentid") == parent)
            items.append(groupItem(g, false));
    return done(method, 0, listOf("groups", items));
}

Reply OrganisationGroups::searchGroup(const std::string &method, const Json::Value &r)
{
    const std::string like = text(r, "like");
    Json::Value items(Json::arrayValue);
    // An empty "like" matches every searchable group, since find of an empty string returns 0.
    // Groups with cansearch 0 or missing never match.
    for (const Json::Value &g : groups_)
        if (number(g, "cansearch") != 0 && text(g, "groupname").find(like) != std::string::npos) {
            Json::Value item;
            for (const char *key : {"groupid", "groupno", "groupname", "groupremark"})
                item[key] = g[key];
            items.append(item);
        }
    return done(method, 0, listOf("groups", items));
}

// --- contacts and group cards ------------------------------------------------------------------

Reply OrganisationGroups::addContact(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    if (!group)
        return done(method, kRefused);
    const std::string card = text(r, "cardid");
    // A contact is identified by the pair of cardid and companyid. The same card under another
    // company is a separate contact.
    for (const Json::Value &c : (*group)["contacts"])
        if (text(c, "cardid") == card && text(c, "companyid") == text(r, "companyid"))
            return done(method, kAlreadyContact);
    // Names come from person(), so an unknown card is stored with empty "101" and "102".
    const Json::Value who = person(card);
    Json::Value contact;
    contact["cardid"] = card;
    contact["companyid"] = text(r, "companyid");
    contact["101"] = who.get("101", "");
    contact["102"] = who.get("102", "");
    (*group)["contacts"].append(contact);
    return done(method);
}

Reply OrganisationGroups::delContact(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    if (!group)
        return done(method, kRefused);
    Json::Value kept(Json::arrayValue);
    bool found = false;
    // Removes every entry matching the pair. The reply is kRefused when none matched, but the
    // contacts array is rewritten either way.
    for (const Json::Value &c : (*group)["contacts"])
        if (text(c, "cardid") == text(r, "cardid") && text(c, "companyid") == text(r, "companyid"))
            found = true;
        else
            kept.append(c);
    (*group)["contacts"] = kept;
    return done(method, found ? 0 : kRefused);
}

Reply OrganisationGroups::enumContacts(const std::string &method, const Json::Value &r)
{
    const Json::Value *group = findGroup(text(r, "groupid"));
    if (!group)
        return done(method, kRefused);
    Json::Value items(Json::arrayValue);
    for (const Json::Value &c : (*group)["contacts"])
        if (text(c, "companyid") == text(r, "companyid")) {
            Json::Value item;
            for (const char *key : {"cardid", "101", "102"})
                item[key] = c[key];
            items.append(item);
        }
    return done(method, 0, listOf("contacts", items));
}

Reply OrganisationGroups::downCard(const std::string &method, const Json::Value &r)
{
    const std::string id = text(r, "cardid");
    std::string data;
    // Uploaded group cards take precedence, and when several share the id the last one wins. Only
    // a card found through person() can report a non-zero cardtype.
    for (const Json::Value &c : groupCards_)
        if (text(c, "cardid") == id)
            data = text(c, "carddata");
    // A seeded person may carry the card's type (0x10: the compact layout).
    int cardType = 0;
    if (data.empty()) {
        data = text(person(id), "carddata");
        cardType = static_cast<int>(number(person(id), "cardtype"));
    }
    if (data.empty())
        return done(method, kRefused);
    Json::Value v;
    v["carddata"] = data;
    v["cardtype"] = cardType;
    return done(method, 0, v);
}

Reply OrganisationGroups::uploadGroupCard(const std::string &method, const Json::Value &r)
{
    // A card needs an existing group and non-empty data. It starts unassigned until
    // assignGroupCards runs for its group.
    if (!findGroup(text(r, "groupid")) || text(r, "carddata").empty())
        return done(method, kRefused);
    Json::Value card;
    card["cardid"] = newId("gc");
    card["groupid"] = text(r, "groupid");
    card["carddata"] = text(r, "carddata");
    card["assigned"] = false;
    groupCards_.push_back(card);
    Json::Value v;
    v["cardid"] = card["cardid"];
    return done(method, 0, v);
}

Reply OrganisationGroups::assignGroupCards(const std::string &method, const Json::Value &r)
{
    if (!findGroup(text(r, "groupid")))
        return done(method, kRefused);
    // Marks every card uploaded for the group, including cards already assigned, so repeating the
    // call changes nothing.
    for (Json::Value &c : groupCards_)
        if (text(c, "groupid") == text(r, "groupid"))
            c["assigned"] = true;
    return done(method);
}

// --- members and join requests -----------------------------------------------------------------

Reply OrganisationGroups::enumMembers(const std::string &method, const Json::Value &r)
{
    const Json::Value *group = findGroup(text(r, "groupid"));
    if (!group)
        return done(method, kRefused);
    // Paging is applied to a copy of the members in stored order, which is the order they were
    // added.
    std::vector<Json::Value> all((*group)["members"].begin(), (*group)["members"].end());
    return done(method, 0,
                listOf("members", page(all, number(r, "pageno"), number(r, "countperpage"))));
}

Reply OrganisationGroups::companyBaseInfo(const std::string &method, const Json::Value &r)
{
    // Only "name", "contacttel" and "contactperson" are returned, each defaulting to "" when the
    // company lacks it.
    for (const Json::Value &c : companies_)
        if (text(c, "companyid") == text(r, "companyid")) {
            Json::Value v;
            for (const char *key : {"name", "contacttel", "contactperson"})
                v[key] = c.get(key, "");
            return done(method, 0, v);
        }
    return done(method, kRefused);
}

Reply OrganisationGroups::addMembers(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    if (!group)
        return done(method, kRefused);
    std::vector<std::pair<std::string, int>> codes;
    // Each id gets its own code. An id repeated within one request is added the first time and
    // reported as kAlreadyInGroup the second. With no ids the reply is a plain success.
    for (const Json::Value &e : r["ids"]) {
        const std::string id = text(e, "generalid");
        if (findMember(*group, id)) {
            codes.push_back({id, kAlreadyInGroup});
            continue;
        }
        const Json::Value who = person(id);
        Json::Value member;
        member["id"] = id;
        // An unknown id shows its own id as its "101". New members start at memlevel 1, below
        // kAdminLevel.
        member["101"] = who.get("101", id);
        member["102"] = who.get("102", "");
        member["type"] = Json::Int(number(e, "type"));
        member["adddate"] = Json::Int64(nowMs());
        member["memlevel"] = 1;
        member["config"] = 0;
        member["status"] = 0;
        (*group)["members"].append(member);
        codes.push_back({id, 0});
    }
    return codes.empty() ? done(method) : entries(codes);
}

Reply OrganisationGroups::moveMembers(const std::string &method, const Json::Value &r)
{
    Json::Value *from = findGroup(text(r, "srcgroupid"));
    Json::Value *to = findGroup(text(r, "destgroupid"));
    // Moving a group onto itself must be refused. Otherwise each member would be found already
    // present in the destination, skipped, and then dropped from the source.
    if (!from || !to || from == to)
        return done(method, kRefused);
    for (const std::string &id : texts(r, "ids")) {
        Json::Value kept(Json::arrayValue);
        for (const Json::Value &m : (*from)["members"])
            if (text(m, "id") == id) {
                // A member already in the destination is not duplicated but is still removed from
                // the source. Ids not in the source change nothing.
                if (!findMember(*to, id))
                    (*to)["members"].append(m);
            } else {
                kept.append(m);
            }
        (*from)["members"] = kept;
    }
    return done(method);
}

Reply OrganisationGroups::outGroup(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    const std::string id = text(r, "generalid");
    if (!group || !findMember(*group, id))
        return done(method, kRefused);
    // Checked after membership, so the organisation's own id is refused outright when it is not a
    // member, and gets kNotYourself when it is.
    if (id == orgId_)
        return done(method, kNotYourself);
    Json::Value kept(Json::arrayValue);
    for (const Json::Value &m : (*group)["members"])
        if (text(m, "id") != id)
            kept.append(m);
    (*group)["members"] = kept;
    return done(method);
}

Reply OrganisationGroups::exitGroup(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    // Only a joined group can be left. An owned group with "joined" unset is refused.
    if (!group || !(*group)["joined"].asBool())
        return done(method, kRefused);
    (*group)["joined"] = false;
    return done(method);
}

Reply OrganisationGroups::invite(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    if (!group)
        return done(method, kRefused);
    std::vector<std::pair<std::string, int>> codes;
    // Invitations change no state. Each id reports kAlreadyInGroup, kInvited for a person person()
    // knows by "101", or kNoSuchId for an unknown id.
    for (const std::string &id : texts(r, "ids"))
        codes.push_back({id, findMember(*group, id)       ? kAlreadyInGroup
                             : person(id).isMember("101") ? kInvited
                                                          : kNoSuchId});
    return codes.empty() ? done(method) : entries(codes);
}

Reply OrganisationGroups::join(const std::string &method, const Json::Value &r)
{
    Json::Value *group = findGroup(text(r, "groupid"));
    if (!group)
        return done(method, kRefused);
    if ((*group)["joined"].asBool() || (*group)["mine"].asBool())
        return done(method, kAlreadyInGroup);
    // A missing or zero addmode counts as free joining. For example, addmode 2 falls through to
    // kWaitsForApproval without recording a request, while 3 is refused.
    const long long mode = number(*group, "addmode");
    if (mode == kJoinByInvitation)
        return done(method, kRefused);
    if (mode <= kJoinFreely) {
        (*group)["joined"] = true;
        return done(method);
    }
    return done(method, kWaitsForApproval);
}

Reply OrganisationGroups::enumApplies(const std::string &method, const Json::Value &r)
{
    // Lists requests from all groups together, in seed order, paged.
    return done(method, 0,
                listOf("applies", page(applies_, number(r, "pageno"), number(r, "countperpage"))));
}

Reply OrganisationGroups::agree(const std::string &method, const Json::Value &r)
{
    // The first request whose authid matches is taken. With an empty authid in the request, that
    // is the first stored request lacking one.
    const auto it = std::find_if(applies_.begin(), applies_.end(), [&](const Json::Value &a) {
        return text(a, "authid") == text(r, "authid");
    });
    if (it == applies_.end())
        return done(method, kRefused);
    // flag 0 accepts: the peer becomes a member unless the group is gone or already has them. Any
    // other flag just rejects. Either way the request is removed, and erase comes last because the
    // accepting branch still reads *it.
    if (number(r, "flag") == 0)
        if (Json::Value *group = findGroup(text(*it, "groupid"));
            group && !findMember(*group, text(*it, "peerid"))) {
            Json::Value member;
            member["id"] = (*it)["peerid"];
            member["101"] = (*it)["peer101"];
            member["102"] = (*it)["peer102"];
            member["type"] = 1;
            member["adddate"] = Json::Int64(nowMs());
            member["memlevel"] = 1;
            (*group)["members"].append(member);
        }
    applies_.erase(it);
    return done(method);
}

} // namespace quillet::standin
