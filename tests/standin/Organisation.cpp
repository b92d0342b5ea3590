/*
 * Keeps an in-memory organisation that answers main-service methods with JSON replies and changes
 * its departments, cards, signatures, company profile and templates as requests arrive. fromJson
 * builds it from a seed document and hands the seed to an OrganisationGroups, which is given a
 * card lookup back into this object. answer is the single entry point: a pending failNext failure
 * comes first, then group methods, then account methods, then the handler table. Every handler
 * runs under mutex_, reads the parsed request and sets an out-parameter code, and framed wraps its
 * result. Cards are found by linear search, so pointers into cards_ are only good until the vector
 * next grows or shrinks.
 */
#include "standin/Organisation.h"

#include "standin/SignatureCheck.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

namespace quillet::standin
{

namespace
{

// Reply codes: kRefused is the general refusal, the next two are what uploadSign returns, and the
// last two are only the "result" field of verifySign.
constexpr int kRefused = -1;
constexpr int kSignedWithThisCertificate = -2204;
constexpr int kBadSignature = -2206;
constexpr int kVerified = 0;
constexpr int kNotVerified = 1;

std::string str(const Json::Value &v, const char *key)
{
    // A non-object v, or a missing key, reads as an empty string rather than throwing.
    const Json::Value &m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    return m.isString() ? m.asString() : std::string();
}

long long num(const Json::Value &v, const char *key, long long fallback = 0)
{
    const Json::Value &m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    // Anything jsoncpp does not report as a 64-bit integer, such as a string "5", gives the
    // fallback.
    return m.isInt64() ? m.asInt64() : fallback;
}

std::string write(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

// Moves the value into place: a large list copied three times costs seconds in a sanitized build.
Reply framed(const std::string &entry, int code, Json::Value value)
{
    // Builds {"returns":[{entry:{"returnCode":code,"returnValue":value}}]}; a null value leaves
    // out returnValue entirely.
    Json::Value result(Json::objectValue);
    result["returnCode"] = code;
    if (!value.isNull())
        result["returnValue"] = std::move(value);
    Json::Value element(Json::objectValue);
    element[entry] = std::move(result);
    Json::Value root(Json::objectValue);
    root["returns"].append(std::move(element));
    return Reply::json(write(root));
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string unescapeXml(std::string s)
{
    // &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and is not decoded a second time into
    // "<".
    static const std::pair<const char *, const char *> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto &[from, to] : entities)
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::char_traits<char>::length(from), to);
    return s;
}

std::string between(const std::string &s, size_t from, size_t to, const std::string &open,
                    const std::string &close)
{
    // The opening tag must start before `to` and the closing tag must end its search at or before
    // `to`, so a tag in a later <I> element is never picked up; either missing gives "".
    const size_t a = s.find(open, from);
    if (a == std::string::npos || a >= to)
        return {};
    const size_t b = s.find(close, a + open.size());
    if (b == std::string::npos || b > to)
        return {};
    return s.substr(a + open.size(), b - a - open.size());
}

// The texts of the card's items by item kind, in document order.
std::map<int, std::vector<std::string>> itemTexts(const std::string &xml)
{
    std::map<int, std::vector<std::string>> texts;
    // Each <I>...</I> element is one item; an <I> with no closing </I> ends the scan.
    for (size_t at = xml.find("<I>"); at != std::string::npos; at = xml.find("<I>", at + 3)) {
        const size_t end = xml.find("</I>", at);
        if (end == std::string::npos)
            break;
        const std::string kind = between(xml, at, end, "<TP>", "</TP>");
        const std::string text = unescapeXml(between(xml, at, end, "<T>", "</T>"));
        // Items lacking a kind or a text are dropped; a non-numeric kind turns into 0 through
        // atoi.
        if (!kind.empty() && !text.empty())
            texts[std::atoi(kind.c_str())].push_back(text);
    }
    return texts;
}

Json::Value stringsOf(const std::vector<std::string> &v)
{
    Json::Value a(Json::arrayValue);
    for (const std::string &s : v)
        a.append(s);
    return a;
}

const char *const kCompanyKeys[] = {"companyname", "regmoney", "reglocation",
                                    "legalname",   "corpchar", "range",
                                    "quali",       "levelgov", "trade"};

} // namespace

std::unique_ptr<Organisation> Organisation::fromJson(const std::string &text, std::string *error)
{
    Json::Value seed;
    Json::CharReaderBuilder builder;
    std::string why;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // A parse error reports jsoncpp's message; valid JSON that is not an object reports the fixed
    // text.
    if (!reader->parse(text.data(), text.data() + text.size(), &seed, &why) || !seed.isObject()) {
        if (error)
            *error = why.empty() ? "the seed is not a JSON object" : why;
        return nullptr;
    }
    std::unique_ptr<Organisation> org(new Organisation);
    org->orgId_ = str(seed, "orgid");
    org->orgName_ = str(seed, "orgname");
    // Only "account" and "orgid" are required; a missing name or password is kept as "".
    if (str(seed, "account").empty() || org->orgId_.empty()) {
        if (error)
            *error = "the seed needs \"account\" and \"orgid\"";
        return nullptr;
    }
    org->accounts_ = std::make_unique<Accounts>(
        Accounts::Account{str(seed, "account"), str(seed, "password"), org->orgId_, org->orgName_});
    // A missing "departments" array iterates as nothing; a department without chargeid hangs
    // directly under the organisation.
    for (const Json::Value &d : seed["departments"])
        org->departments_.push_back({str(d, "departid"), str(d, "departname"),
                                     str(d, "chargeid").empty() ? org->orgId_ : str(d, "chargeid"),
                                     str(d, "desc"), int(num(d, "sort"))});
    for (const Json::Value &c : seed["cards"]) {
        Card card;
        card.id = str(c, "cardid");
        card.departid = str(c, "departid");
        card.alias = str(c, "alias");
        card.data = str(c, "carddata");
        // A seeded card with no status defaults to 0, which counts as distributed, unlike the 30 a
        // Card or an uploaded card starts with.
        card.status = int(num(c, "status", 0));
        card.sort = int(num(c, "sort"));
        org->cards_.push_back(card);
    }
    if (seed["company"].isObject())
        org->company_ = seed["company"];
    for (const Json::Value &e : seed["exinfo"])
        org->entries_.push_back({str(e, "extid"), str(e, "infoname"), str(e, "content"),
                                 int(num(e, "infoclass")), int(num(e, "contenttype")),
                                 num(e, "date")});
    for (const Json::Value &t : seed["templates"])
        org->templates_.push_back(
            {str(t, "tempid"), str(t, "name"), str(t, "tempdata"), int(num(t, "temptype"))});
    // The groups read their own parts of the whole seed.
    org->groups_ = std::make_unique<OrganisationGroups>(seed, org->orgId_, org->orgName_);
    // The lookup locks mutex_ itself, so it may be used only while mutex_ is not held; a
    // std::mutex is not recursive. It captures a raw pointer, so the organisation must outlive the
    // groups' use of it, and an unknown id gives a null value.
    org->groups_->setCardLookup([o = org.get()](const std::string &id) {
        std::lock_guard lock(o->mutex_);
        const Card *card = o->findCard(id);
        if (!card)
            return Json::Value();
        Json::Value who = o->cardItem(*card);
        Json::Value person(Json::objectValue);
        person["id"] = id;
        person["101"] = who["101"];
        person["102"] = who["102"];
        person["carddata"] = card->data;
        return person;
    });
    return org;
}

const std::map<std::string, Organisation::Handler> &Organisation::handlers()
{
    // Built once on first use; the handlers share the signature Handler, so answer can call any of
    // them through a member pointer.
    static const std::map<std::string, Handler> table{
        {"getconfigurl", &Organisation::getConfigUrl},
        {"enumchargedepart_c", &Organisation::listDepartments},
        {"newdepart", &Organisation::addDepartment},
        {"updatedepartdesc", &Organisation::updateDepartmentDesc},
        {"deletedepart", &Organisation::deleteDepartment},
        {"getdepartdesc", &Organisation::getDepartmentDesc},
        {"sortchargedepart_c", &Organisation::sortDepartments},
        {"authtoadmin", &Organisation::authToAdmin},
        {"canceladmin", &Organisation::cancelAdmin},
        {"browcard_g", &Organisation::listCards},
        {"downcard_g", &Organisation::downCard},
        {"uploadcard_g", &Organisation::uploadCard},
        {"updatecard_g", &Organisation::updateCard},
        {"checkcard_g", &Organisation::checkCard},
        {"assigncard", &Organisation::assignCard},
        {"assigncards", &Organisation::assignCards},
        {"deletecards_g", &Organisation::deleteCards},
        {"uploadsign_g", &Organisation::uploadSign},
        {"verifysigncard_g", &Organisation::verifySign},
        {"cancelsign_g", &Organisation::cancelSign},
        {"getsignstr_g", &Organisation::getSignStr},
        {"getsystemtime", &Organisation::getSystemTime},
        {"sortcard_c", &Organisation::sortCards},
        {"changecarddepart_g", &Organisation::moveCards},
        {"getcompanyinfo", &Organisation::getCompany},
        {"addcompanyprofile", &Organisation::saveCompany},
        {"addcompanyexp", &Organisation::addCompanyEntry},
        {"enumextinfo", &Organisation::listCompanyEntries},
        {"browmytemp", &Organisation::listTemplates},
        {"downloadtemp", &Organisation::downloadTemplate},
        {"addtemp", &Organisation::addTemplate},
        {"deletetemp", &Organisation::deleteTemplate},
    };
    return table;
}

std::vector<std::string> Organisation::methods() const
{
    // cancelassigncards is added by hand because it builds its own reply and is not in the handler
    // table; the names follow in map order, then the groups' names.
    std::vector<std::string> names = Accounts::methods();
    names.push_back("cancelassigncards");
    for (const auto &[name, handler] : handlers())
        names.push_back(name);
    for (const std::string &name : groups_->methods())
        names.push_back(name);
    return names;
}

Reply Organisation::answer(const std::string &method, const std::string &body,
                           const std::string &cookie)
{
    {
        std::lock_guard lock(mutex_);
        const auto failing = failures_.find(method);
        // A failure counts down even for group and account methods, and the failing call changes
        // no state.
        if (failing != failures_.end() && failing->second.first > 0) {
            --failing->second.first;
            return framed(method, failing->second.second, Json::Value());
        }
    }
    // Group methods take the raw body and are answered without mutex_, which the card lookup needs
    // to lock.
    if (groups_->answers(method))
        return groups_->answer(method, body);
    Json::Value request(Json::objectValue);
    // An empty body is an empty object request; a body that is not a JSON object is refused before
    // any state is touched.
    if (!body.empty()) {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(body.data(), body.data() + body.size(), &request, nullptr) ||
            !request.isObject())
            return framed(method, kRefused, Json::Value());
    }
    // Held across account and handler calls, so every state change in a handler is atomic with
    // respect to other requests.
    std::lock_guard lock(mutex_);
    if (Accounts::answers(method))
        return accounts_->answer(method, request, cookie);
    if (method == "cancelassigncards")
        return cancelAssignCards(request);
    const auto it = handlers().find(method);
    if (it == handlers().end()) {
        Reply r;
        r.status = 404;
        return r;
    }
    // Handlers only set code on failure, so 0 is the default success code.
    int code = 0;
    Json::Value value = (this->*(it->second))(request, code);
    return framed(method, code, std::move(value));
}

