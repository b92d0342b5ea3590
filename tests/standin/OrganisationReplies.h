#pragma once
// Reading requests and writing replies in the service's framing, for the stateful stand-in.
#include "standin/StandIn.h"

#include <json/value.h>
#include <string>
#include <utility>
#include <vector>

namespace quillet::standin::replies
{

// The code of a request the stand-in turns down.
constexpr int kRefused = -1;

// Members of a request object: a text, an integer, the texts of an array; "", 0 or nothing
// when the member is missing or of another kind.
std::string text(const Json::Value &v, const char *key);
long long number(const Json::Value &v, const char *key);
std::vector<std::string> texts(const Json::Value &v, const char *key);
long long nowMs();

// {"returns":[{name: {"returnCode": code[, "returnValue": value]}, ...}]}, one member per entry.
Reply entries(const std::vector<std::pair<std::string, int>> &codes,
              const Json::Value &value = Json::Value());
Reply done(const std::string &method, int code = 0, const Json::Value &value = Json::Value());
Reply notFound();
// The request object; an empty body is an empty object. False when it is not one.
bool parse(const std::string &body, Json::Value &out);
// The items of a page (pageno from 1; 0 and 0 mean everything).
Json::Value page(const std::vector<Json::Value> &all, long long pageno, long long perPage);
// {key: items, "tcount": number of items}.
Json::Value listOf(const char *key, const Json::Value &items);

} // namespace quillet::standin::replies
