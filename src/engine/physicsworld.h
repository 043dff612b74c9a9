#pragma once
// The physics world behind platform::Physics: box colliders in world space, a broad phase that
// stays cheap with thousands of colliders, contact starts found once per frame, and the
// character mover's collide-and-slide.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"

namespace engine {

// An axis-aligned box in world space.
struct Aabb {
    platform::Vec3 min, max;
    bool overlaps(const Aabb& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
               o.min.z < max.z;
    }
};

// World-space box of a collider: its object's position plus centre, size times the object's
// world scale; rotations are ignored (every box is axis-aligned).
Aabb world_box(const platform::Collider& c);

class PhysicsWorld final : public platform::Physics {
public:
    // A contact start found by step(): a is the moving collider (of two movers, the one that
    // joined first). Contacts come in the order the movers joined, then the others joined.
    struct Contact {
        platform::Collider* a;
        platform::Collider* b;
        bool trigger;  // either side is a trigger
    };

    PhysicsWorld();

    void set_layers_meet(platform::Layer a, platform::Layer b, bool meet) override;
    bool layers_meet(platform::Layer a, platform::Layer b) const override;

    // A collider joins when its object is alive and active in hierarchy and it is enabled, and
    // leaves when any of those ends or it is destroyed. Joining and leaving during a frame is fine.
    void add(platform::Collider& c);
    void remove(platform::Collider& c);
    // The collider's object (or an ancestor) moved: its box is refreshed at the next query. A
    // collider's box is also read when it joins (at the next query, so its size may be set right
    // after adding it) and, for moving colliders, at every step.
    void moved(platform::Collider& c);

    // Finds the contacts that started since the last step, in a deterministic order, into out.
    // A moving collider is swept from its box at the last step to its box now, unless it has just
    // joined or was put far away, over 32 units along an axis (then only its box now counts).
    void step(std::vector<Contact>& out);

    // Collide-and-slide of a box by delta against solid colliders whose layers meet `self`'s;
    // returns the applied movement and whether the downward part was stopped (grounded).
    platform::Vec3 sweep(const platform::Collider& self, platform::Vec3 delta, bool& grounded);

    std::size_t collider_count() const;

private:
    // One collider in the world. Slots are reused; seq (the join order) is what identifies a
    // membership, so a collider that leaves and joins again is a new partner for every contact.
    struct Record {
        platform::Collider* collider = nullptr;
        std::uint64_t seq = 0;
        Aabb box{};
        Aabb prev{};  // movers: the box at the last step
        bool moving = false;
        bool has_prev = false;
        bool dirty = false;
        bool large = false;                               // statics too big for the grid, kept in large_
        std::int32_t cx0 = 0, cz0 = 0, cx1 = 0, cz1 = 0;  // statics: the grid cells covered
        std::uint32_t stamp = 0;                          // last query that saw it
        std::vector<std::uint64_t> touching;              // movers: seqs overlapping at the last step
    };
    struct Candidate {
        std::uint64_t seq;
        std::int32_t slot;
        bool operator<(const Candidate& o) const { return seq < o.seq; }
    };

    void refresh(std::int32_t slot);
    void flush_moved(bool movers_too);  // refreshes the boxes of what moved since the last query
    void grid_insert(std::int32_t slot);
    void grid_erase(std::int32_t slot);
    // Slots of statics whose box may overlap region (each once), appended to out.
    void query_statics(const Aabb& region, std::vector<std::int32_t>& out);
    bool meets(const Record& a, const Record& b) const;

    std::array<std::uint32_t, 32> meet_{};  // bit b of meet_[a]: layers a and b meet
    std::vector<Record> records_;
    std::vector<std::int32_t> free_;
    std::vector<std::int32_t> movers_;  // in join order
    std::vector<std::int32_t> dirty_;
    std::vector<std::int32_t> large_;
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells_;  // only looked up, never walked
    std::uint64_t next_seq_ = 1;
    std::uint32_t stamp_ = 0;
    std::size_t count_ = 0;

    // Per-step scratch, kept to avoid allocating every frame.
    std::vector<std::int32_t> found_;
    std::vector<Candidate> now_;
    std::vector<std::int32_t> near_;  // statics near a sweep
};

}  // namespace engine
