/*
 * Keeps a packed R-tree of item boxes together with an overflow list of recent changes. build and
 * pack order the live boxes sort-tile-recursively into leaves and group every 16 into nodes, level
 * after level, up to one root. set and remove only change each item's state and the pending list,
 * so leaves of moved or removed items stay in the tree until the next pack. query walks the tree,
 * filters leaves by state, scans the pending list and returns sorted unique item numbers.
 */
#include "drawing/spatialIndex.h"

#include <algorithm>
#include <cmath>

namespace tambril::drawing {

namespace {

// Sort-tile-recursive order: slices by x centre, each slice by y centre.
template<class T, class BoxOf> void tileOrder(std::vector<T> &items, int fanout, BoxOf boxOf)
{
    const size_t n = items.size();
    // A page's worth or fewer needs no ordering.
    if (n <= size_t(fanout))
        return;
    const size_t pages = (n + size_t(fanout) - 1) / size_t(fanout);
    // 1000 items with fanout 16 give 63 pages, 8 slices and 128 items per slice.
    const size_t slices = size_t(std::ceil(std::sqrt(double(pages))));
    const size_t perSlice = slices * size_t(fanout);
    std::sort(items.begin(), items.end(),
              [&](const T &a, const T &b) { return boxOf(a).x0 + boxOf(a).x1 < boxOf(b).x0 + boxOf(b).x1; });
    for (size_t s = 0; s < n; s += perSlice) {
        const auto from = items.begin() + std::ptrdiff_t(s);
        const auto to = items.begin() + std::ptrdiff_t(std::min(n, s + perSlice));
        std::sort(from, to,
                  [&](const T &a, const T &b) { return boxOf(a).y0 + boxOf(a).y1 < boxOf(b).y0 + boxOf(b).y1; });
    }
}

} // namespace

void SpatialIndex::build(const std::vector<Box> &boxes)
{
    current_ = boxes;
    // Items with empty boxes are numbered but stay Absent and never reach a leaf.
    state_.assign(boxes.size(), Absent);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (!boxes[i].isEmpty())
            state_[i] = InTree;
    pack();
}

void SpatialIndex::pack()
{
    leaves_.clear();
    levels_.clear();
    pending_.clear();
    for (size_t i = 0; i < current_.size(); ++i) {
        // Pending items join the tree here; Absent ones are dropped from the new leaves.
        if (state_[i] == Pending)
            state_[i] = InTree;
        if (state_[i] == InTree)
            leaves_.push_back({current_[i], std::int64_t(i)});
    }
    // Leaves are reordered before grouping, so nodes with neighbouring boxes get neighbouring
    // leaves.
    tileOrder(leaves_, kFanout, [](const Leaf &l) -> const Box & { return l.box; });
    // Level 0: one node per run of kFanout leaves.
    std::vector<Node> level;
    for (size_t i = 0; i < leaves_.size(); i += kFanout) {
        Node node;
        node.first = std::int32_t(i);
        node.count = std::int32_t(std::min(leaves_.size() - i, size_t(kFanout)));
        for (int k = 0; k < node.count; ++k)
            node.box.add(leaves_[i + size_t(k)].box);
        level.push_back(node);
    }
    // No live boxes: levels_ stays empty and query relies on the pending list alone, which pack
    // has cleared.
    if (level.empty())
        return;
    levels_.push_back(std::move(level));
    while (levels_.back().size() > 1) {
        std::vector<Node> &below = levels_.back();
        // Reordering a level is allowed: its nodes point down by index into the level below, which
        // no longer moves, and only the new parents' indices refer to this order.
        tileOrder(below, kFanout, [](const Node &n) -> const Box & { return n.box; });
        std::vector<Node> up;
        for (size_t i = 0; i < below.size(); i += kFanout) {
            Node node;
            node.first = std::int32_t(i);
            node.count = std::int32_t(std::min(below.size() - i, size_t(kFanout)));
            for (int k = 0; k < node.count; ++k)
                node.box.add(below[i + size_t(k)].box);
            up.push_back(node);
        }
        // 1000 leaves build 63, then 4, then 1 node: depth 3.
        levels_.push_back(std::move(up));
    }
}

void SpatialIndex::set(std::int64_t item, const Box &box)
{
    // Negative numbers are ignored.
    if (item < 0)
        return;
    if (size_t(item) >= current_.size()) {
        current_.resize(size_t(item) + 1);
        // New slots in the gap before the item start Absent.
        state_.resize(size_t(item) + 1, Absent);
    }
    current_[size_t(item)] = box;
    if (box.isEmpty()) {
        // An emptied box takes the item out of results at once; its leaf or pending entry stays
        // but fails the state tests in query.
        state_[size_t(item)] = Absent;
        return;
    }
    // An item already Pending is not listed twice; one that went Absent and comes back is listed
    // again, and query removes the duplicate.
    if (state_[size_t(item)] != Pending) {
        state_[size_t(item)] = Pending;
        pending_.push_back(item);
    }
    // Repacking waits until the list exceeds 4096 plus an eighth of the items: 80000 items repack
    // at 14097 pending.
    if (pending_.size() > 4096 + current_.size() / 8)
        pack();
}

void SpatialIndex::remove(std::int64_t item)
{
    // Only the state changes; the stale leaf is skipped by query until the next pack drops it.
    if (item >= 0 && size_t(item) < state_.size())
        state_[size_t(item)] = Absent;
}

void SpatialIndex::query(const Box &box, std::vector<std::int64_t> &out) const
{
    out.clear();
    if (box.isEmpty())
        return;
    if (!levels_.empty()) {
        // Depth-first from the root: (level, node) pairs.
        std::vector<std::pair<int, std::int32_t>> stack;
        const int top = int(levels_.size()) - 1;
        // The root level holds one node after pack; every node on it is pushed all the same.
        for (std::int32_t i = 0; i < std::int32_t(levels_[size_t(top)].size()); ++i)
            stack.emplace_back(top, i);
        while (!stack.empty()) {
            const auto [level, index] = stack.back();
            stack.pop_back();
            const Node &node = levels_[size_t(level)][size_t(index)];
            // A node's box holds all boxes beneath it, so a miss prunes the whole subtree.
            if (!node.box.intersects(box))
                continue;
            if (level == 0) {
                for (std::int32_t k = node.first; k < node.first + node.count; ++k) {
                    const Leaf &leaf = leaves_[size_t(k)];
                    // A moved item's old leaf is skipped because its state is then Pending, not
                    // InTree.
                    if (state_[size_t(leaf.item)] == InTree && leaf.box.intersects(box))
                        out.push_back(leaf.item);
                }
            } else {
                for (std::int32_t k = node.first; k < node.first + node.count; ++k)
                    stack.emplace_back(level - 1, k);
            }
        }
    }
    // Pending items are checked one by one against their current boxes.
    for (const std::int64_t item : pending_)
        if (state_[size_t(item)] == Pending && current_[size_t(item)].intersects(box))
            out.push_back(item);
    // Sorting and removing duplicates gives the ascending order the header promises and drops an
    // item listed twice in pending_.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace tambril::drawing
