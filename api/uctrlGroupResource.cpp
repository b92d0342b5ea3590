// Notices and shares of groups and departments, their attachments, their rights entries and
// their read lists.
#include "api/uctrlGroup.h"

#include "core/udm_transfer.h"

#include <QUrl>

using namespace quillet::api;

namespace
{

// Builds the description that the group and department "add" calls share: the owner id under the
// given key, then title, remark, restype and attachcount in the request. The new datumid is read
// from the reply with TextRead::OnlyString, and GroupAddResource and AddDepartResource return it
// through callText.
template <class P>
MethodDesc<P> addResourceDesc(const char *name, const char *owner, QString P::*ownerField)
{
    return {name,
            Base::Main,
            "",
            {{owner, ownerField},
             {"title", &P::title},
             {"remark", &P::remark},
             {"restype", &P::restype},
             {"attachcount", &P::attachcount}},
            {{"datumid", &P::datumid, TextRead::OnlyString}}};
}

// The group and department versions differ only in the method name and in which key and field
// carry the owner id.
const MethodDesc<tagGroupAddResourceParam> kGroupAddResource =
    addResourceDesc<tagGroupAddResourceParam>("addresource", "groupid",
                                              &tagGroupAddResourceParam::groupid);
const MethodDesc<tagAddDepartResourceParam> kAddDepartResource =
    addResourceDesc<tagAddDepartResourceParam>("adddepartresource", "departid",
                                               &tagAddDepartResourceParam::departid);

using Datum = tagGroupEnumResourceParam;

// Used with onlyWhen so that a request carries exactly one owner key, both filled from Datum::id.
// Any nonzero isdepart counts as a department, so isdepart 1 or 2 sends "departid". The second
// argument is ignored.
bool ofDepartment(const Datum &p, const char *)
{
    return p.isdepart != 0;
}

// The complement of ofDepartment. For example, isdepart 0 with id "g7" sends "groupid": "g7" and
// no "departid".
bool ofGroup(const Datum &p, const char *)
{
    return p.isdepart == 0;
}

// Lists a page of notices or shares for one group or department. The paging, filter and manager
// values are sent as given. Each record's datumid, title, sendname and uploaddate are read from
// the reply, and GroupEnumResource calls this through callList.
const MethodDesc<Datum> kGroupEnumResource{
    "enumresource",
    Base::Main,
    "datums",
    {RequestKey<Datum>("departid", &Datum::id).onlyWhen(ofDepartment),
     RequestKey<Datum>("groupid", &Datum::id).onlyWhen(ofGroup),
     {"restype", &Datum::restype},
     {"pageno", &Datum::pageno},
     {"countperpage", &Datum::countperpage},
     {"like", &Datum::like},
     {"manager", &Datum::manager}},
    {{"datumid", &Datum::datumid, TextRead::OnlyString},
     {"title", &Datum::title, TextRead::OnlyString},
     {"sendname", &Datum::sendname, TextRead::OnlyString},
     {"uploaddate", &Datum::uploaddate}},
};

using Info = tagGroupGetResourceInfoParam;

// Reads the reply's "attachfiles" member by hand because it is a nested array. If that member is
// missing or is not an array, info.attachfiles is left untouched.
void readAttachments(Info &info, const Json::Value &item)
{
    const Json::Value &files = quillet::json::member(item, "attachfiles");
    if (!files.isArray())
        return;
    // Engaged before the loop so that an empty array still gives a present but empty list, which
    // callers can tell apart from a reply with no attachment member. Emplacing also drops whatever
    // list was there before.
    info.attachfiles.emplace();
    for (const Json::Value &file : files) {
        // Each array element becomes one record in reply order; a missing resid or filename is
        // left to readText.
        tagGroupFileInfoParam &record = info.attachfiles->emplace_back();
        quillet::json::readText(file, "resid", record.resid);
        quillet::json::readText(file, "filename", record.filename);
    }
}

// Fetches one notice or share by datumid. The readAttachments item reader runs over the whole
// reply item, next to the plain text keys.
const MethodDesc<Info> kGroupGetResourceInfo{
    "getresourceinfo",
    Base::Main,
    "",
    {{"datumid", &Info::datumid}, {"from", &Info::from}},
    {{"remark", &Info::remark, TextRead::OnlyString},
     {"title", &Info::title, TextRead::OnlyString},
     {"sendname", &Info::sendname, TextRead::OnlyString},
     {"uploaddate", &Info::uploaddate},
     ItemKey<Info>(readAttachments)},
};

using FileParam = tagGroupUploadGroupfileParam;
// Announces one attachment file of a datum. The resid and startpos read from the reply have the
// same names as the arguments that UploadGroupFileData and DownloadGroupFileData take.
const MethodDesc<FileParam> kGroupUploadGroupfile{
    "uploadgroupfile",
    Base::Main,
    "",
    {{"datumid", &FileParam::datumid},
     {"filename", &FileParam::filename},
     {"checkstr", &FileParam::checkstr}},
    {{"resid", &FileParam::resid, TextRead::OnlyString}, {"startpos", &FileParam::startpos}},
};

// The whole QStringList is written as the "datumids" value through WholeList. There are no reply
// keys, so only the call's success matters. Deldepartresource reuses this description under
// another method name.
const MethodDesc<QStringList> kDelgroupresource{
    "delgroupresource", Base::Main, "", {{"datumids", WholeList{}}}, {}};

// --- Rights entries ----------------------------------------------------------------------------

using Auth = tagAuthDatumParam;
using Right = tagAuthDatumIdsParam;

// How the elements of a rights request are written.
enum class Element {
    Add,          // "id" and the sub key only when set, "level" always
    Remove,       // "id" and the sub key only when set
    RemoveAlways, // "id" and the sub key always, as "" when empty
};

// Writes the "ids" value of a rights change. SubKey names the sub id key, and Kind decides which
// keys each element gets. For example, with id "u1", an unset subid and level 3, Add writes
// {"id":"u1","level":3}, while RemoveAlways writes {"id":"u1","subdepartid":...} carrying the
// unset subid.
template <const char *SubKey, Element Kind> void writeRights(const Auth &p, Json::Value &array)
{
    // Reset first so that a null ids pointer still sends an empty array rather than leaving the
    // value unwritten.
    array = Json::Value(Json::arrayValue);
    if (!p.ids)
        return;
    for (const Right &r : *p.ids) {
        Json::Value element(Json::objectValue);
        // Kind is a template argument, so each instantiation fixes these branches when it is
        // compiled.
        const bool always = Kind == Element::RemoveAlways;
        if (always || !r.id.isEmpty())
            element["id"] = quillet::json::text(r.id);
        if (always || !r.subid.isEmpty())
            element[SubKey] = quillet::json::text(r.subid);
        if (Kind == Element::Add)
            element["level"] = r.level;
        array.append(element);
    }
}

// Named arrays with linkage are needed because a string literal cannot be a template argument of
// writeRights.
constexpr char kSubdepartid[] = "subdepartid";
constexpr char kSubgroupid[] = "subgroupid";

// Describes a rights change on one datum. The owner id, the datumid and the "ids" array from the
// given writer are sent. There are no reply keys, so the four wrappers below report only success
// through callFlag.
MethodDesc<Auth> rightsChangeDesc(const char *name, const char *owner,
                                  RequestKey<Auth>::Writer writer)
{
    return {name,
            Base::Main,
            "",
            {{owner, &Auth::id}, {"datumid", &Auth::datumid}, {"ids", writer}},
            {}};
}

// Department changes use "subdepartid" and group changes use "subgroupid". Removal from a
// department always writes both keys, while removal from a group omits empty ones.
const MethodDesc<Auth> kAuthcompanydatum =
    rightsChangeDesc("authcompanydatum", "departid", writeRights<kSubdepartid, Element::Add>);
const MethodDesc<Auth> kAuthGroupDatum =
    rightsChangeDesc("authgroupdatum", "groupid", writeRights<kSubgroupid, Element::Add>);
const MethodDesc<Auth> kUnauthcompanydatum = rightsChangeDesc(
    "unauthcompanydatum", "departid", writeRights<kSubdepartid, Element::RemoveAlways>);
const MethodDesc<Auth> kUnauthgroupdatum =
    rightsChangeDesc("unauthgroupdatum", "groupid", writeRights<kSubgroupid, Element::Remove>);

// Lists one page of the rights entries of a datum. Every reply record is read into
// tagAuthDatumIdsParam, with the sub id and sub name under the keys the caller passes.
MethodDesc<Auth, Right> rightsListDesc(const char *name, const char *owner, const char *subKey,
                                       const char *subNameKey)
{
    return {name,
            Base::Main,
            "ids",
            {{"pageno", &Auth::pageno},
             {"countperpage", &Auth::countperpage},
             {owner, &Auth::id},
             {"datumid", &Auth::datumid}},
            {{"id", &Right::id},
             {subKey, &Right::subid},
             {"101", &Right::name},
             {"102", &Right::company},
             {subNameKey, &Right::subname},
             {"level", &Right::level}}};
}

const MethodDesc<Auth, Right> kEnumDepartDatumRight =
    rightsListDesc("enumdepartdatumright", "departid", "subdepartid", "subdepartname");
const MethodDesc<Auth, Right> kEnumgroupdatumright =
    rightsListDesc("enumgroupdatumright", "groupid", "subgroupid", "subgroupname");

using View = tagEnumDatumViewParam;
// Lists one page of the read list of a datum, filtered by flag. The owner key is used twice: in
// the request it carries Auth::id, and in each reply record it fills View::ownerid.
MethodDesc<Auth, View> viewListDesc(const char *name, const char *owner)
{
    return {name,
            Base::Main,
            "members",
            {{"pageno", &Auth::pageno},
             {"countperpage", &Auth::countperpage},
             {owner, &Auth::id},
             {"datumid", &Auth::datumid},
             {"flag", &Auth::flag}},
            {{"id", &View::id},
             {owner, &View::ownerid},
             {"101", &View::name},
             {"102", &View::company},
             {"status", &View::status},
             {"type", &View::type}}};
}

const MethodDesc<Auth, View> kEnumDepartDatumView = viewListDesc("enumdepartdatumview", "departid");
const MethodDesc<Auth, View> kEnumGroupDatumView = viewListDesc("enumgroupdatumview", "groupid");

// The relative path of an attachment transfer.
QByteArray fileDataPath(const char *name, const QString &resid, const QString &startpos)
{
    // Escaped so that a value cannot add or change a key of the query.
    return QByteArray(name) + "?resid=" + QUrl::toPercentEncoding(resid) +
           "&startpos=" + QUrl::toPercentEncoding(startpos) + "&from=2";
}

} // namespace

