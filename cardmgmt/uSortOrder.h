#pragma once
// Ordering siblings of the card page's tree by dragging one onto another. Sort values rise in
// display order; the dragged node takes a value just before the target's and, where no gap is
// left, the target and the nodes after it move up in steps of 100.
#include <vector>

// One sibling as the ordering sees it, in display order: departments first, then cards.
struct TSortSibling {
    int sort = 0;      // -1 for a local card, which cannot be ordered
    bool card = false; // a card; else a department
};

// A new sort value for the sibling at `index`.
struct TSortMove {
    int index = 0;
    int sort = 0;
    bool operator==(const TSortMove &) const = default;
};

// (x + y) / 2 in integer division, plus 1 when x + y is odd.
int SortMidpoint(int x, int y);

// The new sort values, in the order they are decided, for dropping siblings[dragged] onto
// siblings[target]: two different siblings of one kind, neither a local card. The dragged one
// is then shown just before the target.
std::vector<TSortMove> DropSortMoves(const std::vector<TSortSibling> &siblings, int dragged,
                                     int target);
