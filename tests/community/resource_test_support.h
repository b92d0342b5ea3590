#pragma once
// What the notices and shares tests share: the seeded organisation with resources of its own,
// the window opened for a department or a group once its first page is in, and the requests and
// messages to check.
#include "community/uResourceCommon.h"
#include "community/ufrmGroupResource.h"
#include "group_test_support.h"

#include <QTest>
#include <memory>

namespace quillet::test
{

class ResourceTest : public CardMgmtTest
{
  public:
    void TearDown() override
    {
        window.reset();
        CardMgmtTest::TearDown();
    }

    // A seed resource: a notice or share of the department or group `owner`.
    static Json::Value resource(const std::string &id, const std::string &owner, bool department,
                                int kind, const std::string &title)
    {
        Json::Value r;
        r["datumid"] = id;
        r["owner"] = owner;
        r["isdepart"] = department ? 1 : 0;
        r["restype"] = kind;
        r["title"] = title;
        r["remark"] = "正文 " + title;
        r["uploaddate"] = Json::Int64(1700000000000);
        return r;
    }

    // `count` notices of the research department ("研发部"), titled "公告 1" (oldest) upwards.
    static void addDepartmentNotices(Json::Value &seed, int count)
    {
        for (int i = 1; i <= count; ++i)
            seed["resources"].append(resource("r-d" + std::to_string(i), "d-rd", true,
                                              kResourceNotice, "公告 " + std::to_string(i)));
    }

    tagDEPARTMENT department()
    {
        tagDEPARTMENT d;
        d.departid = QStringLiteral("d-rd");
        d.departname = QStringLiteral("研发部");
        return d;
    }

    // The seed's managed group, or a joined one where the account is an ordinary member.
    tagEnumGroupParam group(int memlevel = 10)
    {
        tagEnumGroupParam g;
        g.groupid = memlevel >= 10 ? QStringLiteral("g-partners") : QStringLiteral("g-industry");
        g.groupname = memlevel >= 10 ? QStringLiteral("合作伙伴群") : QStringLiteral("行业交流群");
        g.memlevel = memlevel;
        return g;
    }

    // The window for the owner, shown, once its first page came in.
    void open(const tagResourceOwner &owner, int kind)
    {
        const size_t loads = bodiesOf("enumresource").size();
        window = std::make_unique<TfrmGroupResource>(nullptr, owner.Scope, kind, owner);
        window->show();
        // Its own first load, which starts a moment after the window shows, came back.
        ASSERT_TRUE(waitUntil([this, loads] {
            return bodiesOf("enumresource").size() > loads && !window->WaitForm;
        }));
    }

    QStringList titles() const
    {
        QStringList out;
        for (const auto &r : window->Rows)
            out << r.title;
        return out;
    }

    std::unique_ptr<TfrmGroupResource> window;
    tagDEPARTMENT dept = department();
};

} // namespace quillet::test
