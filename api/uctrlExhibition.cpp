/*
 * Describes the exhibition server methods as tables, whose exhibition keys are built by one shared
 * helper, then wraps each table in a free function. The methods list, read, add, change, delete
 * and search exhibitions, and link groups to them. The add and update wrappers pack their many
 * parameters into one record through a second helper, so both requests carry the same content keys
 * and differ only in exhibitid. Search hands back its total match count through an out parameter.
 */
#include "api/uctrlExhibition.h"

using namespace quillet::api;

namespace
{

using Exhb = tagExhibitinfoParam;
using Group = tagEnumGroupParam;

// An exhibition's contents as keys of either direction, in the record's order; the category's
// reply key differs between methods.
template <class Key> std::vector<Key> contents(bool withId, const char *categoryKey)
{
    // Works for ItemKey and RequestKey alike because both are built from a key name and a member
    // pointer. The vector's order is the table's order.
    std::vector<Key> keys;
    // withId puts exhibitid first. contentKeys(false) yields 13 keys starting at name, while
    // contentKeys(true) and exhibitionKeys yield 14.
    if (withId)
        keys.emplace_back("exhibitid", &Exhb::exhibitid);
    keys.insert(keys.end(), {{"name", &Exhb::name},
                             {"startdate", &Exhb::startdate},
                             {"enddate", &Exhb::enddate},
                             {"shenfen", &Exhb::shenfen},
                             {"city", &Exhb::city},
                             {"address", &Exhb::address},
                             {"gallery", &Exhb::gallery},
                             {"zhgk", &Exhb::zhgk},
                             {"organizer", &Exhb::organizer},
                             {"coorganizer", &Exhb::coorganizer},
                             {categoryKey, &Exhb::fsclass},
                             {"url", &Exhb::url},
                             {"logo", &Exhb::logo}});
    return keys;
}

// Reply tables always include exhibitid, because both the list and the single read return it.
std::vector<ItemKey<Exhb>> exhibitionKeys(const char *categoryKey)
{
    return contents<ItemKey<Exhb>>(true, categoryKey);
}

// Requests always send the category as fsclass. Only the id is optional: absent for adding,
// present for changing.
std::vector<RequestKey<Exhb>> contentKeys(bool withId)
{
    return contents<RequestKey<Exhb>>(withId, "fsclass");
}

// No request keys are sent. Entries come from "list", and the category is read under "class",
// unlike the single read, which uses "fsclass".
const MethodDesc<Exhb> kListExhibitinfo{
    "listexhibitinfo", Base::Exhibition, "list", {}, exhibitionKeys("class")};

const MethodDesc<Exhb> kGetExhibitinfo{"getexhibitinfo",
                                       Base::Exhibition,
                                       "",
                                       {{"exhibitid", &Exhb::exhibitid}},
                                       exhibitionKeys("fsclass")};

// The add request carries no exhibitid and reads nothing back, so AddExhibit reports only success,
// not the new id.
const MethodDesc<Exhb> kAddExhibit{"addexhibitinfo", Base::Exhibition, "", contentKeys(false), {}};

const MethodDesc<Exhb> kUpdateExhibit{
    "modifyexhibitinfo", Base::Exhibition, "", contentKeys(true), {}};

const MethodDesc<tagDeleteExhbParam> kExhbDeleteExhb{
    "deleteexhibitinfo", Base::Exhibition, "", {{"exhibitid", &tagDeleteExhbParam::exhibitid}}, {}};

// Only exhibitid and name are read back, so a search result carries just those two fields from the
// reply; GetExhibitinfo fills the rest.
const MethodDesc<Exhb> kSearchExhibitinfo{
    "searchexhibitinfo",
    Base::Exhibition,
    "list",
    {{"name", &Exhb::name},
     {"shenfen", &Exhb::shenfen},
     {"city", &Exhb::city},
     {"startdate", &Exhb::startdate},
     {"enddate", &Exhb::enddate},
     {"pageno", &Exhb::pageno},
     {"pagesize", &Exhb::pagesize}},
    {{"exhibitid", &Exhb::exhibitid}, {"name", &Exhb::name}},
};

using Link = tagAddzhanhuiGroupParam;
// Nothing is read back; the link is judged by the result code alone.
const MethodDesc<Link> kAddzhanhuiGroup{
    "addzhanhuigroup",
    Base::Exhibition,
    "",
    {{"exhibitid", &Link::exhibitid}, {"groupid", &Link::groupid}, {"grouptype", &Link::grouptype}},
    {},
};

const MethodDesc<tagExhbGroupParam> kExhbDeleteGroup{
    "deletezhanhuigroup",
    Base::Exhibition,
    "",
    {{"groupid", &tagExhbGroupParam::groupid}, {"exhibitid", &tagExhbGroupParam::exhibitid}},
    {},
};

// One request answers with every linked group.
const MethodDesc<Exhb, Group> kGetExhbListGroup{
    "listzhanhuigroup",
    Base::Exhibition,
    "list",
    {{"exhibitid", &Exhb::exhibitid}, {"pageno", Constant{1}}, {"pagesize", Constant{10000}}},
    {{"groupid", &Group::groupid},         {"groupname", &Group::groupname},
     {"groupremark", &Group::groupremark}, {"grouplogo", &Group::grouplogo},
     {"groupno", &Group::groupno},         {"createname", &Group::createname},
     {"memlevel", &Group::memlevel},       {"grouptype", &Group::grouptype},
     {"memtype", &Group::memtype},         {"addmode", &Group::addmode},
     {"cansearch", &Group::cansearch},     {"memvisual", &Group::memvisual},
     {"inviteauth", &Group::inviteauth},   {"autoex", &Group::autoex},
     {"contact", &Group::contact},         {"contactcount", &Group::contactcount},
     {"config", &Group::config},           {"ismember", &Group::ismember},
     {"memcount", &Group::memcount},       {"status", &Group::status}},
};

} // namespace