Reply Organisation::answerExhibition(const std::string &method, const std::string &body)
{
    if (groups_->answersExhibition(method))
        return groups_->answerExhibition(method, body);
    // The only exhibition method answered here besides group ones; it always succeeds with code 0
    // and no value.
    if (method != "loginvalidate") {
        Reply r;
        r.status = 404;
        return r;
    }
    return framed(method, 0, Json::Value());
}

void Organisation::serveOn(StandIn &standIn)
{
    // The group methods answer through answer() too, so that failNext reaches them.
    groups_->serveOn(standIn);
    for (const std::string &name : methods())
        standIn.setHandler(Service::Main, "/qu/" + name, [this, name](const Request &r) {
            return answer(name, r.body, r.header("Cookie"));
        });
    standIn.setHandler(
        Service::Exhibition, "/zhanhui/manage/loginvalidate",
        [this](const Request &r) { return answerExhibition("loginvalidate", r.body); });
}

// --- client configuration ------------------------------------------------------------------

void Organisation::setFontUrl(const std::string &url)
{
    std::lock_guard lock(mutex_);
    fontUrl_ = url;
}

void Organisation::failNext(const std::string &method, int times, int code)
{
    std::lock_guard lock(mutex_);
    failures_[method] = {times, code};
}

void Organisation::addLargeDepartment(const std::string &id, const std::string &name, int count)
{
    std::lock_guard lock(mutex_);
    // Sorts the new department after every existing root child: with root children sorted 1 and
    // 250 it gets 350, and with none it gets 1.
    int sort = 1;
    for (const Department &d : departments_)
        if (d.parent == orgId_)
            sort = std::max(sort, d.sort + 100);
    departments_.push_back({id, name, orgId_, "", sort});
    // Reserving keeps the push_backs below from reallocating cards_ part way through.
    cards_.reserve(cards_.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        char number[16];
        // %05d gives "00001" for the first card; an id of "big" with count 3 yields cards
        // big-c00001 to big-c00003.
        std::snprintf(number, sizeof number, "%05d", i + 1);
        Card card;
        card.id = id + "-c" + number;
        card.departid = id;
        card.alias = std::string("员工") + number;
        // Placed items, so that a viewer shows a readable card.
        const auto item = [](int kind, const std::string &text, int y, int size) {
            return "<I><TP>" + std::to_string(kind) + "</TP><T>" + text + "</T><P><x>8</x><y>" +
                   std::to_string(y) + "</y><w>70</w><h>8</h><s>" + std::to_string(size) +
                   "</s></P></I>";
        };
        card.data = "<C><S><NO>1</NO>" + item(101, card.alias, 10, 16) +
                    item(179, std::string("139") + number + "000", 30, 10) +
                    item(133, std::string("e") + number + "@example.com", 38, 10) + "</S></C>";
        // Every third card, starting with the first, is distributed (0); the rest wait for
        // distribution (30), so both states show in one listing.
        card.status = i % 3 == 0 ? 0 : 30;
        // Sorts 1, 101, 201, ... are distinct and ascending in creation order.
        card.sort = i * 100 + 1;
        cards_.push_back(std::move(card));
        cardItem(cards_.back()); // reads its texts now rather than within a request's time-out
    }
}

