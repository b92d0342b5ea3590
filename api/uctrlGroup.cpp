/*
 * Binds each group server method to a MethodDesc table that gives the method name, a reply list
 * key (empty when the reply is one record), the request keys read from a parameter record and the
 * reply keys written back into records. Each T...Method constructor hands its table to
 * TableMethod. Most free functions fill one parameter record and run it through callRecord,
 * callFlag, callList or callText, which yield the reply record, success, the item list or one text
 * field. Conditional keys (onlyWhen) and writer functions (writeMembers, managedLevel) change what
 * is sent or read for each record. AddGroupMember and InviteJoinGroup run their method directly
 * and judge each id by its own reply entry, through runPerId and codeOfId.
 */
#include "api/uctrlGroup.h"

using namespace quillet::api;

namespace
{

// A member refused with this code was already in the group.
constexpr int kAlreadyInGroup = -2318;
// InviteJoinGroup counts an id refused with this code as a success, just like kAlreadyInGroup;
// AddGroupMember does not.
constexpr int kAlreadyContact = -2319;
// Only InviteJoinGroup accepts this code as a success.
constexpr int kInvitationSent = 203;
// The code of an id the reply says nothing about.
constexpr int kNoSuchId = -911;

using Group = tagEnumGroupParam;
using Create = tagCreateGroupParam;
using Modify = tagModifyGroupParam;
using Member = tagEnumGroupMemberParam;
using Contact = tagEnumGroupContactParam;
using Apply = tagEnumApplyParam;

// --- Groups --------------------------------------------------------------------------------

bool namesTheCard(const Create &p, const char *)
{
    // Request filter: "cardid" is sent only for kind 1. CreateGroup always passes kind 0, so its
    // requests never carry a card id.
    return p.kind == 1;
}

// The filter for "parentid" rejects kind 1 and an empty parent. For example, kind 0 with parentid
// "" sends neither "cardid" nor "parentid", and the server gets a top-level request.
bool namesTheParent(const Create &p, const char *)
{
    return p.kind != 1 && !p.parentid.isEmpty();
}

// The reply's "groupid" and "groupno" are written into the same record that was sent, and
// CreateGroup returns that record.
const MethodDesc<Create> kCreateGroup{
    "creategroup",
    Base::Main,
    "",
    {RequestKey<Create>("cardid", &Create::cardid).onlyWhen(namesTheCard),
     RequestKey<Create>("parentid", &Create::parentid).onlyWhen(namesTheParent),
     {"groupname", &Create::groupname},
     {"groupremark", &Create::groupremark},
     {"memtype", &Create::memtype},
     {"addmode", &Create::addmode},
     {"cansearch", &Create::cansearch},
     {"grouplogo", &Create::grouplogo},
     {"grouptype", &Create::grouptype},
     {"inviteauth", &Create::inviteauth},
     {"memvisual", &Create::memvisual},
     {"autoex", &Create::autoex}},
    {{"groupid", &Create::groupid}, {"groupno", &Create::groupno}},
};

using CompanyGroup = tagCreateCompanygroupParam;
// Sends only the name, remark and logo, with none of the settings that creategroup carries.
const MethodDesc<CompanyGroup> kCreateCompanygroup{
    "createcompanygroup",
    Base::Main,
    "",
    {{"groupname", &CompanyGroup::groupname},
     {"groupremark", &CompanyGroup::groupremark},
     {"grouplogo", &CompanyGroup::grouplogo}},
    {{"groupid", &CompanyGroup::groupid}, {"groupno", &CompanyGroup::groupno}},
};

// A null list lets every key through. With a list, a listed "GroupName" still matches the key
// "groupname". A non-null empty list lets no key through.
bool askedToChange(const Modify &p, const char *key)
{
    // A key list names its keys without regard to case.
    return !p.changedkeys || p.changedkeys->contains(QLatin1String(key), Qt::CaseInsensitive);
}

// Wraps a key so that modifygroup sends it only when askedToChange approves it for the record
// being sent.
RequestKey<Modify> changed(RequestKey<Modify> key)
{
    return key.onlyWhen(askedToChange);
}

// Only "groupid" is unconditional, so it goes out even when changedkeys is an empty list. The
// reply fills no fields, so callFlag only reports success.
const MethodDesc<Modify> kModifyGroup{
    "modifygroup",
    Base::Main,
    "",
    {{"groupid", &Modify::groupid},
     changed({"groupname", &Modify::groupname}),
     changed({"groupremark", &Modify::groupremark}),
     changed({"grouplogo", &Modify::grouplogo}),
     changed({"memtype", &Modify::memtype}),
     changed({"addmode", &Modify::addmode}),
     changed({"cansearch", &Modify::cansearch}),
     changed({"memvisual", &Modify::memvisual}),
     changed({"inviteauth", &Modify::inviteauth}),
     changed({"grouptype", &Modify::grouptype}),
     changed({"autoex", &Modify::autoex})},
    {},
};

// The request record and the reply record are different types: the sent groupid and flag come from
// tagGetGroupInfoParam, and the reply fills a fresh tagEnumGroupParam.
const MethodDesc<tagGetGroupInfoParam, Group> kGetGroupInfo{
    "getgroupinfo",
    Base::Main,
    "",
    {{"groupid", &tagGetGroupInfoParam::groupid}, {"flag", &tagGetGroupInfoParam::flag}},
    {{"groupid", &Group::groupid},         {"groupname", &Group::groupname},
     {"groupremark", &Group::groupremark}, {"grouplogo", &Group::grouplogo},
     {"groupno", &Group::groupno},         {"memlevel", &Group::memlevel},
     {"grouptype", &Group::grouptype},     {"memtype", &Group::memtype},
     {"addmode", &Group::addmode},         {"cansearch", &Group::cansearch},
     {"memvisual", &Group::memvisual},     {"inviteauth", &Group::inviteauth},
     {"autoex", &Group::autoex},           {"createname", &Group::createname},
     {"contact", &Group::contact},         {"contactcount", &Group::contactcount},
     {"config", &Group::config},           {"ismember", &Group::ismember},
     {"memcount", &Group::memcount},       {"status", &Group::status},
     {"cardalias", &Group::cardalias},     {"mycardid", &Group::mycardid}},
};

// Each item under "groups" becomes one record. Settings such as memtype, addmode and ismember are
// not read here, so listed groups keep their default 0.
const MethodDesc<Group> kEnumGroup{
    "enumgroup",
    Base::Main,
    "groups",
    {{"pageno", &Group::pageno}, {"countperpage", &Group::countperpage}},
    {{"groupid", &Group::groupid},
     {"groupname", &Group::groupname},
     {"groupremark", &Group::groupremark},
     {"grouplogo", &Group::grouplogo},
     {"groupno", &Group::groupno},
     {"memlevel", &Group::memlevel},
     {"grouptype", &Group::grouptype},
     {"createname", &Group::createname},
     {"contactcount", &Group::contactcount},
     {"memcount", &Group::memcount}},
};

// The account manages every group of this list, whatever the reply says.
void managedLevel(Group &g, const Json::Value &)
{
    // Runs for each listed item and ignores the item's JSON, so a managed group's level is always
    // 10.
    g.memlevel = 10;
}

// Reads no "memlevel" from the reply. The ItemKey at the end sets it through managedLevel instead.
const MethodDesc<Group> kEnumAdminGroup{
    "enumadmingroup",
    Base::Main,
    "groups",
    {{"pageno", &Group::pageno},
     {"countperpage", &Group::countperpage},
     {"parentid", &Group::parentid}},
    {{"groupid", &Group::groupid},
     {"groupname", &Group::groupname},
     {"groupremark", &Group::groupremark},
     {"grouplogo", &Group::grouplogo},
     {"groupno", &Group::groupno},
     {"grouptype", &Group::grouptype},
     {"createname", &Group::createname},
     {"contactcount", &Group::contactcount},
     {"memcount", &Group::memcount},
     ItemKey<Group>(managedLevel)},
};

using Search = tagSearchGroupParam;
// The keyword is sent as "like" from the groupname field. Each reply item fills groupname with the
// matched group's own name.
const MethodDesc<Search> kSearchGroup{
    "searchgroup",
    Base::Main,
    "groups",
    {{"like", &Search::groupname}},
    {{"groupno", &Search::groupno},
     {"groupid", &Search::groupid},
     {"groupname", &Search::groupname},
     {"groupremark", &Search::groupremark}},
};

// --- Contacts and group cards ------------------------------------------------------------------

template <class P> const MethodDesc<P> contactDesc(const char *name)
{
    // Add and delete share this shape: the same three request keys under a different method name,
    // and no reply keys, so only the result code matters.
    return {name,
            Base::Main,
            "",
            {{"groupid", &P::groupid}, {"companyid", &P::companyid}, {"cardid", &P::cardid}},
            {}};
}

const MethodDesc<tagAddGroupContactParam> kAddGroupContact =
    contactDesc<tagAddGroupContactParam>("addgroupcontact");
const MethodDesc<tagDelGroupContactParam> kDelGroupContact =
    contactDesc<tagDelGroupContactParam>("delgroupcontact");

// The reply's "101" and "102" keys become name and company. groupid and companyid are request-only
// here and stay empty in the items.
const MethodDesc<Contact> kEnumGroupContact{
    "enumgroupcontact",
    Base::Main,
    "contacts",
    {{"groupid", &Contact::groupid}, {"companyid", &Contact::companyid}},
    {{"cardid", &Contact::cardid}, {"101", &Contact::name}, {"102", &Contact::company}},
};

using DownCard = tagDownCardGroupParam;
// "flag" is always sent as the constant 1, so the record's flag field never reaches the request.
const MethodDesc<DownCard> kDownCardGroup{
    "downcard",
    Base::Main,
    "",
    {{"cardid", &DownCard::cardid},
     {"type", &DownCard::type},
     {"flag", Constant{1}},
     {"cardclass", &DownCard::cardclass},
     {"addtioninfo", &DownCard::addtioninfo}},
    {{"carddata", &DownCard::carddata}, {"cardtype", &DownCard::cardtype}},
};

using UploadCard = tagUploadcard_groupParam;
// The only reply key is the stored card's id, which UploadCardGrp returns as text.
const MethodDesc<UploadCard> kUploadCardGrp{
    "uploadcard_group",
    Base::Main,
    "",
    {{"carddata", &UploadCard::carddata}, {"groupid", &UploadCard::groupid}},
    {{"cardid", &UploadCard::cardid}},
};

const MethodDesc<tagAssigncard_groupParam> kAssigncards_group{
    "assigncards_group", Base::Main, "", {{"groupid", &tagAssigncard_groupParam::groupid}}, {}};

// --- Members and join requests -----------------------------------------------------------------

const MethodDesc<Member> kEnumGroupMember{
    "enumgroupmember",
    Base::Main,
    "members",
    {{"groupid", &Member::groupid},
     {"pageno", &Member::pageno},
     {"countperpage", &Member::countperpage}},
    {{"id", &Member::id},
     {"101", &Member::name},
     {"102", &Member::company},
     {"type", &Member::type},
     {"adddate", &Member::adddate},
     {"memlevel", &Member::memlevel},
     {"config", &Member::config},
     {"status", &Member::status}},
};

using BaseInfo = tagGetCompanyBaseinfoParam;
const MethodDesc<BaseInfo> kGetCompanyBaseinfo{
    "getcompanybaseinfo",
    Base::Main,
    "",
    {{"companyid", &BaseInfo::companyid}},
    {{"name", &BaseInfo::name},
     {"contacttel", &BaseInfo::contacttel},
     {"contactperson", &BaseInfo::contactperson}},
};

// Writes the "ids" request value by hand because it is an array of objects built from a vector
// pointer. Two entries become two {"generalid","type"} objects in list order.
void writeMembers(const tagAddGroupMemberParam &p, Json::Value &array)
{
    // Resetting to an array first means that a null ids still sends "ids" as an empty array, not a
    // missing or null value.
    array = Json::Value(Json::arrayValue);
    if (!p.ids)
        return;
    for (const tagAddGroupMemberIdsParam &m : *p.ids) {
        Json::Value element(Json::objectValue);
        element["generalid"] = quillet::json::text(m.generalid);
        element["type"] = m.type;
        array.append(element);
    }
}

// "ids" is produced by writeMembers rather than read from a field.
const MethodDesc<tagAddGroupMemberParam> kAddGroupMember{
    "addgroupmember",
    Base::Main,
    "",
    {{"companyid", &tagAddGroupMemberParam::companyid},
     {"groupid", &tagAddGroupMemberParam::groupid},
     {"ids", writeMembers}},
    {},
};

using Move = tagMoveGroupMemberParam;
// The request "ids" comes straight from the QStringList pointer the caller passes to
// MoveGroupMember.
const MethodDesc<Move> kMoveGroupMember{
    "movegroupmember",
    Base::Main,
    "",
    {{"srcgroupid", &Move::srcgroupid}, {"destgroupid", &Move::destgroupid}, {"ids", &Move::ids}},
    {},
};

const MethodDesc<tagOutGroupParam> kOutGroup{
    "outgroup",
    Base::Main,
    "",
    {{"groupid", &tagOutGroupParam::groupid}, {"generalid", &tagOutGroupParam::generalid}},
    {},
};

const MethodDesc<tagExitGroupParam> kExitGroup{
    "exitgroup", Base::Main, "", {{"groupid", &tagExitGroupParam::groupid}}, {}};

using Invite = tagInviteJoinGroupParam;
const MethodDesc<Invite> kInviteJoinGroup{
    "invitejoingroup",
    Base::Main,
    "",
    {{"ids", &Invite::ids}, {"groupid", &Invite::groupid}, {"remark", &Invite::remark}},
    {},
};

using Join = tagJointoGroupParam;
const MethodDesc<Join> kJointoGroup{
    "jointogroup",
    Base::Main,
    "",
    {{"groupid", &Join::groupid}, {"remark", &Join::remark}, {"contactids", &Join::contactids}},
    {},
};

// Items come under "applies". Each item's authid is what AgreeGroup takes to answer that request.
const MethodDesc<Apply> kEnumApplyGroup{
    "enumapplygroup",
    Base::Main,
    "applies",
    {{"pageno", &Apply::pageno}, {"countperpage", &Apply::countperpage}},
    {{"authid", &Apply::authid},
     {"peerid", &Apply::peerid},
     {"peer101", &Apply::peer101},
     {"peer102", &Apply::peer102},
     {"groupname", &Apply::groupname},
     {"groupid", &Apply::groupid},
     {"remark", &Apply::remark},
     {"reqtime", &Apply::reqtime}},
};

const MethodDesc<tagAgreeGroupParam> kAgreeGroup{
    "agreegroup", Base::Main,
    "",           {{"authid", &tagAgreeGroupParam::authid}, {"flag", &tagAgreeGroupParam::flag}},
    {},
};

// The code of the reply entry named after one id of a request; kNoSuchId when there is none.
int codeOfId(const TBaseMethod &method, const QString &id)
{
    // Linear scan of the reply entries. When an id has more than one entry, the first one wins.
    // The comparison is exact, so it is case-sensitive.
    for (const auto &entry : method.Entries)
        if (entry->name == id)
            return entry->code;
    return kNoSuchId;
}

// Runs a method whose reply judges each id by an entry of its own. False when nothing usable
// came back (LastResultCode -404505) or the reply had no "returns" at all (its code stored).
bool runPerId(TBaseMethod &method)
{
    // A failed run overwrites LastResultCode with kNoReplyCode, so callers do not see a code left
    // from an earlier call.
    if (!method.Execute()) {
        LastResultCode = kNoReplyCode;
        return false;
    }
    // A reply without "returns" gives no per-id entries to judge, so the overall code is stored
    // and the call fails.
    if (method.NoReturns) {
        LastResultCode = method.GetCode();
        return false;
    }
    return true;
}

} // namespace

