#include "cardmgmt/uSortOrder.h"

#include <cstddef>

int SortMidpoint(int x, int y)
{
    const long long sum = static_cast<long long>(x) + y;
    return static_cast<int>(sum / 2 + (sum % 2 != 0 ? 1 : 0));
}

std::vector<TSortMove> DropSortMoves(const std::vector<TSortSibling> &siblings, int dragged,
                                     int target)
{
    std::vector<TSortSibling> s = siblings;
    const int count = static_cast<int>(s.size());
    std::vector<TSortMove> moves;
    if (dragged < 0 || dragged >= count || target < 0 || target >= count || dragged == target)
        return moves;
    const auto give = [&](int i, int sort) {
        moves.push_back({i, sort});
        s[static_cast<std::size_t>(i)].sort = sort;
    };
    const auto at = [&](int i) -> const TSortSibling & { return s[static_cast<std::size_t>(i)]; };
    const bool cards = at(target).card;
    // The next sibling after i, passing over the dragged one; -1 at the end.
    const auto next = [&](int i) {
        ++i;
        if (i == dragged)
            ++i;
        return i < count ? i : -1;
    };
    // Where moving up ends: no sibling, one of the other kind, or a local card.
    const auto ends = [&](int i) { return i < 0 || at(i).card != cards || at(i).sort == -1; };

    // Just before the target: between it and the sibling before it (the dragged one itself
    // counts), or 1 at the start.
    const int before = target - 1;
    const int a = before >= 0 && at(before).card == cards
                      ? SortMidpoint(at(target).sort, at(before).sort)
                      : 1;
    give(dragged, a);
    if (a < at(target).sort)
        return moves;

    // No room below the target: it moves up, and so may the siblings after it.
    int v = a + 100;
    const int n = next(target);
    if (ends(n)) {
        give(target, v);
        return moves;
    }
    if (at(n).sort > a + 1) {
        give(target, SortMidpoint(a, at(n).sort));
        return moves;
    }
    give(target, v);
    for (int i = n; !ends(i); i = next(i)) {
        if (at(i).sort > v + 1)
            break;
        v += 100;
        give(i, v);
    }
    return moves;
}
