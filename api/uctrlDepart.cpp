/*
 * Lists, creates, describes, deletes and orders departments, and grants or withdraws
 * administrators, through server-method tables wrapped by free functions. Adding a department that
 * has a description takes two requests in a row, because the create request carries no
 * description.
 */
#include "api/uctrlDepart.h"

using namespace quillet::api;

namespace
{

using Dept = tagDEPARTMENT;

// The sent departid names the parent. Each sub-department is read from the reply's "childs" list
// with its id, name and sort value.
const MethodDesc<Dept> kDeptList{
    "enumchargedepart_c",
    Base::Main,
    "childs",
    {{"departid", &Dept::departid}},
    {{"departid", &Dept::departid}, {"departname", &Dept::departname}, {"sort", &Dept::sort}},
};

// The parent goes as chargeid, and assistids is always sent as an empty array. desc is not sent,
// so AddDept has to store it with a separate request.
const MethodDesc<Dept> kAddDept{
    "newdepart",
    Base::Main,
    "",
    {{"chargeid", &Dept::chargeid}, {"departname", &Dept::departname}, {"assistids", EmptyArray{}}},
    {{"departid", &Dept::departid}},
};

const MethodDesc<Dept> kUpdateDept{
    "updatedepartdesc", Base::Main, "", {{"departid", &Dept::departid}, {"desc", &Dept::desc}}, {}};

const MethodDesc<Dept> kDeleteDept{
    "deletedepart", Base::Main, "", {{"departid", &Dept::departid}}, {}};

const MethodDesc<Dept> kGetDeptdesc{
    "getdepartdesc", Base::Main, "", {{"departid", &Dept::departid}}, {{"desc", &Dept::desc}}};

// Each "childdepartid=sort" line of the borrowed list becomes an entry of the childs array, in the
// list's order.
const MethodDesc<tagSortChargeDepartParam> kSortChargeDepart{
    "sortchargedepart_c",
    Base::Main,
    "",
    {{"departid", &tagSortChargeDepartParam::departid},
     {"childs", &tagSortChargeDepartParam::lines, "childdepartid", "sort"}},
    {},
};

const MethodDesc<tagAuthToAdminParam> kAuthToAdmin{
    "authtoadmin",
    Base::Main,
    "",
    {{"departid", &tagAuthToAdminParam::departid},
     {"cardid", &tagAuthToAdminParam::cardid},
     {"level", &tagAuthToAdminParam::level}},
    {},
};

// Reuses the administrator record but sends no level, so any level set in it is ignored.
const MethodDesc<tagAuthToAdminParam> kCancelAdmin{
    "canceladmin",
    Base::Main,
    "",
    {{"departid", &tagAuthToAdminParam::departid}, {"cardid", &tagAuthToAdminParam::cardid}},
    {},
};

} // namespace

TDeptListMethod::TDeptListMethod() : TableMethod(kDeptList) {}
TAddDeptMethod::TAddDeptMethod() : TableMethod(kAddDept) {}
TUpdateDeptMethod::TUpdateDeptMethod() : TableMethod(kUpdateDept) {}
TDeleteDeptMethod::TDeleteDeptMethod() : TableMethod(kDeleteDept) {}
TGetDeptdescMethod::TGetDeptdescMethod() : TableMethod(kGetDeptdesc) {}
TSortChargeDepartMethod::TSortChargeDepartMethod() : TableMethod(kSortChargeDepart) {}
TAuthToAdminMethod::TAuthToAdminMethod() : TableMethod(kAuthToAdmin) {}
TCancelAdminMethod::TCancelAdminMethod() : TableMethod(kCancelAdmin) {}

std::optional<TRecordList<tagDEPARTMENT>> DeptList(const QString &departid)
{
    return callList<TDeptListMethod>({.departid = departid}, EmptyList::Empty);
}

QString AddDept(const QString &parentid, const QString &departname, const QString &desc)
{
    QString id = callText<TAddDeptMethod>({.departname = departname, .chargeid = parentid},
                                          &tagDEPARTMENT::departid);
    // The second request runs only when the department was created and there is text to store. Its
    // bool result is discarded.
    if (!id.isEmpty() && !desc.isEmpty())
        UpdateDept(id, desc);
    return id;
}

bool UpdateDept(const QString &departid, const QString &desc)
{
    return callFlag<TUpdateDeptMethod>({.departid = departid, .desc = desc});
}

bool DeleteDept(const QString &departid)
{
    return callFlag<TDeleteDeptMethod>({.departid = departid});
}

QString GetDeptdesc(const QString &departid)
{
    return callText<TGetDeptdescMethod>({.departid = departid}, &tagDEPARTMENT::desc);
}

bool SortChargeDepart(const QString &departid, const QStringList &lines)
{
    // The record borrows lines by address. It stays valid for the call because lines is a
    // reference parameter.
    return callFlag<TSortChargeDepartMethod>({.departid = departid, .lines = &lines});
}

bool AuthToAdmin(const QString &departid, const QString &cardid, int level)
{
    return callFlag<TAuthToAdminMethod>({.departid = departid, .cardid = cardid, .level = level});
}

bool CancelAdmin(const QString &departid, const QString &cardid)
{
    // Only the department and the card are sent; there is no level as in AuthToAdmin.
    return callFlag<TCancelAdminMethod>({.departid = departid, .cardid = cardid});
}
