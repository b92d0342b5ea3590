#pragma once
// Server methods of groups: the groups and their settings, contacts and group cards, members and
// join requests, the notices and shares of groups and departments with their attachments, and
// who receives and who has read them.
#include "api/uctrlDepart.h"
#include "core/uMethodTable.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

class QIODevice;

// --- Groups and their settings ---------------------------------------------------------------

// One contact of an organisation in a group.
struct tagEnumGroupContactParam {
    QString groupid{};   // request; pages copy it into the items they keep
    QString companyid{}; // request; the organisation whose contacts are listed
    QString cardid{};
    QString name{};    // "101"
    QString company{}; // "102"
    // Kept by the holder of the record.
    QString carddata{};
    int cardtype = 0;
};

// One member of a group: a person (type 0), an organisation (1) or a department (10).
struct tagEnumGroupMemberParam {
    QString groupid{}; // request
    int pageno = 0;
    int countperpage = 0;
    QString id{};      // a card id, an organisation id or a department id
    QString name{};    // "101"
    QString company{}; // "102"
    int type = 0;
    qint64 adddate = 0;
    int memlevel = 0;
    int config = 0;
    int status = 0;
    // Kept by the page that lists the member; the server methods leave them alone.
    int loaded = 0;
    // An organisation's contacts or a department's cards.
    std::variant<std::monostate, TRecordList<tagEnumGroupContactParam>, TRecordList<tagCARDINFO>>
        sublist{};
    std::optional<TRecordList<tagDEPARTMENT>> departs{}; // a department's child departments
    int expanded = 0;
    QString carddata{};
    int cardtype = 0;
    QString companyinfo{};
};

// One group, as the group lists and the exhibition's linked groups give it.
struct tagEnumGroupParam {
    int pageno = 0; // request
    int countperpage = 0;
    QString parentid{}; // request of the managed groups: the parent group, "" for the top level
    QString groupid{};
    QString groupname{};
    QString groupremark{};
    QString groupno{};
    QString createname{};
    int grouptype = 0;
    int memlevel = 0; // the signed-in account's level in the group
    int memtype = 0;
    int addmode = 0;
    int cansearch = 0;
    int memvisual = 0;
    int inviteauth = 0;
    QString grouplogo{};
    int contactcount = 0;
    int status = 0;
    int contact = 0;
    int autoex = 0;
    int config = 0;
    int ismember = 0;
    int memcount = 0;
    QString cardalias{};
    QString mycardid{};
    // Kept by the holder of the record.
    int loaded = 0;
    std::optional<TRecordList<tagEnumGroupMemberParam>> members{};
};

struct tagCreateGroupParam {
    QString groupname{};
    QString groupremark{};
    int memtype = 0;
    int addmode = 0;
    int cansearch = 0;
    QString grouplogo{};
    int grouptype = 0;
    int inviteauth = 0;
    int memvisual = 0;
    int autoex = 0;
    QString cardid{};
    QString parentid{}; // "" for a top-level group
    int kind = 0;       // 1: the request names the card instead of the parent
    QString groupid{};  // reply
    QString groupno{};  // reply
};

struct tagCreateCompanygroupParam {
    QString groupname{};
    QString groupremark{};
    QString grouplogo{};
    QString groupid{}; // reply
    QString groupno{}; // reply
};

struct tagModifyGroupParam {
    QString groupid{};
    QString groupname{};
    QString groupremark{};
    QString grouplogo{};
    int memtype = 0;
    int addmode = 0;
    int cansearch = 0;
    int memvisual = 0;
    int inviteauth = 0;
    int autoex = 0;
    int grouptype = 0;
    const QStringList *changedkeys = nullptr; // the keys to send; null: every key. Not owned.
};

struct tagGetGroupInfoParam {
    QString groupid{};
    int flag = 0;
};

struct tagSearchGroupParam {
    QString groupid{};
    QString groupno{};
    QString groupremark{};
    QString groupname{}; // request: the keyword
};

