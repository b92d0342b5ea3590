// The stateful stand-in answers the group, resource and exhibition wrappers as a service would
// and keeps what they change.
#include "api_test_support.h"
#include "core/uDigest.h"
#include "group_test_support.h"
#include "standin/Organisation.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

class OrganisationGroupsTest : public SeededOrganisationTest
{
  protected:
    // Reduces a listing to its member ids in their order; an absent list gives an empty vector, so
    // a failed listing compares as no members.
    static std::vector<QString> idsOf(const std::optional<TRecordList<tagEnumGroupMemberParam>> &l)
    {
        std::vector<QString> ids;
        if (l)
            for (const auto &m : *l)
                ids.push_back(m.id);
        return ids;
    }
};

TEST_F(OrganisationGroupsTest, GroupsAreCreatedChangedAndListed)
{
    auto top = EnumAdminGroup("", 0, 0);
    ASSERT_TRUE(top);
    // The seeded organisation manages one top-level group with two members.
    ASSERT_EQ(top->size(), 1u);
    EXPECT_EQ(top->at(0).groupname, "合作伙伴群");
    EXPECT_EQ(top->at(0).memcount, 2);

    auto created = CreateGroup("新群", "说明", 0, 1, 1, "", 0, 0, 1, 0, "");
    ASSERT_TRUE(created);
    auto sub = CreateGroup("子群", "", 0, 0, 0, "", 0, 0, 0, 0, created->groupid);
    ASSERT_TRUE(sub);
    // An unknown parent refuses the creation.
    EXPECT_FALSE(CreateGroup("孤群", "", 0, 0, 0, "", 0, 0, 0, 0, "no-such-group"));

    const QStringList keys{"groupremark", "addmode"};
    // Only the remark and the add mode are named, so the new name passed here is dropped; the add
    // mode reads 0 afterwards.
    EXPECT_TRUE(ModifyGroup(created->groupid, "忽略", "新说明", "", 0, 0, 0, 0, 0, 0, &keys));
    auto info = GetGroupInfo(created->groupid, 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->groupname, "新群") << "a setting not named stays";
    EXPECT_EQ(info->groupremark, "新说明");
    EXPECT_EQ(info->addmode, 0);
    EXPECT_EQ(info->memlevel, 10);

    // The top level now holds the seeded group and the new one; the subgroup is listed only under
    // its parent.
    EXPECT_EQ(EnumAdminGroup("", 0, 0)->size(), 2u);
    auto children = EnumAdminGroup(created->groupid, 0, 0);
    ASSERT_TRUE(children);
    EXPECT_EQ(children->at(0).groupid, sub->groupid);

    auto joined = EnumGroup(0, 0);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->at(0).groupid, "g-industry");
    auto found = SearchGroup("群");
    ASSERT_TRUE(found);
    // The search for 群 matches at least the seeded group and the two created ones.
    EXPECT_GE(found->size(), 3u);
}

TEST_F(OrganisationGroupsTest, MembersAreAddedMovedAndRemoved)
{
    EXPECT_TRUE(AddGroupMember(
        "", "g-partners", {{.generalid = "c-zhao", .type = 0}, {.generalid = "c-wang", .type = 0}}))
        << "one already there counts as added";
    // The stored code is the last member's, -2318 for c-wang, which was already in the group;
    // c-zhao is the one added, at the end of the list.
    EXPECT_EQ(LastResultCode, -2318);
    EXPECT_EQ(idsOf(EnumGroupMember("g-partners", 0, 0)),
              (std::vector<QString>{"org-jia", "c-wang", "c-zhao"}));

    const QStringList moving{"c-zhao"};
    EXPECT_TRUE(MoveGroupMember("g-partners", "g-industry", &moving));
    EXPECT_EQ(idsOf(EnumGroupMember("g-partners", 0, 0)),
              (std::vector<QString>{"org-jia", "c-wang"}));

    EXPECT_TRUE(OutGroup("g-partners", "c-wang"));
    EXPECT_FALSE(OutGroup("g-industry", "org-demo"));
    EXPECT_EQ(LastResultCode, -2322);

    EXPECT_FALSE(InviteJoinGroup({"c-zhao", "org-jia", "nobody"}, "g-partners", ""));
    EXPECT_EQ(LastResultCode, -911);
    EXPECT_TRUE(InviteJoinGroup({"c-zhao", "org-jia"}, "g-partners", ""));

    auto baseInfo = GetCompanyBaseinfo("org-jia");
    ASSERT_TRUE(baseInfo);
    EXPECT_EQ(baseInfo->contacttel, "010-88888888");
}