// Each constructor binds the matching namespace-scope descriptor. The descriptors are constants
// shared by every instance.
TCreateGroupMethod::TCreateGroupMethod() : TableMethod(kCreateGroup) {}
TCreateCompanygroupMethod::TCreateCompanygroupMethod() : TableMethod(kCreateCompanygroup) {}
TModifyGroupMethod::TModifyGroupMethod() : TableMethod(kModifyGroup) {}
TGetGroupInfoMethod::TGetGroupInfoMethod() : TableMethod(kGetGroupInfo) {}
TEnumGroupMethod::TEnumGroupMethod() : TableMethod(kEnumGroup) {}
TEnumAdminGroupMethod::TEnumAdminGroupMethod() : TableMethod(kEnumAdminGroup) {}
TSearchGroupMethod::TSearchGroupMethod() : TableMethod(kSearchGroup) {}
TAddGroupContactMethod::TAddGroupContactMethod() : TableMethod(kAddGroupContact) {}
TDelGroupContactMethod::TDelGroupContactMethod() : TableMethod(kDelGroupContact) {}
TEnumGroupContactMethod::TEnumGroupContactMethod() : TableMethod(kEnumGroupContact) {}
TDownCardGroupMethod::TDownCardGroupMethod() : TableMethod(kDownCardGroup) {}
TUploadCardGrpMethod::TUploadCardGrpMethod() : TableMethod(kUploadCardGrp) {}
TAssigncards_groupMethod::TAssigncards_groupMethod() : TableMethod(kAssigncards_group) {}
TEnumGroupMemberMethod::TEnumGroupMemberMethod() : TableMethod(kEnumGroupMember) {}
TGetCompanyBaseinfoMethod::TGetCompanyBaseinfoMethod() : TableMethod(kGetCompanyBaseinfo) {}
TAddGroupMemberMethod::TAddGroupMemberMethod() : TableMethod(kAddGroupMember) {}
TMoveGroupMemberMethod::TMoveGroupMemberMethod() : TableMethod(kMoveGroupMember) {}
TOutGroupMethod::TOutGroupMethod() : TableMethod(kOutGroup) {}
TExitGroupMethod::TExitGroupMethod() : TableMethod(kExitGroup) {}
TInviteJoinGroupMethod::TInviteJoinGroupMethod() : TableMethod(kInviteJoinGroup) {}
TJointoGroupMethod::TJointoGroupMethod() : TableMethod(kJointoGroup) {}
TEnumApplyGroupMethod::TEnumApplyGroupMethod() : TableMethod(kEnumApplyGroup) {}
TAgreeGroupMethod::TAgreeGroupMethod() : TableMethod(kAgreeGroup) {}