class TCreateGroupMethod : public quillet::api::TableMethod<tagCreateGroupParam>
{
  public:
    TCreateGroupMethod();
};
class TCreateCompanygroupMethod : public quillet::api::TableMethod<tagCreateCompanygroupParam>
{
  public:
    TCreateCompanygroupMethod();
};
class TModifyGroupMethod : public quillet::api::TableMethod<tagModifyGroupParam>
{
  public:
    TModifyGroupMethod();
};
class TGetGroupInfoMethod
    : public quillet::api::TableMethod<tagGetGroupInfoParam, tagEnumGroupParam>
{
  public:
    TGetGroupInfoMethod();
};
class TEnumGroupMethod : public quillet::api::TableMethod<tagEnumGroupParam>
{
  public:
    TEnumGroupMethod();
};
class TEnumAdminGroupMethod : public quillet::api::TableMethod<tagEnumGroupParam>
{
  public:
    TEnumAdminGroupMethod();
};
class TSearchGroupMethod : public quillet::api::TableMethod<tagSearchGroupParam>
{
  public:
    TSearchGroupMethod();
};

// The new group (its id and number), or nothing. Without a parent id the group is a top-level one.
std::optional<tagCreateGroupParam> CreateGroup(const QString &groupname, const QString &groupremark,
                                               int memtype, int addmode, int cansearch,
                                               const QString &grouplogo, int grouptype,
                                               int inviteauth, int memvisual, int autoex,
                                               const QString &parentid);
std::optional<tagCreateCompanygroupParam>
CreateCompanygroup(const QString &groupname, const QString &groupremark, const QString &grouplogo);
// Sends "groupid" and the settings named in changedkeys. Without a list every setting this
// function is given is sent. The group type, which it is not given, is never sent.
bool ModifyGroup(const QString &groupid, const QString &groupname, const QString &groupremark,
                 const QString &grouplogo, int memtype, int addmode, int cansearch, int memvisual,
                 int inviteauth, int autoex, const QStringList *changedkeys);
std::optional<tagEnumGroupParam> GetGroupInfo(const QString &groupid, int flag);
// The groups the account has joined; nothing for a failure and for no group alike.
std::optional<TRecordList<tagEnumGroupParam>> EnumGroup(int pageno, int countperpage);
// The groups the account manages under a parent ("" for the top level), each with level 10.
std::optional<TRecordList<tagEnumGroupParam>> EnumAdminGroup(const QString &parentid, int pageno,
                                                             int countperpage);
std::optional<TRecordList<tagSearchGroupParam>> SearchGroup(const QString &keyword);

// --- Contacts and group cards ----------------------------------------------------------------

struct tagAddGroupContactParam {
    QString groupid{};
    QString companyid{};
    QString cardid{};
};

struct tagDelGroupContactParam {
    QString groupid{};
    QString companyid{};
    QString cardid{};
};

struct tagDownCardGroupParam {
    QString carddata{}; // reply
    int cardtype = 0;   // reply
    QString cardid{};
    int flag = 0; // the request carries 1 whatever this holds
    int type = 0;
    int cardclass = 0;
    QString addtioninfo{}; // the group or department under which the card was listed
};

struct tagUploadcard_groupParam {
    QString carddata{};
    QString groupid{};
    QString cardid{}; // reply
};

struct tagAssigncard_groupParam {
    QString groupid{};
};

class TAddGroupContactMethod : public quillet::api::TableMethod<tagAddGroupContactParam>
{
  public:
    TAddGroupContactMethod();
};
class TDelGroupContactMethod : public quillet::api::TableMethod<tagDelGroupContactParam>
{
  public:
    TDelGroupContactMethod();
};
class TEnumGroupContactMethod : public quillet::api::TableMethod<tagEnumGroupContactParam>
{
  public:
    TEnumGroupContactMethod();
};
class TDownCardGroupMethod : public quillet::api::TableMethod<tagDownCardGroupParam>
{
  public:
    TDownCardGroupMethod();
};
class TUploadCardGrpMethod : public quillet::api::TableMethod<tagUploadcard_groupParam>
{
  public:
    TUploadCardGrpMethod();
};
class TAssigncards_groupMethod : public quillet::api::TableMethod<tagAssigncard_groupParam>
{
  public:
    TAssigncards_groupMethod();
};

bool AddGroupContact(const QString &groupid, const QString &companyid, const QString &cardid);
bool DelGroupContact(const QString &groupid, const QString &companyid, const QString &cardid);
std::optional<TRecordList<tagEnumGroupContactParam>> EnumGroupContact(const QString &groupid,
                                                                      const QString &companyid);