Json::Value Organisation::getConfigUrl(const Json::Value &, int &)
{
    Json::Value v;
    v["fonturl"] = fontUrl_;
    // Numbers rather than strings.
    v["updateurl"] = 0;
    v["updatecontent"] = 0;
    return v;
}

// --- departments -----------------------------------------------------------------------------

bool Organisation::departmentExists(const std::string &id) const
{
    // A registered organisation starts empty.
    return id == orgId_ || accounts_->isOrganisation(id) ||
           std::any_of(departments_.begin(), departments_.end(),
                       [&](const Department &d) { return d.id == id; });
}

std::vector<std::string> Organisation::subtree(const std::string &id) const
{
    // Breadth-first walk: ids grows while it is read, so indexes are used rather than iterators,
    // which push_back would invalidate; the result starts with id itself.
    std::vector<std::string> ids{id};
    for (size_t i = 0; i < ids.size(); ++i)
        for (const Department &d : departments_)
            if (d.parent == ids[i])
                ids.push_back(d.id);
    return ids;
}

std::string Organisation::newId(const char *prefix)
{
    return prefix + std::to_string(nextId_++) + "-" + std::to_string(nowMs() % 100000);
}

Json::Value Organisation::listDepartments(const Json::Value &r, int &code)
{
    // Only direct children are listed; an unknown parent is refused.
    const std::string parent = str(r, "departid");
    if (!departmentExists(parent)) {
        code = kRefused;
        return Json::Value();
    }
    std::vector<const Department *> children;
    for (const Department &d : departments_)
        if (d.parent == parent)
            children.push_back(&d);
    // Stable, so siblings with equal sort keep the order they were seeded or added in.
    std::stable_sort(children.begin(), children.end(),
                     [](const Department *a, const Department *b) { return a->sort < b->sort; });
    Json::Value v;
    v["childs"] = Json::Value(Json::arrayValue);
    for (const Department *d : children) {
        Json::Value item;
        item["departid"] = d->id;
        item["departname"] = d->name;
        item["sort"] = d->sort;
        v["childs"].append(item);
    }
    v["tcount"] = int(children.size());
    v["currenttime"] = Json::Int64(nowMs());
    return v;
}