TEST_F(OrganisationGroupsTest, JoiningAndAnsweringRequests)
{
    // The joined group and the organisation's internal group, and then the one joined here.
    EXPECT_EQ(EnumGroup(0, 0)->size(), 2u);
    // Joining answers with the code itself, 0 here, and the joined list grows from two to three
    // until the exit.
    EXPECT_EQ(JointoGroup("g-open", "你好", nullptr), 0);
    EXPECT_EQ(EnumGroup(0, 0)->size(), 3u);
    EXPECT_TRUE(ExitGroup("g-open"));
    EXPECT_EQ(EnumGroup(0, 0)->size(), 2u);

    auto applies = EnumApplyGroup(0, 0);
    ASSERT_TRUE(applies);
    ASSERT_EQ(applies->size(), 1u);
    EXPECT_EQ(applies->at(0).groupname, "合作伙伴群");
    // Agreeing to the single pending request adds org-yi at the end of the group's member list.
    EXPECT_TRUE(AgreeGroup(applies->at(0).authid, 0));
    // With no request left, the listing returns nothing while the code is 0.
    EXPECT_FALSE(EnumApplyGroup(0, 0));
    EXPECT_EQ(LastResultCode, 0);
    EXPECT_EQ(idsOf(EnumGroupMember("g-partners", 0, 0)).back(), "org-yi");
}

TEST_F(OrganisationGroupsTest, ContactsAndGroupCards)
{
    // The added contact becomes the second of the group's contacts for that organisation, and
    // deleting the seeded one leaves one.
    EXPECT_TRUE(AddGroupContact("g-partners", "org-demo", "c-wang"));
    auto contacts = EnumGroupContact("g-partners", "org-demo");
    ASSERT_TRUE(contacts);
    ASSERT_EQ(contacts->size(), 2u);
    EXPECT_EQ(contacts->at(1).name, "王五");
    EXPECT_TRUE(DelGroupContact("g-partners", "org-demo", "c-zhang"));
    EXPECT_EQ(EnumGroupContact("g-partners", "org-demo")->size(), 1u);

    const QString card = UploadCardGrp("<C><S><NO>1</NO></S></C>", "g-partners");
    ASSERT_FALSE(card.isEmpty());
    int type = -1;
    // The uploaded card comes back unchanged under the id the upload returned; a contact id also
    // yields a card, built from that contact.
    EXPECT_EQ(DownCardGroup(type, card, "g-partners"), "<C><S><NO>1</NO></S></C>");
    EXPECT_TRUE(DownCardGroup(type, "c-wang", "g-partners").contains("王五"));
    EXPECT_TRUE(Assigncards_group("g-partners"));
    EXPECT_FALSE(Assigncards_group("no-such-group"));
}

