/*
 * Reads and writes the organisation's registered data and its extra-information entries through
 * four server-method tables, each wrapped by a free function. EnumExtInfo runs its list method
 * directly and picks the introduction out of the returned entries.
 */
#include "api/uctrlCompany.h"

using namespace quillet::api;

namespace
{

using Comp = tagCOMPANY;
using Exp = tagCOMPANYExpParam;

const MethodDesc<Comp> kGetComp{
    "getcompanyinfo",
    Base::Main,
    "",
    {{"companyid", &Comp::companyid}},
    {{"companyname", &Comp::companyname},
     {"regdate", &Comp::regdate},
     {"regmoney", &Comp::regmoney},
     {"reglocation", &Comp::reglocation},
     {"legalname", &Comp::legalname},
     {"corpchar", &Comp::corpchar},
     {"range", &Comp::range},
     {"trade", &Comp::trade},
     {"quali", &Comp::quali},
     {"levelgov", &Comp::levelgov}},
};

// companyid and companyname are not among the sent keys, so filling them in the record has no
// effect on this request.
const MethodDesc<Comp> kAddComp{
    "addcompanyprofile",
    Base::Main,
    "",
    {{"regdate", &Comp::regdate},
     {"regmoney", &Comp::regmoney},
     {"reglocation", &Comp::reglocation},
     {"legalname", &Comp::legalname},
     {"corpchar", &Comp::corpchar},
     {"range", &Comp::range},
     {"quali", &Comp::quali},
     {"levelgov", &Comp::levelgov},
     {"trade", &Comp::trade}},
    {},
};

// contenttype is always sent as 0; the new entry's id is the only reply field.
const MethodDesc<Exp> kAddCompExp{
    "addcompanyexp",
    Base::Main,
    "",
    {{"infoclass", &Exp::infoclass},
     {"infoname", &Exp::infoname},
     {"content", &Exp::content},
     {"contenttype", Constant{0}}},
    {{"extid", &Exp::extid}},
};

// flag goes as a constant 1. The entries are read from the reply's "exinfo" list, each into its
// own record.
const MethodDesc<Exp> kEnumExtInfo{
    "enumextinfo",
    Base::Main,
    "exinfo",
    {{"flag", Constant{1}}, {"companyid", &Exp::companyid}},
    {{"extid", &Exp::extid},
     {"infoclass", &Exp::infoclass},
     {"infoname", &Exp::infoname},
     {"content", &Exp::content},
     {"contenttype", &Exp::contenttype},
     {"date", &Exp::date}},
};

} // namespace

TGetCompMethod::TGetCompMethod() : TableMethod(kGetComp) {}
TAddCompMethod::TAddCompMethod() : TableMethod(kAddComp) {}
TAddCompExpMethod::TAddCompExpMethod() : TableMethod(kAddCompExp) {}
TEnumExtInfoMethod::TEnumExtInfoMethod() : TableMethod(kEnumExtInfo) {}

std::optional<tagCOMPANY> GetComp(const QString &companyid)
{
    return callRecord<TGetCompMethod>({.companyid = companyid});
}

bool AddComp(qint64 regdate, const QString &regmoney, const QString &reglocation,
             const QString &legalname, const QString &corpchar, const QString &range,
             const QString &quali, const QString &levelgov, const QString &trade)
{
    return callFlag<TAddCompMethod>({.regdate = regdate,
                                     .regmoney = regmoney,
                                     .reglocation = reglocation,
                                     .legalname = legalname,
                                     .corpchar = corpchar,
                                     .range = range,
                                     .quali = quali,
                                     .levelgov = levelgov,
                                     .trade = trade});
}

QString AddCompExp(const QString &content)
{
    // infoclass 0 marks the entry as the introduction that EnumExtInfo looks for; the entry name
    // is fixed.
    return callText<TAddCompExpMethod>(
        {.infoclass = 0, .infoname = QStringLiteral("公司简介"), .content = content},
        &tagCOMPANYExpParam::extid);
}

QString EnumExtInfo(const QString &companyid)
{
    // The entries stay with the method object and go with it; only the text leaves.
    tagCOMPANYExpParam request;
    request.companyid = companyid;
    TEnumExtInfoMethod method;
    method.Param = &request;
    // Any non-zero code gives "", the same result as a reply without an introduction.
    if (runAndStore(method) != 0)
        return QString();
    // Entries are scanned in reply order and the first one of class 0 wins. For example,
    // introductions at positions 2 and 5 give the text of position 2. Null items are skipped.
    for (int i = 0; i < method.GetCount(); ++i) {
        const auto *entry = method.GetItemAs<tagCOMPANYExpParam>(i);
        if (entry && entry->infoclass == 0)
            return entry->content;
    }
    return QString();
}