Json::Value Organisation::addDepartment(const Json::Value &r, int &code)
{
    const std::string parent = str(r, "chargeid");
    const std::string name = str(r, "departname");
    if (name.empty() || !departmentExists(parent)) {
        code = kRefused;
        return Json::Value();
    }
    // A new department has sort 0, so it lists before siblings with positive sort values.
    Department d{newId("d"), name, parent, "", 0};
    departments_.push_back(d);
    Json::Value v;
    v["departid"] = d.id;
    return v;
}

Json::Value Organisation::updateDepartmentDesc(const Json::Value &r, int &code)
{
    // The root id is not in departments_, so its description cannot be set and the call is
    // refused.
    for (Department &d : departments_)
        if (d.id == str(r, "departid")) {
            d.desc = str(r, "desc");
            return Json::Value();
        }
    code = kRefused;
    return Json::Value();
}

Json::Value Organisation::deleteDepartment(const Json::Value &r, int &code)
{
    const std::string id = str(r, "departid");
    // The organisation root can never be deleted.
    if (id == orgId_ || !departmentExists(id)) {
        code = kRefused;
        return Json::Value();
    }
    // The department goes with its sub-departments and the cards kept in them.
    const std::vector<std::string> gone = subtree(id);
    // An id that departmentExists accepts only through the accounts has no entry in departments_,
    // so only cards filed directly under it are removed.
    const std::set<std::string> goneSet(gone.begin(), gone.end());
    std::erase_if(departments_, [&](const Department &d) { return goneSet.count(d.id) > 0; });
    std::erase_if(cards_, [&](const Card &c) { return goneSet.count(c.departid) > 0; });
    return Json::Value();
}