std::optional<tagCreateGroupParam> CreateGroup(const QString &groupname, const QString &groupremark,
                                               int memtype, int addmode, int cansearch,
                                               const QString &grouplogo, int grouptype,
                                               int inviteauth, int memvisual, int autoex,
                                               const QString &parentid)
{
    // kind 0 makes parentid decide the request: a non-empty parent sends "parentid", and ""
    // creates a top-level group.
    return callRecord<TCreateGroupMethod>({.groupname = groupname,
                                           .groupremark = groupremark,
                                           .memtype = memtype,
                                           .addmode = addmode,
                                           .cansearch = cansearch,
                                           .grouplogo = grouplogo,
                                           .grouptype = grouptype,
                                           .inviteauth = inviteauth,
                                           .memvisual = memvisual,
                                           .autoex = autoex,
                                           .parentid = parentid,
                                           .kind = 0});
}

std::optional<tagCreateCompanygroupParam>
CreateCompanygroup(const QString &groupname, const QString &groupremark, const QString &grouplogo)
{
    return callRecord<TCreateCompanygroupMethod>(
        {.groupname = groupname, .groupremark = groupremark, .grouplogo = grouplogo});
}

bool ModifyGroup(const QString &groupid, const QString &groupname, const QString &groupremark,
                 const QString &grouplogo, int memtype, int addmode, int cansearch, int memvisual,
                 int inviteauth, int autoex, const QStringList *changedkeys)
{
    // Without a list, every setting given here. Never the group type: it is not given, and
    // sending the record's 0 would reset it.
    static const QStringList kGiven{"groupname", "groupremark", "grouplogo",  "memtype", "addmode",
                                    "cansearch", "memvisual",   "inviteauth", "autoex"};
    // The caller's list is copied, and every "grouptype" is removed without regard to case. For
    // example, {"GroupType","groupname"} becomes {"groupname"}, so the record's 0 type can never
    // be sent.
    QStringList named;
    if (changedkeys) {
        named = *changedkeys;
        named.removeIf([](const QString &key) {
            return key.compare(QLatin1String("grouptype"), Qt::CaseInsensitive) == 0;
        });
    }
    // changedkeys points at either the local copy or the static default list. The local copy lives
    // only for this call.
    return callFlag<TModifyGroupMethod>({.groupid = groupid,
                                         .groupname = groupname,
                                         .groupremark = groupremark,
                                         .grouplogo = grouplogo,
                                         .memtype = memtype,
                                         .addmode = addmode,
                                         .cansearch = cansearch,
                                         .memvisual = memvisual,
                                         .inviteauth = inviteauth,
                                         .autoex = autoex,
                                         .grouptype = 0,
                                         .changedkeys = changedkeys ? &named : &kGiven});
}

