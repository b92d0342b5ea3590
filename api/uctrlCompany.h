#pragma once
// Server methods of the organisation's profile: its registered data and its introduction.
#include "core/uMethodTable.h"

#include <QString>
#include <optional>

// The organisation's registered data.
struct tagCOMPANY {
    QString companyid{};
    QString companyname{};
    qint64 regdate = 0; // founding date, ms since 1970
    QString regmoney{}; // registered capital
    QString reglocation{};
    QString legalname{}; // legal representative
    QString corpchar{};  // nature of the organisation
    QString range{};     // business scope
    QString quali{};
    QString levelgov{};
    QString trade{}; // industry
};

// One entry of extra information; class 0 is the organisation's introduction.
struct tagCOMPANYExpParam {
    int infoclass = 0;
    QString infoname{};
    QString content{};
    int contenttype = 0;
    QString extid{}; // the entry's id on the server
    qint64 date = 0;
    QString companyid{}; // the organisation whose entries are listed
};

class TGetCompMethod : public quillet::api::TableMethod<tagCOMPANY>
{
  public:
    TGetCompMethod();
};
class TAddCompMethod : public quillet::api::TableMethod<tagCOMPANY>
{
  public:
    TAddCompMethod();
};
class TAddCompExpMethod : public quillet::api::TableMethod<tagCOMPANYExpParam>
{
  public:
    TAddCompExpMethod();
};
class TEnumExtInfoMethod : public quillet::api::TableMethod<tagCOMPANYExpParam>
{
  public:
    TEnumExtInfoMethod();
};

// The registered data, or none (a failure and an organisation without a profile alike).
std::optional<tagCOMPANY> GetComp(const QString &companyid);
bool AddComp(qint64 regdate, const QString &regmoney, const QString &reglocation,
             const QString &legalname, const QString &corpchar, const QString &range,
             const QString &quali, const QString &levelgov, const QString &trade);
// Adds an introduction entry (every call adds one); the new entry's id, or "".
QString AddCompExp(const QString &content);
// The text of the first introduction entry (class 0), or "".
QString EnumExtInfo(const QString &companyid);
