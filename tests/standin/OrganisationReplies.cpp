#include "standin/OrganisationReplies.h"

#include "standin/OrganisationGroups.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace quillet::standin
{

namespace replies
{

std::string text(const Json::Value &v, const char *key)
{
    // A non-object request gives the null value, so callers may pass anything, including the
    // result of an earlier lookup.
    const Json::Value &m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    return m.isString() ? m.asString() : std::string();
}

long long number(const Json::Value &v, const char *key)
{
    const Json::Value &m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    // Only values jsoncpp accepts as 64-bit integers count; a numeric string such as "5" gives 0.
    return m.isInt64() ? m.asInt64() : 0;
}

std::vector<std::string> texts(const Json::Value &v, const char *key)
{
    std::vector<std::string> out;
    const Json::Value &m = v.isObject() ? v[key] : Json::Value::nullSingleton();
    if (m.isArray())
        for (const Json::Value &e : m)
            if (e.isString())
                out.push_back(e.asString());
    return out;
}

long long nowMs()
{
    using namespace std::chrono;
    // Milliseconds since the Unix epoch, from the wall clock, so two calls in the same millisecond
    // give the same value.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// {"returns":[{name: {"returnCode": code, "returnValue": value}, ...}]}, one member per entry.
Reply entries(const std::vector<std::pair<std::string, int>> &codes, const Json::Value &value)
{
    // Every named entry gets the same value. A null value leaves "returnValue" out entirely rather
    // than writing null.
    Json::Value element(Json::objectValue);
    for (const auto &[name, code] : codes) {
        element[name]["returnCode"] = code;
        if (!value.isNull())
            element[name]["returnValue"] = value;
    }
    Json::Value root(Json::objectValue);
    root["returns"].append(element);
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Reply::json(Json::writeString(b, root));
}

Reply done(const std::string &method, int code, const Json::Value &value)
{
    return entries({{method, code}}, value);
}

Reply notFound()
{
    Reply r;
    r.status = 404;
    r.body = "not found";
    return r;
}

bool parse(const std::string &body, Json::Value &out)
{
    // out is reset first, so an empty body yields an empty object and not whatever out held
    // before.
    out = Json::Value(Json::objectValue);
    if (body.empty())
        return true;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Valid JSON that is not an object, such as an array, still returns false.
    return reader->parse(body.data(), body.data() + body.size(), &out, nullptr) && out.isObject();
}

// The items of a page (pageno from 1; 0 and 0 mean everything).
Json::Value page(const std::vector<Json::Value> &all, long long pageno, long long perPage)
{
    Json::Value out(Json::arrayValue);
    // Example: pageno 3 with perPage 10 starts at index 20 and takes 20 to 29. A pageno of 0 or 1,
    // or any perPage of 0 or less, starts at 0.
    const size_t first = perPage > 0 && pageno > 1 ? size_t((pageno - 1) * perPage) : 0;
    for (size_t i = first; i < all.size() && (perPage <= 0 || i < first + size_t(perPage)); ++i)
        out.append(all[i]);
    return out;
}

Json::Value listOf(const char *key, const Json::Value &items)
{
    Json::Value v(Json::objectValue);
    // A null items value becomes an empty array and counts 0.
    v[key] = items.isNull() ? Json::Value(Json::arrayValue) : items;
    v["tcount"] = int(items.size());
    return v;
}

} // namespace replies

namespace
{

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string queryValue(const std::string &query, const std::string &key)
{
    size_t at = 0;
    // Walks the &-separated pairs. An empty query holds one empty pair, which matches no key, so
    // the loop ends with "".
    while (at <= query.size()) {
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        // Only a pair that starts with exactly key= matches, so key "id" does not match "uid=1".
        // The first match wins.
        if (pair.compare(0, key.size() + 1, key + "=") == 0) {
            std::string out;
            const std::string raw = pair.substr(key.size() + 1);
            for (size_t i = 0; i < raw.size(); ++i) {
                // A % is decoded only when two hex digits follow it; otherwise it is kept as a
                // literal character. Example: "x%20y+z" gives "x y z", and "50%" stays "50%".
                const int hi = i + 2 < raw.size() ? hexDigit(raw[i + 1]) : -1;
                const int lo = hi >= 0 ? hexDigit(raw[i + 2]) : -1;
                if (raw[i] == '%' && lo >= 0) {
                    out += char(hi * 16 + lo);
                    i += 2;
                } else {
                    out += raw[i] == '+' ? ' ' : raw[i];
                }
            }
            return out;
        }
        at = end + 1;
    }
    return {};
}

} // namespace quillet::standin
