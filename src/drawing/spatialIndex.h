// A packed R-tree over the boxes of a drawing's figures, so that painting a view and picking at a
// point cost what is in the view, not what is in the drawing. Built in one pass after reading
// (sort-tile-recursive packing); figures added or moved later wait in a short list that is
// searched directly, and the tree is packed again when that list grows.
#pragma once

#include "drawing/geometry.h"

#include <cstdint>
#include <vector>

namespace tambril::drawing {

class SpatialIndex {
public:
    // Items are numbered 0 .. boxes.size() - 1; an empty box is not indexed.
    void build(const std::vector<Box> &boxes);
    // Adds item (numbered after the last one) or gives an item a new box.
    void set(std::int64_t item, const Box &box);
    void remove(std::int64_t item);
    // Items whose boxes meet the box, in ascending order.
    void query(const Box &box, std::vector<std::int64_t> &out) const;
    std::int64_t size() const { return std::int64_t(current_.size()); }
    // Levels of the tree (a tree of one leaf has one), for tests.
    int depth() const { return int(levels_.size()); }

private:
    struct Node {
        Box box;
        std::int32_t first = 0; // first child in the level below (or first entry for a leaf)
        std::int32_t count = 0;
    };
    struct Leaf {
        Box box;
        std::int64_t item = 0;
    };
    enum State : std::uint8_t { InTree, Pending, Absent };
    void pack();

    static constexpr int kFanout = 16;
    std::vector<Box> current_;
    std::vector<State> state_;
    std::vector<Leaf> leaves_;
    std::vector<std::vector<Node>> levels_; // levels_[0] over leaves_, last level is the root's
    std::vector<std::int64_t> pending_;
};

} // namespace tambril::drawing