std::optional<tagEnumGroupParam> GetGroupInfo(const QString &groupid, int flag)
{
    return callRecord<TGetGroupInfoMethod>({.groupid = groupid, .flag = flag});
}

std::optional<TRecordList<tagEnumGroupParam>> EnumGroup(int pageno, int countperpage)
{
    // EmptyList::None makes an empty list come back as nothing, the same as a failure.
    return callList<TEnumGroupMethod>({.pageno = pageno, .countperpage = countperpage},
                                      EmptyList::None);
}

std::optional<TRecordList<tagEnumGroupParam>> EnumAdminGroup(const QString &parentid, int pageno,
                                                             int countperpage)
{
    return callList<TEnumAdminGroupMethod>(
        {.pageno = pageno, .countperpage = countperpage, .parentid = parentid}, EmptyList::None);
}

std::optional<TRecordList<tagSearchGroupParam>> SearchGroup(const QString &keyword)
{
    return callList<TSearchGroupMethod>({.groupname = keyword}, EmptyList::None);
}

bool AddGroupContact(const QString &groupid, const QString &companyid, const QString &cardid)
{
    return callFlag<TAddGroupContactMethod>(
        {.groupid = groupid, .companyid = companyid, .cardid = cardid});
}

bool DelGroupContact(const QString &groupid, const QString &companyid, const QString &cardid)
{
    return callFlag<TDelGroupContactMethod>(
        {.groupid = groupid, .companyid = companyid, .cardid = cardid});
}