Json::Value Organisation::getDepartmentDesc(const Json::Value &r, int &code)
{
    const std::string id = str(r, "departid");
    for (const Department &d : departments_)
        if (d.id == id) {
            Json::Value v;
            v["desc"] = d.desc;
            return v;
        }
    code = kRefused;
    return Json::Value();
}

Json::Value Organisation::sortDepartments(const Json::Value &r, int &code)
{
    const std::string parent = str(r, "departid");
    if (!departmentExists(parent) || !r["childs"].isArray()) {
        code = kRefused;
        return Json::Value();
    }
    // Only children of the given parent are re-sorted; unknown ids are ignored and a line with no
    // sort sets 0.
    for (const Json::Value &line : r["childs"])
        for (Department &d : departments_)
            if (d.id == str(line, "childdepartid") && d.parent == parent)
                d.sort = int(num(line, "sort"));
    return Json::Value();
}

Json::Value Organisation::authToAdmin(const Json::Value &r, int &code)
{
    const std::string dept = str(r, "departid");
    Card *card = findCard(str(r, "cardid"));
    if (!card || !departmentExists(dept)) {
        code = kRefused;
        return Json::Value();
    }
    // A repeated grant overwrites the earlier level.
    admins_[{dept, card->id}] = int(num(r, "level"));
    return Json::Value();
}

Json::Value Organisation::cancelAdmin(const Json::Value &r, int &code)
{
    // Refused when no grant exists for that exact (department, card) pair.
    if (admins_.erase({str(r, "departid"), str(r, "cardid")}) == 0)
        code = kRefused;
    return Json::Value();
}

// --- cards -----------------------------------------------------------------------------------

bool Organisation::distributable(const Card &card)
{
    return card.status == 30 || card.status == 31 || card.status == 2;
}

Organisation::Card *Organisation::findCard(const std::string &id)
{
    // Linear search by id; the pointer stays valid only until cards_ next grows or shrinks.
    for (Card &c : cards_)
        if (c.id == id)
            return &c;
    return nullptr;
}

Json::Value Organisation::cardItem(const Card &card) const
{
    // The cache is keyed on the data string itself, so any change to card.data, even by direct
    // assignment, forces a reparse. The mutable fields are written from a const method, so callers
    // must hold mutex_.
    if (card.listedTexts.isNull() || card.listedData != card.data) {
        const auto texts = itemTexts(card.data);
        const auto first = [&](int kind) {
            const auto it = texts.find(kind);
            return it == texts.end() ? std::string() : it->second.front();
        };
        const auto all = [&](int kind) {
            const auto it = texts.find(kind);
            return stringsOf(it == texts.end() ? std::vector<std::string>() : it->second);
        };
        Json::Value t(Json::objectValue);
        // Kinds 101 to 103 keep only their first text ("" when absent); 133, 179 and 181 keep
        // every text, as arrays.
        t["101"] = first(101);
        t["102"] = first(102);
        t["103"] = first(103);
        t["mails"] = all(133);
        t["mobiles"] = all(179);
        t["tels"] = all(181);
        card.listedTexts = std::move(t);
        card.listedData = card.data;
    }
    // A copy of the cached texts, so the per-call fields below never reach the cache.
    Json::Value item = card.listedTexts;
    item["cardid"] = card.id;
    item["status"] = card.status;
    item["selfsign"] = card.selfsign;
    item["signcount"] = card.signcount;
    item["sort"] = card.sort;
    return item;
}