// Each constructor binds its method class to one of the descriptions above, and the call helpers
// below use those classes.
TGroupAddResourceMethod::TGroupAddResourceMethod() : TableMethod(kGroupAddResource) {}
TAddDepartResourceMethod::TAddDepartResourceMethod() : TableMethod(kAddDepartResource) {}
TGroupEnumResourceMethod::TGroupEnumResourceMethod() : TableMethod(kGroupEnumResource) {}
TGroupGetResourceInfoMethod::TGroupGetResourceInfoMethod() : TableMethod(kGroupGetResourceInfo) {}
TGroupUploadGroupfileMethod::TGroupUploadGroupfileMethod() : TableMethod(kGroupUploadGroupfile) {}
TDelgroupresourceMethod::TDelgroupresourceMethod() : TableMethod(kDelgroupresource) {}
TAuthcompanydatumMethod::TAuthcompanydatumMethod() : TableMethod(kAuthcompanydatum) {}
TAuthGroupDatumMethod::TAuthGroupDatumMethod() : TableMethod(kAuthGroupDatum) {}
TUnauthcompanydatumMethod::TUnauthcompanydatumMethod() : TableMethod(kUnauthcompanydatum) {}
TUnauthgroupdatumMethod::TUnauthgroupdatumMethod() : TableMethod(kUnauthgroupdatum) {}
TEnumDepartDatumRightMethod::TEnumDepartDatumRightMethod() : TableMethod(kEnumDepartDatumRight) {}
TEnumgroupdatumrightMethod::TEnumgroupdatumrightMethod() : TableMethod(kEnumgroupdatumright) {}
TEnumDepartDatumViewMethod::TEnumDepartDatumViewMethod() : TableMethod(kEnumDepartDatumView) {}
TEnumGroupDatumViewMethod::TEnumGroupDatumViewMethod() : TableMethod(kEnumGroupDatumView) {}