// The card's text, or "". cardtype is the card's type, 0 unless a card came back.
QString DownCardGroup(int &cardtype, const QString &cardid, const QString &addtioninfo);
// The stored card's id, or "".
QString UploadCardGrp(const QString &carddata, const QString &groupid);
// True only when the server accepted the distribution (code 0).
bool Assigncards_group(const QString &groupid);

// --- Members and join requests ---------------------------------------------------------------

struct tagGetCompanyBaseinfoParam {
    QString companyid{}; // request
    QString name{};
    QString contacttel{};
    QString contactperson{};
};

struct tagAddGroupMemberIdsParam {
    QString generalid{}; // a card id for a person
    int type = 0;        // as tagEnumGroupMemberParam::type
};

struct tagAddGroupMemberParam {
    QString companyid{};
    QString groupid{};
    const std::vector<tagAddGroupMemberIdsParam> *ids = nullptr; // not owned
};

struct tagMoveGroupMemberParam {
    QString srcgroupid{};
    QString destgroupid{};
    const QStringList *ids = nullptr; // not owned
};

struct tagOutGroupParam {
    QString groupid{};
    QString generalid{};
};

struct tagExitGroupParam {
    QString groupid{};
};

struct tagInviteJoinGroupParam {
    const QStringList *ids = nullptr; // not owned
    QString groupid{};
    QString remark{};
};

struct tagJointoGroupParam {
    QString groupid{};
    QString remark{};
    const QStringList *contactids = nullptr; // not owned
};

// One pending join request.
struct tagEnumApplyParam {
    int pageno = 0; // request
    int countperpage = 0;
    QString authid{}; // answered by "agreegroup"
    QString peerid{};
    QString peer101{}; // the applicant's name
    QString peer102{}; // the applicant's organisation
    QString groupname{};
    QString groupid{};
    QString remark{};
    qint64 reqtime = 0;
};

struct tagAgreeGroupParam {
    QString authid{};
    int flag = 0; // 0 agree, 1 refuse
};

class TEnumGroupMemberMethod : public quillet::api::TableMethod<tagEnumGroupMemberParam>
{
  public:
    TEnumGroupMemberMethod();
};
class TGetCompanyBaseinfoMethod : public quillet::api::TableMethod<tagGetCompanyBaseinfoParam>
{
  public:
    TGetCompanyBaseinfoMethod();
};
class TAddGroupMemberMethod : public quillet::api::TableMethod<tagAddGroupMemberParam>
{
  public:
    TAddGroupMemberMethod();
};
class TMoveGroupMemberMethod : public quillet::api::TableMethod<tagMoveGroupMemberParam>
{
  public:
    TMoveGroupMemberMethod();
};
class TOutGroupMethod : public quillet::api::TableMethod<tagOutGroupParam>
{
  public:
    TOutGroupMethod();
};
class TExitGroupMethod : public quillet::api::TableMethod<tagExitGroupParam>
{
  public:
    TExitGroupMethod();
};
class TInviteJoinGroupMethod : public quillet::api::TableMethod<tagInviteJoinGroupParam>
{
  public:
    TInviteJoinGroupMethod();
};
class TJointoGroupMethod : public quillet::api::TableMethod<tagJointoGroupParam>
{
  public:
    TJointoGroupMethod();
};
class TEnumApplyGroupMethod : public quillet::api::TableMethod<tagEnumApplyParam>
{
  public:
    TEnumApplyGroupMethod();
};
class TAgreeGroupMethod : public quillet::api::TableMethod<tagAgreeGroupParam>
{
  public:
    TAgreeGroupMethod();
};

std::optional<TRecordList<tagEnumGroupMemberParam>> EnumGroupMember(const QString &groupid,
                                                                    int pageno, int countperpage);
std::optional<tagGetCompanyBaseinfoParam> GetCompanyBaseinfo(const QString &companyid);
// Judged by each member's own result entry, in list order: a member already in the group
// counts as added; the first other refusal (or a member without an entry, -911) ends the walk
// and stays in LastResultCode.
bool AddGroupMember(const QString &companyid, const QString &groupid,
                    const std::vector<tagAddGroupMemberIdsParam> &ids);
