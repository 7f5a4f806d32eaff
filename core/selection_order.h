// The selection sort that the rankings and result lists use, at n log n.
//
// A selection sort takes, for each position in turn, the first entry of the remaining
// positions that no later entry beats, and exchanges it into place. Its order among
// equal keys is what the lists show, so it is kept exactly; only the search changes:
// a tournament tree over the positions holds, for every range, the position of its
// first best entry, and after each exchange only the two changed leaves are played
// again.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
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

// The same steps (the same exchanges, in the same order) when a number says how good an
// entry is, the smaller the better: better(a, b) is keys[a] < keys[b], where keys[p] is
// the number of the entry at position p and moves with it. With no NaN among them the
// numbers are in one order, and the selection sort then takes the entries of each number
// in turn, smallest first, and those of one number in the order of the positions they
// hold when the first of them is taken (each exchange moves only the entry taken and the
// one that stood in its place, whose number is larger). So the entries are sorted by
// number once (a radix sort of their bits, -0 as 0) and no tree is needed. With a NaN
// the tree runs.
template <typename Exchange>
void SelectionOrderByKey(int first, int steps, int end, std::vector<double> keys, Exchange exchange)
{
    const int n = end - first;
    if (n <= 0 || steps <= 0)
        return;
    if (steps > n)
        steps = n;
    struct Entry {
        uint64_t bits;  // in the order of the numbers
        int entry;      // its position before the first step, from first
    };
    std::vector<Entry> sorted(n);
    for (int e = 0; e < n; ++e) {
        const double key = keys[first + e];
        if (std::isnan(key)) {
            SelectionOrder(
                first, steps, end, [&keys](int a, int b) { return keys[a] < keys[b]; },
                [&keys, &exchange](int a, int b) {
                    std::swap(keys[a], keys[b]);
                    exchange(a, b);
                });
            return;
        }
        const uint64_t bits = std::bit_cast<uint64_t>(key + 0.0);  // -0 + 0 is 0
        sorted[e] = {bits >> 63 ? ~bits : bits | (uint64_t(1) << 63), e};
    }
    std::vector<Entry> spare(n);
    for (int shift = 0; shift < 64; shift += 8) {
        int counts[257] = {};
        for (const Entry& e : sorted)
            ++counts[((e.bits >> shift) & 0xFF) + 1];
        if (*std::max_element(counts + 1, counts + 257) == n)
            continue;  // one digit for all: this pass would move nothing
        for (int d = 1; d < 257; ++d)
            counts[d] += counts[d - 1];
        for (const Entry& e : sorted)
            spare[counts[(e.bits >> shift) & 0xFF]++] = e;
        sorted.swap(spare);
    }
    std::vector<int> at(n), where(n);  // the entry at a position, the position of an entry
    for (int e = 0; e < n; ++e)
        at[e] = where[e] = e;
    std::vector<int> held;
    int step = 0;
    for (int g = 0; step < steps; ) {
        int h = g + 1;
        while (h < n && sorted[h].bits == sorted[g].bits)
            ++h;
        held.clear();
        for (int k = g; k < h; ++k)
            held.push_back(where[sorted[k].entry]);
        std::sort(held.begin(), held.end());
        for (int p : held) {
            if (step == steps)
                break;
            if (p != step) {
                exchange(first + step, first + p);
                std::swap(at[step], at[p]);
                where[at[step]] = step;
                where[at[p]] = p;
            }
            ++step;
        }
        g = h;
    }
}
