// What the exhibition wrappers add to their keys: the service they talk to, the category's
// two reply keys, and the search total.
#include "api_test_support.h"
#include "group_test_support.h"

#include <gtest/gtest.h>

namespace quillet::test
{
namespace
{

using ExhibitionWrappers = ApiTest;
using standin::Service;

// The path is "/zhanhui/manage/" plus the method, the same prefix Conformance uses for the
// non-main service.
void answer(standin::StandIn &s, const std::string &method, const std::string &body)
{
    s.enqueue(Service::Exhibition, "/zhanhui/manage/" + method, standin::Reply::json(body));
}

TEST_F(ExhibitionWrappers, TheListReadsTheCategoryFromClassOnly)
{
    answer(*standIn, "listexhibitinfo",
           framed("listexhibitinfo", 0, R"({"list":[{"exhibitid":"e1","fsclass":"工业"}]})"));
    auto list = ListExhibitinfo();
    ASSERT_TRUE(list);
    // The item carries "fsclass", yet fsclass stays empty. The missing startdate reads as 0, and
    // the missing paging values read as page 1 of size 20.
    EXPECT_EQ(list->at(0).fsclass, "");
    EXPECT_EQ(list->at(0).startdate, 0);
    EXPECT_EQ(list->at(0).pageno, 1);
    EXPECT_EQ(list->at(0).pagesize, 20);

    answer(*standIn, "getexhibitinfo",
           framed("getexhibitinfo", 0, R"({"exhibitid":"e1","class":"工业"})"));
    auto one = GetExhibitinfo("e1");
    ASSERT_TRUE(one);
    // A single lookup whose reply holds "class":"工业" also leaves fsclass empty.
    EXPECT_EQ(one->fsclass, "");

    // Both calls must go to the exhibition service alone, two requests in call order.
    EXPECT_TRUE(standIn->requests(Service::Main).empty()) << "nothing goes to the main service";
    const auto sent = standIn->requests(Service::Exhibition);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, "") << "the list sends no keys";
}

TEST_F(ExhibitionWrappers, TheSearchTotalIsTheNumberOfAllMatches)
{
    int total = -1;
    answer(*standIn, "searchexhibitinfo",
           framed("searchexhibitinfo", 0, R"({"list":[],"tcount":0})"));
    // With no matches the call yields nothing, and total keeps the caller's -1 instead of being
    // set from tcount 0.
    EXPECT_FALSE(SearchExhibitinfo(total, 0, 0, "", "", "", 1, 50));
    EXPECT_EQ(total, -1) << "no match leaves the total alone";

    answer(
        *standIn, "searchexhibitinfo",
        framed(
            "searchexhibitinfo", 0,
            R"({"list":[{"exhibitid":"e1","name":"甲"},{"exhibitid":"e2","name":"乙"}],"tcount":77})"));
    // Page 2 of size 2 returns its two items, and total becomes tcount (77), not the page's
    // length.
    auto page = SearchExhibitinfo(total, 0, 0, "", "", "", 2, 2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), 2u);
    EXPECT_EQ(total, 77);
}

TEST_F(ExhibitionWrappers, LinkedGroupsAreAskedForAllAtOnce)
{
    answer(*standIn, "listzhanhuigroup",
           framed("listzhanhuigroup", 0,
                  R"({"list":[{"groupid":"g1","grouptype":19,"cardalias":"x","mycardid":"y"}]})"));
    auto groups = GetExhbListGroup("e1");
    ASSERT_TRUE(groups);
    // A grouptype of 19 in the reply must read as kExhbGroupAudience.
    EXPECT_EQ(groups->at(0).grouptype, kExhbGroupAudience);
    EXPECT_EQ(groups->at(0).cardalias, "") << "not read from this list";
    // The wrapper asks for page 1 with pagesize 10000, so all linked groups come back in a single
    // request.
    EXPECT_EQ(standIn->requests(Service::Exhibition).at(0).body,
              R"({"exhibitid":"e1","pageno":1,"pagesize":10000})"
              "\n");
}

} // namespace
} // namespace quillet::test