Json::Value Organisation::listCards(const Json::Value &r, int &code)
{
    const std::string dept = str(r, "departid");
    // Any flag other than exactly 1 lists one department only.
    const bool wide = num(r, "flag") == 1;
    // An empty departid skips the existence check.
    if (!dept.empty() && !departmentExists(dept)) {
        code = kRefused;
        return Json::Value();
    }
    // Flag 1 widens the list to the department's whole subtree, or to every card without one.
    std::set<std::string> scope;
    // No department and flag 1: the root and every department, which takes in every card filed
    // under any of them.
    if (wide && dept.empty()) {
        scope.insert(orgId_);
        for (const Department &d : departments_)
            scope.insert(d.id);
    } else if (wide) {
        const auto ids = subtree(dept);
        scope.insert(ids.begin(), ids.end());
    } else {
        // An empty departid with flag other than 1 matches only cards whose departid is "".
        scope.insert(dept);
    }
    std::vector<const Card *> found;
    for (const Card &c : cards_)
        if (scope.count(c.departid))
            found.push_back(&c);
    std::stable_sort(found.begin(), found.end(),
                     [](const Card *a, const Card *b) { return a->sort < b->sort; });
    Json::Value v;
    v["cards"] = Json::Value(Json::arrayValue);
    for (const Card *c : found)
        v["cards"].append(cardItem(*c));
    // tcount is the whole matching list; no paging is done here.
    v["tcount"] = int(found.size());
    v["currenttime"] = Json::Int64(nowMs());
    return v;
}

Json::Value Organisation::downCard(const Json::Value &r, int &code)
{
    const Card *card = findCard(str(r, "cardid"));
    if (!card) {
        code = kRefused;
        return Json::Value();
    }
    Json::Value v;
    v["carddata"] = card->data;
    return v;
}

Json::Value Organisation::uploadCard(const Json::Value &r, int &code)
{
    const std::string dept = str(r, "departid");
    if (str(r, "carddata").empty() || !departmentExists(dept)) {
        code = kRefused;
        return Json::Value();
    }
    Card card;
    // Ids look like "c7-12345": the per-organisation counter keeps them distinct, and the clock
    // part only varies them between runs.
    card.id = newId("c");
    card.departid = dept;
    card.alias = str(r, "alias");
    card.data = str(r, "carddata");
    card.type = int(num(r, "type"));
    card.sort = int(num(r, "sort"));
    card.status = 30; // waiting for distribution
    cards_.push_back(card);
    Json::Value v;
    v["cardid"] = card.id;
    return v;
}

Json::Value Organisation::updateCard(const Json::Value &r, int &code)
{
    Card *card = findCard(str(r, "cardid"));
    // Replacing data with an empty string is refused.
    if (!card || str(r, "carddata").empty()) {
        code = kRefused;
        return Json::Value();
    }
    card->data = str(r, "carddata");
    // Only a distributed card becomes 2; cards in any other status keep it.
    if (card->status == 0)
        card->status = 2; // changed since it was distributed
    // Changed data no longer matches its signature.
    card->selfsign = 0;
    // The old signdata and certdata stay on the card, but with selfsign 0 the same certificate may
    // sign again.
    card->signcount = 0;
    return Json::Value();
}

Json::Value Organisation::checkCard(const Json::Value &r, int &code)
{
    // Checks only that the card exists.
    if (!findCard(str(r, "cardid")))
        code = kRefused;
    return Json::Value();
}

Json::Value Organisation::assignCard(const Json::Value &r, int &code)
{
    Card *card = findCard(str(r, "cardid"));
    // A card already distributed (status 0) is not distributable and is refused.
    if (!card || !distributable(*card))
        code = kRefused;
    else
        card->status = 0;
    return Json::Value();
}

Json::Value Organisation::assignCards(const Json::Value &r, int &code)
{
    const std::string dept = str(r, "departid");
    if (!departmentExists(dept)) {
        code = kRefused;
        return Json::Value();
    }
    // Flag 1 takes the cards of the sub-departments along.
    std::set<std::string> scope{dept};
    if (num(r, "flag") == 1) {
        const auto ids = subtree(dept);
        scope.insert(ids.begin(), ids.end());
    }
    // Cards that are not distributable are skipped silently, and the call still succeeds.
    for (Card &c : cards_)
        if (scope.count(c.departid) && distributable(c))
            c.status = 0;
    return Json::Value();
}

Reply Organisation::cancelAssignCards(const Json::Value &r)
{
    // One entry per card, named by its id.
    Json::Value element(Json::objectValue);
    for (const Json::Value &id : r["cardids"]) {
        // A non-string id becomes the key "" and is refused, since no card is found for it.
        const std::string cardid = id.isString() ? id.asString() : std::string();
        Card *card = findCard(cardid);
        // Only a distributed card (also one changed since) can be withdrawn.
        const bool withdrawn = card && (card->status == 0 || card->status == 2);
        Json::Value result;
        result["returnCode"] = withdrawn ? 0 : kRefused;
        if (withdrawn)
            card->status = 21;
        element[cardid] = result;
    }
    // No ids at all still gives {"returns":[{}]}.
    Json::Value root;
    root["returns"] = Json::Value(Json::arrayValue);
    root["returns"].append(element);
    return Reply::json(write(root));
}

