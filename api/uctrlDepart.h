#pragma once
// Server methods of the department tree: listing sub-departments, adding a department, its
// description, deleting, ordering sub-departments and department administrators.
#include "core/uCardInfo.h"
#include "core/uMethodTable.h"

#include <QString>
#include <QStringList>
#include <optional>

// One department, as listed by the server and kept as tree-node or list-row data.
struct tagDEPARTMENT {
    QString departid{};   // the root node holds the organisation's id
    QString departname{}; // for the root, the organisation's name
    QString chargeid{};   // the parent department's id
    QString desc{};
    int sort = 0; // sort value among its siblings
    // Kept by the holder of the record; the server methods leave them alone.
    bool loaded = false; // the node's or row's children have been fetched
    int expanded = 0;    // 1 while the row is expanded in the group page's member list
    std::optional<TRecordList<tagCARDINFO>> cards{};    // the department's cards, fetched once
    std::optional<TRecordList<tagDEPARTMENT>> childs{}; // its sub-departments, fetched once
};

struct tagSortChargeDepartParam {
    QString departid{};
    const QStringList *lines = nullptr; // "childdepartid=sort", not owned
};

struct tagAuthToAdminParam {
    QString departid{};
    QString cardid{}; // the card whose holder becomes administrator
    int level = 0;
};

class TDeptListMethod : public quillet::api::TableMethod<tagDEPARTMENT>
{
  public:
    TDeptListMethod();
};
class TAddDeptMethod : public quillet::api::TableMethod<tagDEPARTMENT>
{
  public:
    TAddDeptMethod();
};
class TUpdateDeptMethod : public quillet::api::TableMethod<tagDEPARTMENT>
{
  public:
    TUpdateDeptMethod();
};
class TDeleteDeptMethod : public quillet::api::TableMethod<tagDEPARTMENT>
{
  public:
    TDeleteDeptMethod();
};
class TGetDeptdescMethod : public quillet::api::TableMethod<tagDEPARTMENT>
{
  public:
    TGetDeptdescMethod();
};
class TSortChargeDepartMethod : public quillet::api::TableMethod<tagSortChargeDepartParam>
{
  public:
    TSortChargeDepartMethod();
};
class TAuthToAdminMethod : public quillet::api::TableMethod<tagAuthToAdminParam>
{
  public:
    TAuthToAdminMethod();
};
class TCancelAdminMethod : public quillet::api::TableMethod<tagAuthToAdminParam>
{
  public:
    TCancelAdminMethod();
};

// The sub-departments of a department. None only when nothing usable came back; a refusal and
// a department without children both give an empty list.
std::optional<TRecordList<tagDEPARTMENT>> DeptList(const QString &departid);
// The new department's id, or "". A non-empty description is stored by a second call, whose
// code then stands in LastResultCode; the id is returned either way.
QString AddDept(const QString &parentid, const QString &departname, const QString &desc);
bool UpdateDept(const QString &departid, const QString &desc);
bool DeleteDept(const QString &departid);
// "" for an empty description and for a failure alike; LastResultCode tells them apart.
QString GetDeptdesc(const QString &departid);
// lines: "childdepartid=sort", in order; stays the caller's.
bool SortChargeDepart(const QString &departid, const QStringList &lines);
bool AuthToAdmin(const QString &departid, const QString &cardid, int level);
bool CancelAdmin(const QString &departid, const QString &cardid);
