// Ordering by dragging: the sort values a drop gives, as one table of sibling rows.
#include "cardmgmt/uSortOrder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

TEST(SortMidpoint, RoundsAnOddSumUp)
{
    EXPECT_EQ(SortMidpoint(1, 101), 51);
    EXPECT_EQ(SortMidpoint(2, 1), 2);
    EXPECT_EQ(SortMidpoint(201, 101), 151);
    EXPECT_EQ(SortMidpoint(2147483647, 2147483647), 2147483647); // no overflow on the way
}

struct DropCase {
    const char *name;
    std::vector<TSortSibling> siblings; // in display order
    int dragged;
    int target;
    std::vector<TSortMove> moves; // (index, new sort) in the order they are sent
};

TSortSibling D(int sort)
{
    return {sort, false};
}
TSortSibling C(int sort)
{
    return {sort, true};
}

const DropCase kDrops[] = {
    // The third of three departments onto the first: it starts the list at 1, the first moves
    // into the gap that follows.
    {"ThirdDepartmentOntoFirst", {D(1), D(101), D(201)}, 2, 0, {{2, 1}, {0, 51}}},
    // The first onto the third: there is room before the target, nothing else moves.
    {"FirstDepartmentOntoThird", {D(1), D(101), D(201)}, 0, 2, {{0, 151}}},
    // Cards without gaps: the target moves up past the dragged card, which is skipped.
    {"ThirdCardOntoSecondWithoutGaps", {C(1), C(2), C(3)}, 2, 1, {{2, 2}, {1, 102}}},
    // The first card after the departments has no card before it: the dragged one takes 1.
    {"CardOntoTheFirstCard", {D(1), D(101), C(5), C(9)}, 3, 2, {{3, 1}}},
    // No gap after the target: the siblings after it move up in steps of 100 until one has
    // room.
    {"NoGapsMovesTheFollowingUp",
     {C(1), C(2), C(3), C(4)},
     3,
     0,
     {{3, 1}, {0, 101}, {1, 201}, {2, 301}}},
    {"TheWalkStopsAtAGap", {C(1), C(2), C(300), C(301)}, 3, 0, {{3, 1}, {0, 101}, {1, 201}}},
    // Local cards (-1) are never renumbered: the walk stops before them.
    {"TheWalkStopsAtALocalCard", {C(1), C(2), C(-1)}, 1, 0, {{1, 1}, {0, 101}}},
    {"ALocalCardAfterTheTarget", {C(1), C(2), C(-1), C(-1)}, 1, 0, {{1, 1}, {0, 101}}},
    // The last department is followed by a card: moving up ends there.
    {"TheLastDepartmentBeforeTheCards", {D(1), D(2), C(1)}, 1, 0, {{1, 1}, {0, 101}}},
    {"TheWalkStopsAtTheCards", {D(1), D(2), D(3), C(1)}, 2, 0, {{2, 1}, {0, 101}, {1, 201}}},
    // Equal values below the target are no room either.
    {"ANeighbourJustAbove", {D(10), D(11), D(500)}, 2, 1, {{2, 11}, {1, 111}}},
    // The dragged sibling just before the target keeps its place and gets a value between.
    {"OntoTheNextSibling", {D(1), D(101), D(201)}, 0, 1, {{0, 51}}},
};

class DropSortMovesTable : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DropSortMovesTable, GiveTheValuesOfTheWorkedExamples)
{
    const DropCase &c = GetParam();
    EXPECT_EQ(DropSortMoves(c.siblings, c.dragged, c.target), c.moves);

    // Whatever moved, the new values put the dragged sibling just before the target, and the
    // siblings of its kind stay in ascending order.
    std::vector<int> sorts;
    for (const TSortSibling &s : c.siblings)
        sorts.push_back(s.sort);
    for (const TSortMove &m : c.moves)
        sorts[static_cast<size_t>(m.index)] = m.sort;
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(c.siblings.size()); ++i)
        if (i != c.dragged) {
            if (i == c.target)
                order.push_back(c.dragged);
            order.push_back(i);
        }
    const bool cards = c.siblings[static_cast<size_t>(c.target)].card;
    int previous = -2;
    for (int i : order) {
        const TSortSibling &s = c.siblings[static_cast<size_t>(i)];
        if (s.card != cards || sorts[static_cast<size_t>(i)] == -1)
            continue;
        EXPECT_LT(previous, sorts[static_cast<size_t>(i)]) << "at sibling " << i;
        previous = sorts[static_cast<size_t>(i)];
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, DropSortMovesTable, ::testing::ValuesIn(kDrops),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(DropSortMoves, NothingForAnIndexOutsideTheList)
{
    EXPECT_TRUE(DropSortMoves({D(1), D(101)}, 0, 2).empty());
    EXPECT_TRUE(DropSortMoves({D(1), D(101)}, 1, 1).empty());
}

} // namespace
