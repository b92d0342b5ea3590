#pragma once
// What the group page's tests share: the seeded organisation (the card-management fixture),
// waiting for the page's loads, driving the modal dialogs it opens, and canned replies.
#include "cardmgmt/cardmgmt_test_support.h"
#include "common/UiWait.h"
#include "shell/ShellTestSupport.h"

#include <json/writer.h>
#include <ostream>
#include <string>

namespace quillet::test
{

// A request body as it went on the wire: compact, keys in order, texts as UTF-8.
inline std::string compactJson(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

// The next request of the method gets this result code and no value.
inline void refuseNext(standin::StandIn &standIn, const std::string &method, int code)
{
    standIn.enqueue(standin::Service::Main, "/qu/" + method,
                    standin::Reply::json(entry(method, code)));
}

} // namespace quillet::test