std::optional<TRecordList<tagEnumGroupContactParam>> EnumGroupContact(const QString &groupid,
                                                                      const QString &companyid)
{
    return callList<TEnumGroupContactMethod>({.groupid = groupid, .companyid = companyid},
                                             EmptyList::None);
}

QString DownCardGroup(int &cardtype, const QString &cardid, const QString &addtioninfo)
{
    // Reset first so that any failure leaves cardtype at 0.
    cardtype = 0;
    // type and cardclass are fixed by this function. The flag set here does not matter because the
    // descriptor sends 1 anyway.
    const std::optional<tagDownCardGroupParam> card = callRecord<TDownCardGroupMethod>(
        {.cardid = cardid, .flag = 1, .type = 0, .cardclass = 9, .addtioninfo = addtioninfo});
    if (!card)
        return QString();
    cardtype = card->cardtype;
    return card->carddata;
}

QString UploadCardGrp(const QString &carddata, const QString &groupid)
{
    // Yields only the reply's cardid field.
    return callText<TUploadCardGrpMethod>({.carddata = carddata, .groupid = groupid},
                                          &tagUploadcard_groupParam::cardid);
}

bool Assigncards_group(const QString &groupid)
{
    return callFlag<TAssigncards_groupMethod>({.groupid = groupid});
}

