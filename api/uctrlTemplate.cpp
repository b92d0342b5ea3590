/*
 * Describes four server methods over the tagMould record as constant tables and binds each table
 * to its method class through that class's constructor. Each free function fills a tagMould with
 * the fields its table sends. It then calls through callList, callText or callFlag and returns the
 * list, the one field it names, or a flag.
 */
#include "api/uctrlTemplate.h"

using namespace quillet::api;

namespace
{

// The first field list holds the fields sent. The second holds the fields read back, and callText
// returns one of those.
const MethodDesc<tagMould> kMouldService{
    "browmytemp",
    Base::Main,
    "temp",
    {{"temptype", &tagMould::temptype}, {"name", &tagMould::name}, {"pageno", &tagMould::pageno}},
    {{"tempid", &tagMould::tempid}, {"name", &tagMould::name}, {"temptype", &tagMould::temptype}},
};

const MethodDesc<tagMould> kTempate{
    "downloadtemp",
    Base::Main,
    "",
    {{"tempid", &tagMould::tempid}},
    {{"tempdata", &tagMould::tempdata, TextRead::UnlessZero}},
};

// A template is added with type 0, although the list asks for type 2.
const MethodDesc<tagMould> kTempateAdd{
    "addtemp",
    Base::Main,
    "",
    {{"tempdata", &tagMould::tempdata},
     {"name", &tagMould::name},
     {"temptype", Constant{0}},
     {"tempclass", Constant{0}}},
    {{"tempid", &tagMould::tempid, TextRead::UnlessZero}},
};

const MethodDesc<tagMould> kTempateDel{
    "deletetemp", Base::Main, "", {{"tempid", &tagMould::tempid}}, {}};

} // namespace

TMouldService::TMouldService() : TableMethod(kMouldService) {}
TTempateMethod::TTempateMethod() : TableMethod(kTempate) {}
TTempateAddMethod::TTempateAddMethod() : TableMethod(kTempateAdd) {}
TTempateDelMethod::TTempateDelMethod() : TableMethod(kTempateDel) {}

std::optional<TRecordList<tagMould>> MouldService()
{
    // The list is always asked for with type 2 and page 0, whatever the caller wants.
    return callList<TMouldService>({.temptype = 2, .pageno = 0}, EmptyList::Empty);
}

QString Tempate(const QString &tempid)
{
    return callText<TTempateMethod>({.tempid = tempid}, &tagMould::tempdata);
}

QString TempateAdd(const QString &tempdata, const QString &name)
{
    return callText<TTempateAddMethod>({.name = name, .tempdata = tempdata}, &tagMould::tempid);
}

bool TempateDel(const QString &tempid)
{
    return callFlag<TTempateDelMethod>({.tempid = tempid});
}