Json::Value Organisation::deleteCards(const Json::Value &r, int &code)
{
    if (!r["cardids"].isArray()) {
        code = kRefused;
        return Json::Value();
    }
    std::set<std::string> ids;
    // Non-string entries are ignored and duplicates collapse in the set.
    for (const Json::Value &id : r["cardids"])
        if (id.isString())
            ids.insert(id.asString());
    const size_t before = cards_.size();
    std::erase_if(cards_, [&](const Card &c) { return ids.count(c.id) > 0; });
    // Matched cards are deleted even when the call is refused because some id named no card.
    if (before - cards_.size() != ids.size())
        code = kRefused; // some id named no card
    return Json::Value();
}

Json::Value Organisation::uploadSign(const Json::Value &r, int &code)
{
    Card *card = findCard(str(r, "cardid"));
    if (!card || str(r, "signdata").empty() || str(r, "certdata").empty()) {
        code = kRefused;
        return Json::Value();
    }
    // Checked before verifying, so re-sending the current certificate is answered with this code
    // even if the new signature would not verify.
    if (card->selfsign && card->certdata == str(r, "certdata")) {
        code = kSignedWithThisCertificate;
        return Json::Value();
    }
    // Only a signature over this card's sign string, by the certificate sent with it.
    std::string signer;
    // The signature must cover signString as it is now, so a signature made before the card's data
    // last changed no longer matches.
    if (!signatureVerifies(str(r, "certdata"), str(r, "signdata"), signString(*card),
                           num(r, "signtime"), &signer)) {
        code = kBadSignature;
        return Json::Value();
    }
    // One signature per card: a new one replaces the last.
    card->signdata = str(r, "signdata");
    card->certdata = str(r, "certdata");
    card->signtime = num(r, "signtime");
    card->signer = signer;
    card->selfsign = 1;
    card->signcount = 1;
    return Json::Value();
}

// Reports a result (kVerified or kNotVerified) rather than a refusal for a card that exists.
Json::Value Organisation::verifySign(const Json::Value &r, int &code)
{
    const Card *card = findCard(str(r, "cardid"));
    if (!card) {
        code = kRefused;
        return Json::Value();
    }
    // 0 is a signature that still verifies over the card as it is now.
    const bool verified =
        card->selfsign && signatureVerifies(card->certdata, card->signdata, signString(*card),
                                            card->signtime, nullptr);
    Json::Value v;
    v["result"] = verified ? kVerified : kNotVerified;
    v["signname"] = card->selfsign ? card->signer : std::string();
    v["signtime"] = Json::Int64(card->selfsign ? card->signtime : 0);
    return v;
}

Json::Value Organisation::cancelSign(const Json::Value &r, int &code)
{
    Card *card = findCard(str(r, "cardid"));
    // Refused for an unsigned card; signtime is left as it was.
    if (!card || !card->selfsign) {
        code = kRefused;
        return Json::Value();
    }
    card->selfsign = 0;
    card->signcount = 0;
    card->signdata.clear();
    card->certdata.clear();
    card->signer.clear();
    return Json::Value();
}

Json::Value Organisation::getSignStr(const Json::Value &r, int &code)
{
    const Card *card = findCard(str(r, "cardid"));
    if (!card) {
        code = kRefused;
        return Json::Value();
    }
    Json::Value v;
    v["signstr"] = signString(*card);
    return v;
}

std::string Organisation::signString(const Card &card)
{
    // For card "c3-40512" with data "<C>...</C>" the signed text is "c3-40512|<C>...</C>".
    return card.id + "|" + card.data;
}

Json::Value Organisation::getSystemTime(const Json::Value &, int &)
{
    Json::Value v;
    v["currenttime"] = Json::Int64(nowMs());
    return v;
}

Json::Value Organisation::sortCards(const Json::Value &r, int &code)
{
    const std::string dept = str(r, "departid");
    if (!departmentExists(dept) || !r["cards"].isArray()) {
        code = kRefused;
        return Json::Value();
    }
    // Only cards already in the named department are re-sorted; others and unknown ids are
    // ignored.
    for (const Json::Value &line : r["cards"])
        if (Card *card = findCard(str(line, "cardid")); card && card->departid == dept)
            card->sort = int(num(line, "sort"));
    return Json::Value();
}