std::optional<TRecordList<tagEnumGroupMemberParam>> EnumGroupMember(const QString &groupid,
                                                                    int pageno, int countperpage)
{
    return callList<TEnumGroupMemberMethod>(
        {.groupid = groupid, .pageno = pageno, .countperpage = countperpage}, EmptyList::None);
}

std::optional<tagGetCompanyBaseinfoParam> GetCompanyBaseinfo(const QString &companyid)
{
    return callRecord<TGetCompanyBaseinfoMethod>({.companyid = companyid});
}

bool AddGroupMember(const QString &companyid, const QString &groupid,
                    const std::vector<tagAddGroupMemberIdsParam> &ids)
{
    // param points at the caller's vector, and method.Param points at param. Both must outlive the
    // run, which is why the method is run here and not through a call helper.
    TAddGroupMemberMethod method;
    tagAddGroupMemberParam param{.companyid = companyid, .groupid = groupid, .ids = &ids};
    method.Param = &param;
    if (!runPerId(method))
        return false;
    // Walks in list order, storing each code. For example, with A answered 0, B answered -2318 and
    // C with no entry, the walk ends at C: LastResultCode is -911 and the result is false. An
    // empty list returns true once the run succeeds.
    for (const tagAddGroupMemberIdsParam &m : ids) {
        const int code = codeOfId(method, m.generalid);
        LastResultCode = code;
        if (code != 0 && code != kAlreadyInGroup)
            return false;
    }
    return true;
}