QString GroupAddResource(const QString &groupid, const QString &title, const QString &remark,
                         int restype, int attachcount)
{
    return callText<TGroupAddResourceMethod>({.groupid = groupid,
                                              .title = title,
                                              .remark = remark,
                                              .restype = restype,
                                              .attachcount = attachcount},
                                             &tagGroupAddResourceParam::datumid);
}

QString AddDepartResource(const QString &departid, const QString &title, const QString &remark,
                          int restype, int attachcount)
{
    return callText<TAddDepartResourceMethod>({.departid = departid,
                                               .title = title,
                                               .remark = remark,
                                               .restype = restype,
                                               .attachcount = attachcount},
                                              &tagAddDepartResourceParam::datumid);
}

// total is an out parameter that callList fills. isdepart only chooses between the "departid" and
// "groupid" keys for id.
std::optional<TRecordList<tagGroupEnumResourceParam>>
GroupEnumResource(int &total, const QString &id, int restype, int pageno, int countperpage,
                  const QString &like, int isdepart, int manager)
{
    return callList<TGroupEnumResourceMethod>({.id = id,
                                               .restype = restype,
                                               .pageno = pageno,
                                               .countperpage = countperpage,
                                               .like = like,
                                               .manager = manager,
                                               .isdepart = isdepart},
                                              EmptyList::None, &total);
}

std::optional<tagGroupGetResourceInfoParam> GroupGetResourceInfo(const QString &datumid, int from)
{
    // Returns a record with the text fields and, when the reply had an attachment array,
    // attachfiles.
    return callRecord<TGroupGetResourceInfoMethod>({.datumid = datumid, .from = from});
}

