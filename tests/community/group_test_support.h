#pragma once
// What the group page's tests share: the seeded organisation (the card-management fixture),
// waiting for the page's loads, driving the modal dialogs it opens, and canned replies.
#include "cardmgmt/cardmgmt_test_support.h"
#include "common/UiWait.h"
#include "shell/ShellTestSupport.h"

#include "api/uctrlGroup.h"

#include <QTest>
#include <QWidget>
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

// A join request of the seeded group, as the group page hands it to its dialogs.
inline TRecordList<tagEnumApplyParam> joinRequests()
{
    TRecordList<tagEnumApplyParam> list;
    tagEnumApplyParam r;
    r.authid = QStringLiteral("a-1");
    r.groupname = QStringLiteral("合作伙伴群");
    r.peer101 = QStringLiteral("乙制造厂");
    r.remark = QStringLiteral("我们是老客户 gy");
    list.push_back(r);
    return list;
}

// The seeded organisation with a shown window that dialogs belong to.
class DialogsOverAWindow : public CardMgmtTest
{
  public:
    void SetUp() override
    {
        CardMgmtTest::SetUp();
        window.setGeometry(60, 40, 1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kEventWaitMs));
    }

    QWidget window;
};

} // namespace quillet::test