Json::Value Organisation::moveCards(const Json::Value &r, int &code)
{
    const std::string dept = str(r, "departid");
    if (!departmentExists(dept) || !r["cardids"].isArray()) {
        code = kRefused;
        return Json::Value();
    }
    // Unknown and non-string ids are skipped; found cards move whatever department they were in.
    for (const Json::Value &id : r["cardids"])
        if (Card *card = findCard(id.isString() ? id.asString() : std::string()))
            card->departid = dept;
    return Json::Value();
}

// --- company profile -------------------------------------------------------------------------

Json::Value Organisation::getCompany(const Json::Value &r, int &code)
{
    // Answers only for the organisation's own id.
    if (str(r, "companyid") != orgId_) {
        code = kRefused;
        return Json::Value();
    }
    Json::Value v(Json::objectValue);
    // Every profile key is always present in the reply, as "" when never set.
    for (const char *key : kCompanyKeys)
        v[key] = str(company_, key);
    // With no stored company name the organisation's name stands in.
    if (v["companyname"].asString().empty())
        v["companyname"] = orgName_;
    v["regdate"] = Json::Int64(num(company_, "regdate"));
    return v;
}

Json::Value Organisation::saveCompany(const Json::Value &r, int &)
{
    // Saving never changes companyname; every other key is overwritten, and a key missing from the
    // request is stored as "".
    for (const char *key : kCompanyKeys)
        if (std::string(key) != "companyname")
            company_[key] = str(r, key);
    company_["regdate"] = Json::Int64(num(r, "regdate"));
    return Json::Value();
}

Json::Value Organisation::addCompanyEntry(const Json::Value &r, int &)
{
    // The date is the server's time of adding, in milliseconds since the epoch; no date in the
    // request is read.
    Entry e{newId("e"),
            str(r, "infoname"),
            str(r, "content"),
            int(num(r, "infoclass")),
            int(num(r, "contenttype")),
            nowMs()};
    // Newest first: a reader that takes the first introduction sees the latest one.
    entries_.insert(entries_.begin(), e);
    Json::Value v;
    v["extid"] = e.extid;
    return v;
}

Json::Value Organisation::listCompanyEntries(const Json::Value &, int &)
{
    Json::Value v;
    v["exinfo"] = Json::Value(Json::arrayValue);
    // Listed in stored order, which is newest first for added entries; seeded entries keep the
    // seed's order behind them.
    for (const Entry &e : entries_) {
        Json::Value item;
        item["extid"] = e.extid;
        item["infoclass"] = e.infoclass;
        item["infoname"] = e.infoname;
        item["content"] = e.content;
        item["contenttype"] = e.contenttype;
        item["date"] = Json::Int64(e.date);
        v["exinfo"].append(item);
    }
    v["tcount"] = int(entries_.size());
    return v;
}

// --- templates -------------------------------------------------------------------------------

Json::Value Organisation::listTemplates(const Json::Value &, int &)
{
    // Every template of the organisation, whatever type the list asks for.
    Json::Value v;
    v["temp"] = Json::Value(Json::arrayValue);
    for (const Template &t : templates_) {
        Json::Value item;
        item["tempid"] = t.id;
        item["name"] = t.name;
        item["temptype"] = t.type;
        v["temp"].append(item);
    }
    v["tcount"] = int(templates_.size());
    return v;
}

Json::Value Organisation::downloadTemplate(const Json::Value &r, int &code)
{
    for (const Template &t : templates_)
        if (t.id == str(r, "tempid")) {
            Json::Value v;
            v["tempdata"] = t.data;
            return v;
        }
    code = kRefused;
    return Json::Value();
}

Json::Value Organisation::addTemplate(const Json::Value &r, int &code)
{
    // A template needs both data and a name; a missing temptype is stored as 0.
    if (str(r, "tempdata").empty() || str(r, "name").empty()) {
        code = kRefused;
        return Json::Value();
    }
    Template t{newId("t"), str(r, "name"), str(r, "tempdata"), int(num(r, "temptype"))};
    templates_.push_back(t);
    Json::Value v;
    v["tempid"] = t.id;
    return v;
}

Json::Value Organisation::deleteTemplate(const Json::Value &r, int &code)
{
    // erase_if returns how many were removed, so an id naming no template is refused.
    if (std::erase_if(templates_, [&](const Template &t) { return t.id == str(r, "tempid"); }) == 0)
        code = kRefused;
    return Json::Value();
}

} // namespace quillet::standin