bool MoveGroupMember(const QString &srcgroupid, const QString &destgroupid, const QStringList *ids);
bool OutGroup(const QString &groupid, const QString &generalid);
bool ExitGroup(const QString &groupid);
// Judged by each id's own result entry: every id is looked at; LastResultCode ends with the
// last refusal, or 0.
bool InviteJoinGroup(const QStringList &ids, const QString &groupid, const QString &remark);
// The result code itself (also in LastResultCode): 0 joined, 202 waiting for approval.
int JointoGroup(const QString &groupid, const QString &remark, const QStringList *contactids);
std::optional<TRecordList<tagEnumApplyParam>> EnumApplyGroup(int pageno, int countperpage);
bool AgreeGroup(const QString &authid, int flag);

// --- Notices and shares ----------------------------------------------------------------------

// Kinds of resource.
constexpr int kResourceNotice = 1;
constexpr int kResourceShare = 11;

struct tagGroupAddResourceParam {
    QString groupid{};
    QString title{};
    QString remark{};
    int restype = 0;
    int attachcount = 0;
    QString datumid{}; // reply
};

struct tagAddDepartResourceParam {
    QString departid{};
    QString title{};
    QString remark{};
    int restype = 0;
    int attachcount = 0;
    QString datumid{}; // reply
};

// One notice or share of a group or department.
struct tagGroupEnumResourceParam {
    QString id{}; // request: the group or department
    int restype = 0;
    int pageno = 0;
    int countperpage = 0;
    QString like{}; // title filter
    int manager = 0;
    QString datumid{};
    QString title{};
    qint64 uploaddate = 0;
    QString sendname{};
    int isdepart = 0; // request: id names a department
};

struct tagGroupFileInfoParam {
    QString resid{};
    QString filename{}; // without folder
};

struct tagGroupGetResourceInfoParam {
    QString datumid{};
    QString title{};
    QString remark{};
    qint64 uploaddate = 0;
    QString sendname{};
    std::optional<TRecordList<tagGroupFileInfoParam>>
        attachfiles{}; // absent when the reply has none
    int from = 0;      // request: 2 a group's resource, 3 a department's
};

struct tagGroupUploadGroupfileParam {
    QString datumid{};
    QString filename{};
    QString checkstr{};  // MD5 of the whole file, upper-case hexadecimal
    QString resid{};     // reply
    qint64 startpos = 0; // reply
};

class TGroupAddResourceMethod : public quillet::api::TableMethod<tagGroupAddResourceParam>
{
  public:
    TGroupAddResourceMethod();
};
class TAddDepartResourceMethod : public quillet::api::TableMethod<tagAddDepartResourceParam>
{
  public:
    TAddDepartResourceMethod();
};
class TGroupEnumResourceMethod : public quillet::api::TableMethod<tagGroupEnumResourceParam>
{
  public:
    TGroupEnumResourceMethod();
};
class TGroupGetResourceInfoMethod : public quillet::api::TableMethod<tagGroupGetResourceInfoParam>
{
  public:
    TGroupGetResourceInfoMethod();
};
class TGroupUploadGroupfileMethod : public quillet::api::TableMethod<tagGroupUploadGroupfileParam>
{
  public:
    TGroupUploadGroupfileMethod();
};
// Serves "deldepartresource" too, with its method name replaced after construction.
class TDelgroupresourceMethod : public quillet::api::TableMethod<QStringList>
{
  public:
    TDelgroupresourceMethod();
};

// The new resource's id, or "".
QString GroupAddResource(const QString &groupid, const QString &title, const QString &remark,
                         int restype, int attachcount);
QString AddDepartResource(const QString &departid, const QString &title, const QString &remark,
                          int restype, int attachcount);
// A page of resources, or nothing. total receives the number of matches when the code is 0.
std::optional<TRecordList<tagGroupEnumResourceParam>>
GroupEnumResource(int &total, const QString &id, int restype, int pageno, int countperpage,
                  const QString &like, int isdepart, int manager);
std::optional<tagGroupGetResourceInfoParam> GroupGetResourceInfo(const QString &datumid, int from);
// Registers one attachment; the record carries the id its bytes are sent under.
std::optional<tagGroupUploadGroupfileParam>
GroupUploadGroupfile(const QString &datumid, const QString &filename, const QString &checkstr);
bool Delgroupresource(const QStringList &datumids);
bool Deldepartresource(const QStringList &datumids);

