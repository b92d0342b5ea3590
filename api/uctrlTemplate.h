#pragma once
// Server methods of the organisation's card templates: list, download, add and delete.
#include "core/uMethodTable.h"

#include <QString>
#include <optional>

// One template.
struct tagMould {
    QString tempid{};
    QString name{};
    int temptype = 0;
    QString tempdata{}; // the template's card XML
    int pageno = 0;     // the page asked for by the list
};

class TMouldService : public quillet::api::TableMethod<tagMould>
{
  public:
    TMouldService();
};
class TTempateMethod : public quillet::api::TableMethod<tagMould>
{
  public:
    TTempateMethod();
};
class TTempateAddMethod : public quillet::api::TableMethod<tagMould>
{
  public:
    TTempateAddMethod();
};
class TTempateDelMethod : public quillet::api::TableMethod<tagMould>
{
  public:
    TTempateDelMethod();
};

// The organisation's templates (without their data). None only when nothing usable came back;
// a refusal and an organisation without templates both give an empty list.
std::optional<TRecordList<tagMould>> MouldService();
// The template's card XML, or "".
QString Tempate(const QString &tempid);
// The new template's id, or "".
QString TempateAdd(const QString &tempdata, const QString &name);
bool TempateDel(const QString &tempid);