bool MoveGroupMember(const QString &srcgroupid, const QString &destgroupid, const QStringList *ids)
{
    return callFlag<TMoveGroupMemberMethod>(
        {.srcgroupid = srcgroupid, .destgroupid = destgroupid, .ids = ids});
}

bool OutGroup(const QString &groupid, const QString &generalid)
{
    return callFlag<TOutGroupMethod>({.groupid = groupid, .generalid = generalid});
}

bool ExitGroup(const QString &groupid)
{
    return callFlag<TExitGroupMethod>({.groupid = groupid});
}

bool InviteJoinGroup(const QStringList &ids, const QString &groupid, const QString &remark)
{
    // The ids list is referenced, not copied, so it must stay alive until the run ends.
    TInviteJoinGroupMethod method;
    tagInviteJoinGroupParam param{.ids = &ids, .groupid = groupid, .remark = remark};
    method.Param = &param;
    if (!runPerId(method))
        return false;
    // Cleared here so that a fully accepted list ends with 0.
    LastResultCode = 0;
    bool ok = true;
    // Unlike AddGroupMember, this walk does not stop at a refusal. For example, with A answered
    // 203 and B with no entry, the result is false with LastResultCode -911. A later refusal would
    // overwrite that code.
    for (const QString &id : ids) {
        const int code = codeOfId(method, id);
        if (code != 0 && code != kInvitationSent && code != kAlreadyInGroup &&
            code != kAlreadyContact) {
            ok = false;
            LastResultCode = code;
        }
    }
    return ok;
}

int JointoGroup(const QString &groupid, const QString &remark, const QStringList *contactids)
{
    TJointoGroupMethod method;
    tagJointoGroupParam param{.groupid = groupid, .remark = remark, .contactids = contactids};
    method.Param = &param;
    // runAndStore yields the reply's code, or nothing when no reply came. In that case the
    // function returns kNoReplyCode.
    return runAndStore(method).value_or(kNoReplyCode);
}

std::optional<TRecordList<tagEnumApplyParam>> EnumApplyGroup(int pageno, int countperpage)
{
    return callList<TEnumApplyGroupMethod>({.pageno = pageno, .countperpage = countperpage},
                                           EmptyList::None);
}

bool AgreeGroup(const QString &authid, int flag)
{
    // flag is passed through unchanged: 0 agrees, 1 refuses.
    return callFlag<TAgreeGroupMethod>({.authid = authid, .flag = flag});
}