// The bytes of an attachment. Both return the HTTP status and leave LastResultCode alone; a
// failed connection or an error status reaches the caller as quillet::platform::HttpError.
// The transport's progress hook follows the transfer. A download over the transport's file
// limit (maxFileBytes), of another length than announced, or whose reply does not mark its own
// end (ReplyLength::Required), throws HttpReplyRefused.
int UploadGroupFileData(const QString &resid, const QString &startpos, QIODevice &stream);
int DownloadGroupFileData(const QString &resid, const QString &startpos, QIODevice &stream);

// --- Who receives a resource and who has read it ----------------------------------------------

// One rights entry: a card or member, or (id empty) a department or sub-group as a whole.
struct tagAuthDatumIdsParam {
    QString id{};
    QString subid{};   // "subdepartid" / "subgroupid"
    int level = 0;     // 0 a card or member, 999 a department or sub-group
    QString name{};    // "101"
    QString company{}; // "102"
    QString subname{}; // "subdepartname" / "subgroupname"
};

struct tagAuthDatumParam {
    QString id{}; // the department or the group
    QString datumid{};
    const std::vector<tagAuthDatumIdsParam> *ids = nullptr; // not owned
    int flag = 0;
    int countperpage = 0; // 0 and 0: the whole list
    int pageno = 0;
};

// One reader of a resource.
struct tagEnumDatumViewParam {
    QString id{};
    QString ownerid{}; // "departid" / "groupid"
    QString name{};    // "101"
    QString company{}; // "102"
    int status = 0;    // 0 not read yet
    int type = 0;
};

class TAuthcompanydatumMethod : public quillet::api::TableMethod<tagAuthDatumParam>
{
  public:
    TAuthcompanydatumMethod();
};
class TAuthGroupDatumMethod : public quillet::api::TableMethod<tagAuthDatumParam>
{
  public:
    TAuthGroupDatumMethod();
};
class TUnauthcompanydatumMethod : public quillet::api::TableMethod<tagAuthDatumParam>
{
  public:
    TUnauthcompanydatumMethod();
};
class TUnauthgroupdatumMethod : public quillet::api::TableMethod<tagAuthDatumParam>
{
  public:
    TUnauthgroupdatumMethod();
};
class TEnumDepartDatumRightMethod
    : public quillet::api::TableMethod<tagAuthDatumParam, tagAuthDatumIdsParam>
{
  public:
    TEnumDepartDatumRightMethod();
};
class TEnumgroupdatumrightMethod
    : public quillet::api::TableMethod<tagAuthDatumParam, tagAuthDatumIdsParam>
{
  public:
    TEnumgroupdatumrightMethod();
};
class TEnumDepartDatumViewMethod
    : public quillet::api::TableMethod<tagAuthDatumParam, tagEnumDatumViewParam>
{
  public:
    TEnumDepartDatumViewMethod();
};
class TEnumGroupDatumViewMethod
    : public quillet::api::TableMethod<tagAuthDatumParam, tagEnumDatumViewParam>
{
  public:
    TEnumGroupDatumViewMethod();
};

using TAuthDatumIds = std::vector<tagAuthDatumIdsParam>;
bool Authcompanydatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids);
bool AuthGroupDatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids);
bool Unauthcompanydatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids);
bool Unauthgroupdatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids);
// Note the order: the resource first, then the department or group.
std::optional<TRecordList<tagAuthDatumIdsParam>>
EnumDepartDatumRight(const QString &datumid, const QString &id, int pageno, int countperpage);
std::optional<TRecordList<tagAuthDatumIdsParam>>
Enumgroupdatumright(const QString &datumid, const QString &id, int pageno, int countperpage);
std::optional<TRecordList<tagEnumDatumViewParam>> EnumDepartDatumView(const QString &datumid,
                                                                      const QString &id, int flag,
                                                                      int pageno, int countperpage);
std::optional<TRecordList<tagEnumDatumViewParam>> EnumGroupDatumView(const QString &datumid,
                                                                     const QString &id, int flag,
                                                                     int pageno, int countperpage);
