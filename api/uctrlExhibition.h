#pragma once
// Server methods of the exhibition service: the organisation's exhibitions, the exhibition
// search and the groups linked to an exhibition.
#include "api/uctrlGroup.h"
#include "core/uMethodTable.h"

#include <QString>
#include <optional>

// One exhibition.
struct tagExhibitinfoParam {
    QString exhibitid{};
    QString name{};
    qint64 startdate = 0; // ms since 1970
    qint64 enddate = 0;
    QString shenfen{}; // the organiser's province
    QString city{};
    QString address{};
    QString gallery{};
    QString zhgk{}; // overview
    QString organizer{};
    QString coorganizer{};
    QString fsclass{}; // category
    QString url{};
    QString logo{}; // the logo picture's file bytes in Base64
    int pageno = 1; // search only
    int pagesize = 20;
    int loaded = 0; // kept by the page: 1 once the full record was fetched
};

struct tagDeleteExhbParam {
    QString exhibitid{};
};

struct tagExhbGroupParam {
    QString exhibitid{};
    QString groupid{};
};

// Kinds of group linked to an exhibition.
constexpr int kExhbGroupCommittee = 11;
constexpr int kExhbGroupExhibitors = 12;
constexpr int kExhbGroupForum = 13;
constexpr int kExhbGroupMeeting = 14;
constexpr int kExhbGroupAudience = 19;

struct tagAddzhanhuiGroupParam {
    QString exhibitid{};
    QString groupid{};
    int grouptype = 0;
};

class TListExhibitinfoMethod : public quillet::api::TableMethod<tagExhibitinfoParam>
{
  public:
    TListExhibitinfoMethod();
};
class TGetExhibitinfoMethod : public quillet::api::TableMethod<tagExhibitinfoParam>
{
  public:
    TGetExhibitinfoMethod();
};
class TAddExhibitMethod : public quillet::api::TableMethod<tagExhibitinfoParam>
{
  public:
    TAddExhibitMethod();
};
class TUpdateExhibitMethod : public quillet::api::TableMethod<tagExhibitinfoParam>
{
  public:
    TUpdateExhibitMethod();
};
class TExhbDeleteExhbMethod : public quillet::api::TableMethod<tagDeleteExhbParam>
{
  public:
    TExhbDeleteExhbMethod();
};
class TSearchExhibitinfoMethod : public quillet::api::TableMethod<tagExhibitinfoParam>
{
  public:
    TSearchExhibitinfoMethod();
};
class TAddzhanhuiGroupMethod : public quillet::api::TableMethod<tagAddzhanhuiGroupParam>
{
  public:
    TAddzhanhuiGroupMethod();
};
class TExhbDeleteGroupMethod : public quillet::api::TableMethod<tagExhbGroupParam>
{
  public:
    TExhbDeleteGroupMethod();
};
class TGetExhbListGroupMethod
    : public quillet::api::TableMethod<tagExhibitinfoParam, tagEnumGroupParam>
{
  public:
    TGetExhbListGroupMethod();
};

// The organisation's exhibitions; nothing for a failure and for none alike.
std::optional<TRecordList<tagExhibitinfoParam>> ListExhibitinfo();
std::optional<tagExhibitinfoParam> GetExhibitinfo(const QString &exhibitid);
bool AddExhibit(const QString &name, qint64 startdate, qint64 enddate, const QString &shenfen,
                const QString &city, const QString &address, const QString &gallery,
                const QString &zhgk, const QString &organizer, const QString &coorganizer,
                const QString &fsclass, const QString &url, const QString &logo);
// Sends every field: pass the complete record, logo included.
bool UpdateExhibit(const QString &exhibitid, const QString &name, qint64 startdate, qint64 enddate,
                   const QString &shenfen, const QString &city, const QString &address,
                   const QString &gallery, const QString &zhgk, const QString &organizer,
                   const QString &coorganizer, const QString &fsclass, const QString &url,
                   const QString &logo);
bool ExhbDeleteExhb(const QString &exhibitid);
// A page of matches (ids and names), or nothing. total receives the number of matches over all
// pages, and only when a page came back.
std::optional<TRecordList<tagExhibitinfoParam>>
SearchExhibitinfo(int &total, qint64 startdate, qint64 enddate, const QString &name,
                  const QString &shenfen, const QString &city, int pageno, int pagesize);
bool AddzhanhuiGroup(const QString &exhibitid, const QString &groupid, int grouptype);
// Removes the link only; the group stays.
bool ExhbDeleteGroup(const QString &exhibitid, const QString &groupid);
// Every group linked to the exhibition.
std::optional<TRecordList<tagEnumGroupParam>> GetExhbListGroup(const QString &exhibitid);
