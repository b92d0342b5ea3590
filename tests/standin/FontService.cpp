/*
 * Serves a list of fonts and the download of one font's file, both from a vector guarded by one
 * mutex. `answer` holds the lock for the whole reply, so a concurrent `addFont` waits until that
 * reply is built. Unknown methods, bad download requests and fonts that do not match all get an
 * empty 404.
 */
#include "standin/FontService.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <memory>

namespace quillet::standin
{

namespace
{

Reply notFound()
{
    Reply r;
    r.status = 404;
    return r;
}

// The parse succeeds only for a JSON object; a valid array or number is rejected just like
// malformed text.
bool parse(const std::string &body, Json::Value &out)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(body.data(), body.data() + body.size(), &out, nullptr) && out.isObject();
}

} // namespace

void FontService::addFont(Font font)
{
    std::lock_guard lock(mutex_);
    fonts_.push_back(std::move(font));
}

Reply FontService::answer(const std::string &method, const std::string &body) const
{
    // This single lock also orders concurrent `answer` calls against each other, since the mutex
    // is not shared for reading.
    std::lock_guard lock(mutex_);
    if (method == "getfontlist") {
        Json::Value list(Json::arrayValue);
        for (const Font &f : fonts_) {
            Json::Value item;
            item["fontname"] = f.name;
            item["localname"] = f.localName;
            item["type"] = f.type;
            list.append(item);
        }
        Json::Value value;
        value["fontlist"] = list;
        value["tcount"] = static_cast<int>(fonts_.size());
        Json::Value result;
        result["returnCode"] = 0;
        result["returnValue"] = value;
        Json::Value root;
        // The result is {"returns":[{"getfontlist":{"returnCode":0,"returnValue":{...}}}]};
        // `append` turns the missing "returns" into an array of one object before it is indexed.
        root["returns"].append(Json::Value(Json::objectValue));
        root["returns"][0]["getfontlist"] = result;
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        writer["emitUTF8"] = true;
        return Reply::json(Json::writeString(writer, root));
    }
    if (method == "download") {
        Json::Value request;
        if (!parse(body, request) || !request["fontname"].isString() || !request["type"].isInt())
            return notFound();
        const std::string name = request["fontname"].asString();
        const int bit = request["type"].asInt();
        for (const Font &f : fonts_)
            if (f.name == name && (f.type & bit)) {
                Reply r;
                r.body = f.bytes;
                r.contentType = "application/octet-stream";
                return r;
            }
    }
    return notFound();
}

} // namespace quillet::standin
