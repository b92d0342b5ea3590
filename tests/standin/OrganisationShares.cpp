// The stand-in's notices and shares of groups and departments, their files, rights and
// readers, and the exhibition service's exhibitions with their linked groups.
#include "standin/OrganisationGroups.h"

#include "standin/OrganisationReplies.h"

#include <algorithm>

namespace quillet::standin
{

namespace
{

// The members that saveExhibition copies from a request into a stored exhibition; any other member
// is ignored. "fsclass" is stored under that name, and listExhibitions renames it to "class".
const char *const kExhibitionKeys[] = {
    "name", "startdate", "enddate",     "shenfen", "city", "address", "gallery",
    "zhgk", "organizer", "coorganizer", "fsclass", "url",  "logo"};

} // namespace

using namespace replies;

// --- notices and shares ------------------------------------------------------------------------

OrganisationGroups::Resource *OrganisationGroups::findResource(const std::string &id)
{
    // Linear scan that returns the first resource with this id, or null.
    for (Resource &r : resources_)
        if (r.id == id)
            return &r;
    return nullptr;
}

OrganisationGroups::File *OrganisationGroups::findFile(const std::string &resid)
{
    // Searches the files of every resource and returns the first file whose resid matches.
    for (Resource &r : resources_)
        for (File &f : r.files)
            if (f.resid == resid)
                return &f;
    return nullptr;
}

Reply OrganisationGroups::addResource(const std::string &method, const Json::Value &r)
{
    Resource res;
    // Only "adddepartresource" makes a department resource, with its owner read from "departid";
    // every other method reads "groupid".
    res.department = method == "adddepartresource";
    res.owner = text(r, res.department ? "departid" : "groupid");
    res.title = text(r, "title");
    res.remark = text(r, "remark");
    res.restype = int(number(r, "restype"));
    // The owner and title must be given. A group owner must be a known group; a department owner
    // is not checked against anything.
    if (res.owner.empty() || res.title.empty() || (!res.department && !findGroup(res.owner)))
        return done(method, kRefused);
    res.id = newId("r");
    // The sender is always the organisation's own name, whatever the request says.
    res.sendname = orgName_;
    res.uploaddate = nowMs();
    resources_.push_back(res);
    Json::Value v;
    v["datumid"] = res.id;
    return done(method, 0, v);
}

Reply OrganisationGroups::enumResources(const std::string &method, const Json::Value &r)
{
    // The presence of a "departid" member alone picks department resources, even when its value is
    // not a text.
    const bool department = r.isMember("departid");
    const std::string owner = text(r, department ? "departid" : "groupid");
    const std::string like = text(r, "like");
    std::vector<Json::Value> all;
    // Reverse order lists the newest resources first. An empty "like" matches every title, and a
    // missing "restype" matches only resources stored with type 0.
    for (auto it = resources_.rbegin(); it != resources_.rend(); ++it)
        if (it->department == department && it->owner == owner &&
            it->restype == number(r, "restype") && it->title.find(like) != std::string::npos) {
            Json::Value item;
            item["datumid"] = it->id;
            item["title"] = it->title;
            item["uploaddate"] = Json::Int64(it->uploaddate);
            item["sendname"] = it->sendname;
            all.push_back(item);
        }
    Json::Value v = listOf("datums", page(all, number(r, "pageno"), number(r, "countperpage")));
    // tcount is reset to the count of all matches, not the page size. Example: 25 matches with
    // pageno 2 and countperpage 10 list matches 10 to 19, with tcount 25.
    v["tcount"] = int(all.size());
    return done(method, 0, v);
}

Reply OrganisationGroups::resourceInfo(const std::string &method, const Json::Value &r)
{
    Resource *res = findResource(text(r, "datumid"));
    if (!res)
        return done(method, kRefused);
    Json::Value v;
    v["title"] = res->title;
    v["remark"] = res->remark;
    v["uploaddate"] = Json::Int64(res->uploaddate);
    v["sendname"] = res->sendname;
    // Every registered file is listed, including any whose bytes have not arrived yet.
    v["attachfiles"] = Json::Value(Json::arrayValue);
    for (const File &f : res->files) {
        Json::Value file;
        file["resid"] = f.resid;
        file["filename"] = f.filename;
        v["attachfiles"].append(file);
    }
    return done(method, 0, v);
}

Reply OrganisationGroups::registerFile(const std::string &method, const Json::Value &r)
{
    Resource *res = findResource(text(r, "datumid"));
    if (!res || text(r, "filename").empty())
        return done(method, kRefused);
    // The new file starts with no bytes, and download refuses it until upload stores them.
    res->files.push_back({newId("f"), text(r, "filename"), text(r, "checkstr"), "", false});
    Json::Value v;
    v["resid"] = res->files.back().resid;
    // The reported start position is always 0.
    v["startpos"] = 0;
    return done(method, 0, v);
}

Reply OrganisationGroups::deleteResources(const std::string &method, const Json::Value &r)
{
    // Ids that match no resource are ignored and the reply code is still 0. A resource's files and
    // rights go with it.
    const std::vector<std::string> ids = texts(r, "datumids");
    std::erase_if(resources_, [&](const Resource &res) {
        return std::find(ids.begin(), ids.end(), res.id) != ids.end();
    });
    return done(method);
}

Reply OrganisationGroups::authorise(const std::string &method, const Json::Value &r)
{
    Resource *res = findResource(text(r, "datumid"));
    if (!res)
        return done(method, kRefused);
    // The member that names the sub-group depends on the kind of resource, so a department entry
    // that carries "subgroupid" reads as an empty sub.
    const char *subKey = res->department ? "subdepartid" : "subgroupid";
    // A missing "ids" member reads as null, and iterating it does nothing.
    for (const Json::Value &e : r["ids"]) {
        Json::Value right;
        right["id"] = text(e, "id");
        right["sub"] = text(e, subKey);
        right["level"] = Json::Int(number(e, "level"));
        const Json::Value who = person(text(e, "id"));
        right["101"] = who.get("101", "");
        right["102"] = who.get("102", "");
        const Json::Value *group = findGroup(text(e, subKey));
        // A sub that names a known group is shown by its group name; otherwise its own id stands
        // as the name.
        right["subname"] = group ? (*group)["groupname"] : Json::Value(text(e, subKey));
        // An (id, sub) pair already granted is kept as first stored, so granting it again does not
        // change its level.
        const bool known = std::any_of(res->rights.begin(), res->rights.end(), [&](auto &x) {
            return x["id"] == right["id"] && x["sub"] == right["sub"];
        });
        if (!known)
            res->rights.push_back(right);
    }
    return done(method);
}

Reply OrganisationGroups::unauthorise(const std::string &method, const Json::Value &r)
{
    Resource *res = findResource(text(r, "datumid"));
    if (!res)
        return done(method, kRefused);
    const char *subKey = res->department ? "subdepartid" : "subgroupid";
    for (const Json::Value &e : r["ids"])
        std::erase_if(res->rights, [&](const Json::Value &x) {
            // Removes every right whose id and sub both match. Entries that match nothing are
            // ignored, and the reply code is still 0.
            return text(x, "id") == text(e, "id") && text(x, "sub") == text(e, subKey);
        });
    return done(method);
}

Reply OrganisationGroups::enumRights(const std::string &method, const Json::Value &r)
{
    Resource *res = findResource(text(r, "datumid"));
    if (!res)
        return done(method, kRefused);
    // The method name picks the department or group spelling of the member names in each item.
    const bool department = method == "enumdepartdatumright";
    Json::Value items(Json::arrayValue);
    for (const Json::Value &x : res->rights) {
        Json::Value item;
        // A right with no person id lists no "id" member.
        if (!text(x, "id").empty())
            item["id"] = x["id"];
        item[department ? "subdepartid" : "subgroupid"] = x["sub"];
        item[department ? "subdepartname" : "subgroupname"] = x["subname"];
        item["level"] = x["level"];
        item["101"] = x["101"];
        item["102"] = x["102"];
        items.append(item);
    }
    return done(method, 0, listOf("ids", items));
}

Reply OrganisationGroups::enumReaders(const std::string &method, const Json::Value &r)
{
    Resource *res = findResource(text(r, "datumid"));
    if (!res)
        return done(method, kRefused);
    const char *ownerKey = method == "enumdepartdatumview" ? "departid" : "groupid";
    Json::Value items(Json::arrayValue);
    for (const Json::Value &x : res->rights)
        if (!text(x, "id").empty()) {
            Json::Value item;
            item["id"] = x["id"];
            item[ownerKey] = x["sub"];
            item["101"] = x["101"];
            item["102"] = x["102"];
            item["status"] = res->read.count(text(x, "id")) ? 1 : 0;
            item["type"] = 0;
            items.append(item);
        }
    return done(method, 0, listOf("members", items));
}

Reply OrganisationGroups::upload(const std::string &resid, const std::string &body)
{
    // Holds mutex_ for the whole lookup and write, since the pointer points into resources_.
    std::lock_guard lock(mutex_);
    File *file = findFile(resid);
    if (!file)
        return notFound();
    // A second upload to the same resid replaces the earlier bytes rather than adding to them.
    file->bytes = body;
    file->arrived = true;
    return Reply::json("");
}

Reply OrganisationGroups::download(const std::string &resid)
{
    std::lock_guard lock(mutex_);
    const File *file = findFile(resid);
    // Unknown files and files whose bytes have not arrived both give 404.
    if (!file || !file->arrived)
        return notFound();
    Reply r;
    r.body = file->bytes;
    r.contentType = "application/octet-stream";
    return r;
}

// --- exhibitions -------------------------------------------------------------------------------

Reply OrganisationGroups::listExhibitions(const std::string &method, const Json::Value &)
{
    Json::Value items(Json::arrayValue);
    for (const Json::Value &e : exhibitions_) {
        Json::Value item = e;
        item.removeMember("fsclass");
        // A missing fsclass still lists "class" as "". The request is ignored, and there is no
        // paging.
        item["class"] = e.get("fsclass", "");
        items.append(item);
    }
    return done(method, 0, listOf("list", items));
}

Reply OrganisationGroups::getExhibition(const std::string &method, const Json::Value &r)
{
    // The stored object goes back as it is, so here the member is still named "fsclass".
    for (const Json::Value &e : exhibitions_)
        if (text(e, "exhibitid") == text(r, "exhibitid"))
            return done(method, 0, e);
    return done(method, kRefused);
}

Reply OrganisationGroups::saveExhibition(const std::string &method, const Json::Value &r)
{
    if (text(r, "name").empty())
        return done(method, kRefused);
    Json::Value *target = nullptr;
    if (method == "modifyexhibitinfo") {
        // No break: when ids repeat, the last matching exhibition is changed.
        for (Json::Value &e : exhibitions_)
            if (text(e, "exhibitid") == text(r, "exhibitid"))
                target = &e;
        if (!target)
            return done(method, kRefused);
    } else {
        exhibitions_.emplace_back(Json::objectValue);
        target = &exhibitions_.back();
        (*target)["exhibitid"] = newId("e");
    }
    // Only members present in the request are written, so a modify keeps the old values of any
    // members it leaves out.
    for (const char *key : kExhibitionKeys)
        if (r.isMember(key))
            (*target)[key] = r[key];
    return done(method);
}

Reply OrganisationGroups::deleteExhibition(const std::string &method, const Json::Value &r)
{
    const std::string id = text(r, "exhibitid");
    const size_t before = exhibitions_.size();
    std::erase_if(exhibitions_, [&](const Json::Value &e) { return text(e, "exhibitid") == id; });
    // Links to the exhibition are dropped with it. The code is refused only when no exhibition had
    // that id.
    std::erase_if(links_, [&](const Json::Value &l) { return text(l, "exhibitid") == id; });
    return done(method, exhibitions_.size() < before ? 0 : kRefused);
}

Reply OrganisationGroups::searchExhibitions(const std::string &method, const Json::Value &r)
{
    std::vector<Json::Value> all;
    const long long from = number(r, "startdate");
    const long long to = number(r, "enddate");
    for (const Json::Value &e : exhibitions_) {
        if (text(e, "name").find(text(r, "name")) == std::string::npos)
            continue;
        if ((!text(r, "shenfen").empty() && text(e, "shenfen") != text(r, "shenfen")) ||
            (!text(r, "city").empty() && text(e, "city") != text(r, "city")))
            continue;
        // Keeps exhibitions whose span meets [from, to]; a bound of 0 is ignored. Example: for 100
        // to 200, an exhibition from 150 to 300 is kept, one from 250 to 300 is dropped, and one
        // from 50 to 90 is dropped.
        if ((to > 0 && number(e, "startdate") > to) || (from > 0 && number(e, "enddate") < from))
            continue;
        Json::Value item;
        item["exhibitid"] = e["exhibitid"];
        item["name"] = e["name"];
        all.push_back(item);
    }
    // The page size here comes from "pagesize", not the "countperpage" that enumResources uses.
    Json::Value v = listOf("list", page(all, number(r, "pageno"), number(r, "pagesize")));
    v["tcount"] = int(all.size());
    return done(method, 0, v);
}

Reply OrganisationGroups::linkGroup(const std::string &method, const Json::Value &r)
{
    const std::string exhibit = text(r, "exhibitid");
    const bool known =
        std::any_of(exhibitions_.begin(), exhibitions_.end(),
                    [&](const Json::Value &e) { return text(e, "exhibitid") == exhibit; });
    // Both the exhibition and the group must exist. The same link may be stored more than once.
    if (!known || !findGroup(text(r, "groupid")))
        return done(method, kRefused);
    Json::Value link;
    link["exhibitid"] = exhibit;
    link["groupid"] = text(r, "groupid");
    link["grouptype"] = Json::Int(number(r, "grouptype"));
    links_.push_back(link);
    return done(method);
}

Reply OrganisationGroups::unlinkGroup(const std::string &method, const Json::Value &r)
{
    const size_t before = links_.size();
    // Removes every stored copy of the (exhibition, group) pair; the code is refused only when
    // none matched.
    std::erase_if(links_, [&](const Json::Value &l) {
        return text(l, "exhibitid") == text(r, "exhibitid") &&
               text(l, "groupid") == text(r, "groupid");
    });
    return done(method, links_.size() < before ? 0 : kRefused);
}

Reply OrganisationGroups::linkedGroups(const std::string &method, const Json::Value &r)
{
    Json::Value items(Json::arrayValue);
    for (const Json::Value &l : links_)
        if (text(l, "exhibitid") == text(r, "exhibitid"))
            if (const Json::Value *group = findGroup(text(l, "groupid"))) {
                Json::Value item = groupItem(*group, false);
                item["grouptype"] = l["grouptype"];
                items.append(item);
            }
    return done(method, 0, listOf("list", items));
}

} // namespace quillet::standin
