// The pieces the notices and shares windows share: paging, times, the attachment's file name and
// save filter, and the rights changes between two recipient lists.
#include "community/uResourceCommon.h"

#include <ctime>
#include <gtest/gtest.h>

namespace
{

// Level defaults to 0, and the remaining three fields stay empty.
tagAuthDatumIdsParam entry(const char *id, const char *subid, int level = 0)
{
    return {QString::fromUtf8(id), QString::fromUtf8(subid), level, {}, {}, {}};
}

// Each entry is reduced to "id/subid", with the level left out. An empty id gives "/d2".
QStringList keys(const TAuthDatumIds &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.id + u'/' + e.subid;
    return out;
}

} // namespace

TEST(ResourcePaging, TwelveToAPageAndAtLeastOnePage)
{
    // The page count is total divided by 12, rounded up, with a minimum of one: 0 gives 1, 13
    // gives 2 and 25 gives 3.
    for (const auto &[total, pages] :
         {std::pair{0, 1}, {1, 1}, {11, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}})
        EXPECT_EQ(ResourcePageCount(total), pages) << total;
}

TEST(ResourceTimes, ServerMillisecondsReadAsLocalStandardTime)
{
    // The old value is saved and restored afterwards. CST-8 is the POSIX form of UTC+8, and tzset
    // makes the C library read it again.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "CST-8");
    tzset();
    // 1700000000 s is 2023-11-14 22:13:20 UTC, which at +8 is 06:13:20 the next day. The 999 ms
    // are dropped rather than rounded.
    EXPECT_EQ(ResourceTimeText(1700000000999), QStringLiteral("2023-11-15 06:13:20"));
    EXPECT_EQ(ResourceTimeText(0), QStringLiteral("1970-01-01 08:00:00"));
    // An unset TZ and an empty one differ, so each is restored in its own way.
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST(AttachmentNames, TheSaveFilterNamesTheExtensionCutToThreeCharacters)
{
    // The label is the extension after the last dot, cut to three characters: "docx" becomes "doc"
    // and "a.tar.gz" gives "gz". A name with no dot offers only all files.
    EXPECT_EQ(AttachmentSaveFilter(QStringLiteral("报告.docx")),
              QStringLiteral("doc|*.docx|所有文件|*.*"));
    EXPECT_EQ(AttachmentSaveFilter(QStringLiteral("a.tar.gz")),
              QStringLiteral("gz|*.gz|所有文件|*.*"));
    EXPECT_EQ(AttachmentSaveFilter(QStringLiteral("README")), QStringLiteral("所有文件|*.*"));
}

TEST(RecipientChanges, RevokeWhatIsNoLongerChosenAndGrantWhatIsNew)
{
    struct Case {
        const char *what;
        std::vector<tagAuthDatumIdsParam> current;
        bool currentIsNull;
        std::vector<tagAuthDatumIdsParam> chosen;
        QStringList revoke, grant;
    };
    // Revoke lists what is current but no longer chosen, and grant lists what is chosen but not
    // current, both keyed on id and subid. The level is not compared.
    const Case cases[] = {
        {"nothing before, nothing chosen", {}, true, {}, {}, {}},
        {"nothing before",
         {},
         true,
         {entry("c1", "d1"), entry("", "d2", 999)},
         {},
         {QStringLiteral("c1/d1"), QStringLiteral("/d2")}},
        {"unchanged", {entry("c1", "d1")}, false, {entry("c1", "d1")}, {}, {}},
        {"all taken away",
         {entry("c1", "d1"), entry("", "d2", 999)},
         false,
         {},
         {QStringLiteral("c1/d1"), QStringLiteral("/d2")},
         {}},
        {"one swapped",
         {entry("c1", "d1"), entry("c2", "d1")},
         false,
         {entry("c2", "d1"), entry("c3", "d1")},
         {QStringLiteral("c1/d1")},
         {QStringLiteral("c3/d1")}},
        {"same member under another owner",
         {entry("m1", "g-other")},
         false,
         {entry("m1", "g1")},
         {QStringLiteral("m1/g-other")},
         {QStringLiteral("m1/g1")}},
        {"level does not matter", {entry("", "d2", 0)}, false, {entry("", "d2", 999)}, {}, {}},
    };
    for (const Case &c : cases) {
        const TAuthDatumIds current(c.current.begin(), c.current.end());
        const tagRightsChange change =
            RightsDifference(c.currentIsNull ? nullptr : &current, c.chosen);
        EXPECT_EQ(keys(change.Revoke), c.revoke) << c.what;
        EXPECT_EQ(keys(change.Grant), c.grant) << c.what;
    }
}

TEST(ResourceOwners, ADepartmentIsAlwaysManagedAGroupTakesTheAccountsLevel)
{
    // A department owner always gets level 10, whereas a group takes its memlevel.
    tagDEPARTMENT d;
    d.departid = QStringLiteral("d-rd");
    d.departname = QStringLiteral("研发部");
    const tagResourceOwner dept = tagResourceOwner::Of(d);
    EXPECT_EQ(dept.Scope, kScopeDepartment);
    EXPECT_EQ(dept.Id, QStringLiteral("d-rd"));
    EXPECT_EQ(dept.Level, 10);

    tagEnumGroupParam g;
    g.groupid = QStringLiteral("g1");
    g.groupname = QStringLiteral("行业交流群");
    g.memlevel = 0;
    const tagResourceOwner group = tagResourceOwner::Of(g);
    EXPECT_EQ(group.Scope, kScopeGroup);
    EXPECT_EQ(group.Name, QStringLiteral("行业交流群"));
    EXPECT_EQ(group.Level, 0);
}