// Each constructor hands its table to TableMethod. The group-list table is the only one here whose
// request and reply record types differ.
TListExhibitinfoMethod::TListExhibitinfoMethod() : TableMethod(kListExhibitinfo) {}
TGetExhibitinfoMethod::TGetExhibitinfoMethod() : TableMethod(kGetExhibitinfo) {}
TAddExhibitMethod::TAddExhibitMethod() : TableMethod(kAddExhibit) {}
TUpdateExhibitMethod::TUpdateExhibitMethod() : TableMethod(kUpdateExhibit) {}
TExhbDeleteExhbMethod::TExhbDeleteExhbMethod() : TableMethod(kExhbDeleteExhb) {}
TSearchExhibitinfoMethod::TSearchExhibitinfoMethod() : TableMethod(kSearchExhibitinfo) {}
TAddzhanhuiGroupMethod::TAddzhanhuiGroupMethod() : TableMethod(kAddzhanhuiGroup) {}
TExhbDeleteGroupMethod::TExhbDeleteGroupMethod() : TableMethod(kExhbDeleteGroup) {}
TGetExhbListGroupMethod::TGetExhbListGroupMethod() : TableMethod(kGetExhbListGroup) {}

std::optional<TRecordList<tagExhibitinfoParam>> ListExhibitinfo()
{
    // An empty record is sent because the table has no request keys. EmptyList::None gives none
    // for an empty list as well as for a failure.
    return callList<TListExhibitinfoMethod>({}, EmptyList::None);
}

std::optional<tagExhibitinfoParam> GetExhibitinfo(const QString &exhibitid)
{
    return callRecord<TGetExhibitinfoMethod>({.exhibitid = exhibitid});
}

namespace
{

// Packs the wrapper parameters into a record in member order. AddExhibit passes an empty
// exhibitid, which its table does not send anyway.
tagExhibitinfoParam contents(const QString &exhibitid, const QString &name, qint64 startdate,
                             qint64 enddate, const QString &shenfen, const QString &city,
                             const QString &address, const QString &gallery, const QString &zhgk,
                             const QString &organizer, const QString &coorganizer,
                             const QString &fsclass, const QString &url, const QString &logo)
{
    return {.exhibitid = exhibitid,
            .name = name,
            .startdate = startdate,
            .enddate = enddate,
            .shenfen = shenfen,
            .city = city,
            .address = address,
            .gallery = gallery,
            .zhgk = zhgk,
            .organizer = organizer,
            .coorganizer = coorganizer,
            .fsclass = fsclass,
            .url = url,
            .logo = logo};
}

} // namespace

bool AddExhibit(const QString &name, qint64 startdate, qint64 enddate, const QString &shenfen,
                const QString &city, const QString &address, const QString &gallery,
                const QString &zhgk, const QString &organizer, const QString &coorganizer,
                const QString &fsclass, const QString &url, const QString &logo)
{
    return callFlag<TAddExhibitMethod>(contents({}, name, startdate, enddate, shenfen, city,
                                                address, gallery, zhgk, organizer, coorganizer,
                                                fsclass, url, logo));
}

bool UpdateExhibit(const QString &exhibitid, const QString &name, qint64 startdate, qint64 enddate,
                   const QString &shenfen, const QString &city, const QString &address,
                   const QString &gallery, const QString &zhgk, const QString &organizer,
                   const QString &coorganizer, const QString &fsclass, const QString &url,
                   const QString &logo)
{
    // The same helper fills the record, and contentKeys(true) adds the exhibitid that selects the
    // exhibition to change.
    return callFlag<TUpdateExhibitMethod>(contents(exhibitid, name, startdate, enddate, shenfen,
                                                   city, address, gallery, zhgk, organizer,
                                                   coorganizer, fsclass, url, logo));
}

bool ExhbDeleteExhb(const QString &exhibitid)
{
    return callFlag<TExhbDeleteExhbMethod>({.exhibitid = exhibitid});
}

std::optional<TRecordList<tagExhibitinfoParam>>
SearchExhibitinfo(int &total, qint64 startdate, qint64 enddate, const QString &name,
                  const QString &shenfen, const QString &city, int pageno, int pagesize)
{
    // callList fills matches. Copying it to total only when a list came back leaves the caller's
    // value untouched on failure or an empty result. For example, total stays 37 from an earlier
    // page if this call gets no reply.
    int matches = 0;
    auto list = callList<TSearchExhibitinfoMethod>({.name = name,
                                                    .startdate = startdate,
                                                    .enddate = enddate,
                                                    .shenfen = shenfen,
                                                    .city = city,
                                                    .pageno = pageno,
                                                    .pagesize = pagesize},
                                                   EmptyList::None, &matches);
    if (list)
        total = matches;
    return list;
}

bool AddzhanhuiGroup(const QString &exhibitid, const QString &groupid, int grouptype)
{
    return callFlag<TAddzhanhuiGroupMethod>(
        {.exhibitid = exhibitid, .groupid = groupid, .grouptype = grouptype});
}

bool ExhbDeleteGroup(const QString &exhibitid, const QString &groupid)
{
    return callFlag<TExhbDeleteGroupMethod>({.exhibitid = exhibitid, .groupid = groupid});
}

std::optional<TRecordList<tagEnumGroupParam>> GetExhbListGroup(const QString &exhibitid)
{
    // The request record is an exhibition, but the entries are groups, matching the table's two
    // record types. EmptyList::None means an exhibition without groups gives none.
    return callList<TGetExhbListGroupMethod>({.exhibitid = exhibitid}, EmptyList::None);
}