TEST_F(OrganisationGroupsTest, ANoticeWithAnAttachmentTravelsBothWays)
{
    // The fixture's MD5 is given when the file is registered, before its bytes are uploaded under
    // the returned resid.
    QFile fixture(fixturePath("api/attachment.bin"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray content = fixture.readAll();
    const QString md5 = QString::fromLatin1(Md5Hex(content.constData(), size_t(content.size())));

    const QString datum = GroupAddResource("g-partners", "季度资料", "见附件", kResourceShare, 1);
    ASSERT_FALSE(datum.isEmpty());
    auto file = GroupUploadGroupfile(datum, "资料.bin", md5);
    ASSERT_TRUE(file);
    QBuffer body(&content);
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    // The transfer reports the HTTP status, 200 here.
    EXPECT_EQ(UploadGroupFileData(file->resid, "0", body), 200);

    int total = 0;
    auto shares = GroupEnumResource(total, "g-partners", kResourceShare, 1, 20, "", 0, 1);
    ASSERT_TRUE(shares);
    // One share lists with total 1, and its details name the attachment registered above.
    EXPECT_EQ(total, 1);
    EXPECT_EQ(shares->at(0).title, "季度资料");
    auto info = GroupGetResourceInfo(datum, 2);
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->attachfiles);
    ASSERT_EQ(info->attachfiles->size(), 1u);
    EXPECT_EQ(info->attachfiles->at(0).filename, "资料.bin");

    QByteArray received;
    QBuffer out(&received);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_EQ(DownloadGroupFileData(info->attachfiles->at(0).resid, "0", out), 200);
    EXPECT_EQ(received, content);

    EXPECT_TRUE(Delgroupresource({datum}));
    // Deleting the resource also drops its file: its details are gone and fetching its bytes
    // throws an HttpError.
    EXPECT_FALSE(GroupGetResourceInfo(datum, 2));
    QBuffer again;
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    EXPECT_THROW(DownloadGroupFileData(file->resid, "0", again), platform::HttpError);
}

TEST_F(OrganisationGroupsTest, RightsAndReaders)
{
    const TAuthDatumIds rights{{.id = "c-wang", .subid = "g-partners", .level = 0},
                               {.id = "", .subid = "g-industry", .level = 999}};
    EXPECT_TRUE(AuthGroupDatum("g-partners", "r-welcome", &rights));
    auto listed = Enumgroupdatumright("r-welcome", "g-partners", 0, 0);
    ASSERT_TRUE(listed);
    EXPECT_EQ(show(listed), "[{c-wang,g-partners,0,王五,甲贸易公司,合作伙伴群} "
                            "{,g-industry,999,,,行业交流群}]");
    auto readers = EnumGroupDatumView("r-welcome", "g-partners", 259, 0, 0);
    ASSERT_TRUE(readers);
    EXPECT_EQ(show(readers), "[{c-wang,g-partners,王五,甲贸易公司,0,0}]");

    const TAuthDatumIds whole{{.id = "", .subid = "g-industry", .level = 999}};
    // Revoking the element with an empty id leaves only the contact's right.
    EXPECT_TRUE(Unauthgroupdatum("g-partners", "r-welcome", &whole));
    EXPECT_EQ(Enumgroupdatumright("r-welcome", "g-partners", 0, 0)->size(), 1u);

    const QString notice = AddDepartResource("d-rd", "部门通知", "", kResourceNotice, 0);
    ASSERT_FALSE(notice.isEmpty());
    const TAuthDatumIds cards{{.id = "c-zhang", .subid = "d-rd", .level = 0}};
    // A department resource is granted to a card in the same way, and its right lists under the
    // department.
    EXPECT_TRUE(Authcompanydatum("d-rd", notice, &cards));
    auto deptRights = EnumDepartDatumRight(notice, "d-rd", 0, 0);
    ASSERT_TRUE(deptRights);
    EXPECT_EQ(deptRights->at(0).subid, "d-rd");
    EXPECT_TRUE(Deldepartresource({notice}));
}

TEST_F(OrganisationGroupsTest, ExhibitionsAndTheirGroups)
{
    auto list = ListExhibitinfo();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->at(0).fsclass, "工业") << "listed under \"class\"";

    EXPECT_TRUE(AddExhibit("春季展", 1775000000000LL, 1775300000000LL, "北京", "北京", "", "", "",
                           "主办", "", "消费", "", ""));
    int total = -1;
    auto found = SearchExhibitinfo(total, 0, 0, "", "", "", 1, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
    // With a page size of 1 one item comes back, but total counts both matching exhibitions.
    EXPECT_EQ(total, 2);
    found = SearchExhibitinfo(total, 0, 0, "", "北京", "", 1, 50);
    ASSERT_TRUE(found);
    // The first result of the search by 北京 is taken as the new exhibition.
    const QString spring = found->at(0).exhibitid;

    auto full = GetExhibitinfo(spring);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->fsclass, "消费");
    // Every field is passed back unchanged except the city, which becomes 天津.
    EXPECT_TRUE(UpdateExhibit(spring, full->name, full->startdate, full->enddate, full->shenfen,
                              "天津", full->address, full->gallery, full->zhgk, full->organizer,
                              full->coorganizer, full->fsclass, full->url, full->logo));
    EXPECT_EQ(GetExhibitinfo(spring)->city, "天津");

    auto audience = CreateGroup("观众群", "", 0, 0, 0, "", 0, 0, 0, 0, "");
    ASSERT_TRUE(audience);
    EXPECT_TRUE(AddzhanhuiGroup(spring, audience->groupid, kExhbGroupAudience));
    auto linked = GetExhbListGroup(spring);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->at(0).grouptype, kExhbGroupAudience);
    EXPECT_TRUE(ExhbDeleteGroup(spring, audience->groupid));
    // Unlinking the only group leaves the exhibition with no group list.
    EXPECT_FALSE(GetExhbListGroup(spring));
    EXPECT_TRUE(GetGroupInfo(audience->groupid, 1)) << "the group itself stays";

    EXPECT_TRUE(ExhbDeleteExhb(spring));
    // Deleting the exhibition makes it unreadable.
    EXPECT_FALSE(GetExhibitinfo(spring));
}

} // namespace
} // namespace quillet::test
