// The selection sort that the rankings and result lists use, at n log n.
//
// A selection sort takes, for each position in turn, the first entry of the remaining
// positions that no later entry beats, and exchanges it into place. Its order among
// equal keys is what the lists show, so it is kept exactly; only the search changes:
// a tournament tree over the positions holds, for every range, the position of its
// first best entry, and after each exchange only the two changed leaves are played
// again.
#pragma once

#include <vector>

// Runs the selection sort's steps for positions first, first + 1, ... (steps of them)
// over the entries at positions first to end - 1. better(a, b) is true when the entry
// now at position a is strictly better than the one at b; exchange(a, b) swaps the
// entries at a and b (every parallel array with them). Among equally good entries the
// one at the lower position wins, as the plain scan's strict comparison does.
template <typename Better, typename Exchange>
void SelectionOrder(int first, int steps, int end, Better better, Exchange exchange)
{
    const int n = end - first;
    if (n <= 0 || steps <= 0)
        return;
    if (steps > n)
        steps = n;
    int leaves = 1;
    while (leaves < n)
        leaves *= 2;
    // tree[1] is the root; leaves at [leaves, 2 * leaves); -1 is an empty slot.
    std::vector<int> tree(2 * leaves, -1);
    for (int i = 0; i < n; ++i)
        tree[leaves + i] = first + i;
    auto play = [&](int node) {
        const int a = tree[2 * node];
        const int b = tree[2 * node + 1];
        if (a < 0)
            tree[node] = b;
        else if (b < 0)
            tree[node] = a;
        else
            tree[node] = better(b, a) ? b : a;  // a lies before b: a wins a tie
    };
    for (int node = leaves - 1; node >= 1; --node)
        play(node);
    auto replay = [&](int position) {
        for (int node = (leaves + position - first) / 2; node >= 1; node /= 2)
            play(node);
    };
    for (int s = 0; s < steps; ++s) {
        const int i = first + s;
        const int best = tree[1];
        tree[leaves + s] = -1;  // position i is settled
        if (best != i) {
            exchange(i, best);
            replay(best);       // it now holds the entry that stood at i
        }
        replay(i);
    }
}