std::optional<tagGroupUploadGroupfileParam>
GroupUploadGroupfile(const QString &datumid, const QString &filename, const QString &checkstr)
{
    return callRecord<TGroupUploadGroupfileMethod>(
        {.datumid = datumid, .filename = filename, .checkstr = checkstr});
}

// The list is passed as the parameter itself, since the description writes it whole.
bool Delgroupresource(const QStringList &datumids)
{
    return callFlag<TDelgroupresourceMethod>(datumids);
}

bool Deldepartresource(const QStringList &datumids)
{
    // Reuses the group delete description and changes only the method name. The key and the list
    // format stay the same.
    TDelgroupresourceMethod method;
    method.MethodName = "deldepartresource";
    // The method keeps only the address of its parameter, so the copy is a local that outlives
    // runAndStore. Success means a result of zero.
    QStringList param = datumids;
    method.Param = &param;
    return runAndStore(method) == 0;
}

// Throws HttpError when no transfer object is current. Otherwise it posts the stream as a
// multipart body to the escaped path and returns what PostMultipart returns.
int UploadGroupFileData(const QString &resid, const QString &startpos, QIODevice &stream)
{
    TdmTransfer *transfer = CurrentTransfer();
    if (!transfer)
        throw quillet::platform::HttpError("no transport");
    return transfer->PostMultipart(fileDataPath("upload.qu", resid, startpos), stream, {});
}

// Has the same missing-transport rule as the upload. The reply is also capped at the transfer's
// maxFileBytes limit.
int DownloadGroupFileData(const QString &resid, const QString &startpos, QIODevice &stream)
{
    TdmTransfer *transfer = CurrentTransfer();
    if (!transfer)
        throw quillet::platform::HttpError("no transport");
    // A file that replaces the user's own must come whole: a reply without a marked end could
    // be one cut short.
    return transfer->GetToStream(fileDataPath("download.qu", resid, startpos), stream, {},
                                 transfer->Limits().maxFileBytes,
                                 quillet::platform::HttpClient::ReplyLength::Required);
}

bool Authcompanydatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids)
{
    // ids may be null, in which case writeRights sends an empty "ids" array.
    return callFlag<TAuthcompanydatumMethod>({.id = id, .datumid = datumid, .ids = ids});
}

bool AuthGroupDatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids)
{
    return callFlag<TAuthGroupDatumMethod>({.id = id, .datumid = datumid, .ids = ids});
}

bool Unauthcompanydatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids)
{
    return callFlag<TUnauthcompanydatumMethod>({.id = id, .datumid = datumid, .ids = ids});
}

bool Unauthgroupdatum(const QString &id, const QString &datumid, const TAuthDatumIds *ids)
{
    return callFlag<TUnauthgroupdatumMethod>({.id = id, .datumid = datumid, .ids = ids});
}

std::optional<TRecordList<tagAuthDatumIdsParam>>
EnumDepartDatumRight(const QString &datumid, const QString &id, int pageno, int countperpage)
{
    // datumid comes before id in the arguments, but the designated initializers must follow the
    // field order of the struct, which is why countperpage is written before pageno.
    return callList<TEnumDepartDatumRightMethod>(
        {.id = id, .datumid = datumid, .countperpage = countperpage, .pageno = pageno},
        EmptyList::None);
}

std::optional<TRecordList<tagAuthDatumIdsParam>>
Enumgroupdatumright(const QString &datumid, const QString &id, int pageno, int countperpage)
{
    return callList<TEnumgroupdatumrightMethod>(
        {.id = id, .datumid = datumid, .countperpage = countperpage, .pageno = pageno},
        EmptyList::None);
}

std::optional<TRecordList<tagEnumDatumViewParam>> EnumDepartDatumView(const QString &datumid,
                                                                      const QString &id, int flag,
                                                                      int pageno, int countperpage)
{
    // flag is passed through unchanged as the request's filter. As in the rights lists, the
    // initializers follow the struct's field order, not the argument order.
    return callList<TEnumDepartDatumViewMethod>({.id = id,
                                                 .datumid = datumid,
                                                 .flag = flag,
                                                 .countperpage = countperpage,
                                                 .pageno = pageno},
                                                EmptyList::None);
}

std::optional<TRecordList<tagEnumDatumViewParam>> EnumGroupDatumView(const QString &datumid,
                                                                     const QString &id, int flag,
                                                                     int pageno, int countperpage)
{
    return callList<TEnumGroupDatumViewMethod>({.id = id,
                                                .datumid = datumid,
                                                .flag = flag,
                                                .countperpage = countperpage,
                                                .pageno = pageno},
                                               EmptyList::None);
}
