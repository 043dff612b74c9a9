#include "engine/physicsworld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene.h"

namespace engine {

using platform::Collider;
using platform::Vec3;

namespace {

// Grid cells are squares of the ground plane (x, z): the street is long and flat, so sorting by
// height would buy nothing.
constexpr float kCell = 16.0f;
// A static box covering more cells than this (a long ground strip, a huge volume) is kept aside
// and tested against every query instead of being copied into every cell it covers.
constexpr std::int64_t kMaxCellsPerBox = 64;
// A query covering more cells than this walks the statics instead of the cells.
constexpr std::int64_t kMaxCellsPerQuery = 4096;
// A mover displaced further than this along an axis between two steps was placed there (a pooled
// arrow fired again, a recycled segment carrying an enemy), not moved: it is tested where it is
// now only, instead of hitting everything on the way.
constexpr float kTeleport = 32.0f;
// Collide-and-slide stops this short of a face, so that the next move starts outside it...
constexpr float kSkin = 0.001f;
// ...and a face up to this far behind the leading side still blocks, because far along the
// street a float no longer holds the skin and the box may end up just inside the face.
constexpr float kTouch = 0.01f;

float get(const Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
float& get(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

Vec3 centre(const Aabb& b) {
    return (b.min + b.max) * 0.5f;
}

Aabb merged(const Aabb& a, const Aabb& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

// Whether box `from` moved by d overlaps b at some moment of the move; faces that only touch do
// not count. Per axis the overlap holds for displacements strictly between lo and hi; the move
// is the segment t * d, t in [0, 1].
bool swept_overlaps(const Aabb& from, Vec3 d, const Aabb& b) {
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = get(b.min, axis) - get(from.max, axis);
        const float hi = get(b.max, axis) - get(from.min, axis);
        const float step = get(d, axis);
        if (step == 0) {
            if (!(lo < 0 && 0 < hi)) return false;
            continue;
        }
        const float t0 = (step > 0 ? lo : hi) / step;
        const float t1 = (step > 0 ? hi : lo) / step;
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter < leave && enter < 1 && leave > 0;
}

bool teleported(const Aabb& prev, const Aabb& now) {
    const Vec3 d = centre(now) - centre(prev);
    return !(std::abs(d.x) <= kTeleport && std::abs(d.y) <= kTeleport && std::abs(d.z) <= kTeleport);
}

// Clamped so that a box gone to infinity (or NaN) still maps to some cell.
std::int32_t cell_of(float v) {
    constexpr std::int32_t kLimit = 1 << 30;
    const float c = std::floor(v / kCell);
    if (!(c > -static_cast<float>(kLimit))) return -kLimit;
    if (!(c < static_cast<float>(kLimit))) return kLimit;
    return static_cast<std::int32_t>(c);
}

std::uint64_t cell_key(std::int32_t x, std::int32_t z) {
    return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(z);
}

std::int64_t cell_count(std::int32_t x0, std::int32_t z0, std::int32_t x1, std::int32_t z1) {
    return (std::int64_t{x1} - x0 + 1) * (std::int64_t{z1} - z0 + 1);
}

void erase_value(std::vector<std::int32_t>& v, std::int32_t value) {
    const auto it = std::find(v.begin(), v.end(), value);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

}  // namespace

Aabb world_box(const Collider& c) {
    const platform::SceneObject& o = c.object();
    const Vec3 s = o.world_scale();
    const Vec3 mid = o.position() + Vec3{c.center.x * s.x, c.center.y * s.y, c.center.z * s.z};
    const Vec3 half{std::abs(c.size.x * s.x) * 0.5f, std::abs(c.size.y * s.y) * 0.5f,
                    std::abs(c.size.z * s.z) * 0.5f};
    return {mid - half, mid + half};
}

PhysicsWorld::PhysicsWorld() {
    meet_.fill(~std::uint32_t{0});
}

void PhysicsWorld::set_layers_meet(platform::Layer a, platform::Layer b, bool meet) {
    const unsigned la = a & 31u, lb = b & 31u;
    if (meet) {
        meet_[la] |= 1u << lb;
        meet_[lb] |= 1u << la;
    } else {
        meet_[la] &= ~(1u << lb);
        meet_[lb] &= ~(1u << la);
    }
}

bool PhysicsWorld::layers_meet(platform::Layer a, platform::Layer b) const {
    return ((meet_[a & 31u] >> (b & 31u)) & 1u) != 0;
}

std::size_t PhysicsWorld::collider_count() const {
    return count_;
}

bool PhysicsWorld::meets(const Record& a, const Record& b) const {
    return &a.collider->object() != &b.collider->object() &&
           layers_meet(a.collider->layer, b.collider->layer);
}

void PhysicsWorld::add(Collider& c) {
    if (c.slot_ >= 0) return;
    std::int32_t slot;
    if (free_.empty()) {
        slot = static_cast<std::int32_t>(records_.size());
        records_.emplace_back();
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    Record& r = records_[static_cast<std::size_t>(slot)];
    r.collider = &c;
    r.seq = next_seq_++;
    r.box = world_box(c);
    r.moving =
        c.object().get<platform::Body>() != nullptr || c.object().get<platform::CharacterMover>() != nullptr;
    r.has_prev = false;
    r.touching.clear();
    // Read again at the next query: a collider added to a live object gets its size right after.
    r.dirty = true;
    dirty_.push_back(slot);
    c.slot_ = slot;
    ++count_;
    if (r.moving)
        movers_.push_back(slot);  // the newest seq, so movers_ stays in join order
    else
        grid_insert(slot);
}

void PhysicsWorld::remove(Collider& c) {
    if (c.slot_ < 0) return;
    const std::int32_t slot = c.slot_;
    Record& r = records_[static_cast<std::size_t>(slot)];
    if (r.moving)
        movers_.erase(std::find(movers_.begin(), movers_.end(), slot));
    else
        grid_erase(slot);
    r.collider = nullptr;
    r.dirty = false;
    r.touching.clear();
    free_.push_back(slot);
    c.slot_ = -1;
    --count_;
}

void PhysicsWorld::moved(Collider& c) {
    if (c.slot_ < 0) return;
    Record& r = records_[static_cast<std::size_t>(c.slot_)];
    if (r.dirty) return;
    r.dirty = true;
    dirty_.push_back(c.slot_);
}

void PhysicsWorld::flush_moved(bool movers_too) {
    // A slot may be listed twice if it was freed and reused while listed; the flag settles it.
    for (const std::int32_t slot : dirty_) {
        Record& r = records_[static_cast<std::size_t>(slot)];
        if (r.collider == nullptr || !r.dirty) continue;
        r.dirty = false;
        if (r.moving && !movers_too) continue;
        refresh(slot);
    }
    dirty_.clear();
}

void PhysicsWorld::refresh(std::int32_t slot) {
    Record& r = records_[static_cast<std::size_t>(slot)];
    r.box = world_box(*r.collider);
    if (r.moving) return;
    const std::int32_t x0 = cell_of(r.box.min.x), z0 = cell_of(r.box.min.z);
    const std::int32_t x1 = cell_of(r.box.max.x), z1 = cell_of(r.box.max.z);
    if (x0 == r.cx0 && z0 == r.cz0 && x1 == r.cx1 && z1 == r.cz1) return;
    grid_erase(slot);
    grid_insert(slot);
}

void PhysicsWorld::grid_insert(std::int32_t slot) {
    Record& r = records_[static_cast<std::size_t>(slot)];
    r.cx0 = cell_of(r.box.min.x);
    r.cz0 = cell_of(r.box.min.z);
    r.cx1 = cell_of(r.box.max.x);
    r.cz1 = cell_of(r.box.max.z);
    r.large = cell_count(r.cx0, r.cz0, r.cx1, r.cz1) > kMaxCellsPerBox;
    if (r.large) {
        large_.push_back(slot);
        return;
    }
    for (std::int32_t x = r.cx0; x <= r.cx1; ++x)
        for (std::int32_t z = r.cz0; z <= r.cz1; ++z) cells_[cell_key(x, z)].push_back(slot);
}

void PhysicsWorld::grid_erase(std::int32_t slot) {
    const Record& r = records_[static_cast<std::size_t>(slot)];
    if (r.large) {
        erase_value(large_, slot);
        return;
    }
    for (std::int32_t x = r.cx0; x <= r.cx1; ++x)
        for (std::int32_t z = r.cz0; z <= r.cz1; ++z) erase_value(cells_.find(cell_key(x, z))->second, slot);
}

void PhysicsWorld::query_statics(const Aabb& region, std::vector<std::int32_t>& out) {
    if (++stamp_ == 0) {
        for (Record& r : records_) r.stamp = 0;
        stamp_ = 1;
    }
    const std::int32_t x0 = cell_of(region.min.x), z0 = cell_of(region.min.z);
    const std::int32_t x1 = cell_of(region.max.x), z1 = cell_of(region.max.z);
    if (cell_count(x0, z0, x1, z1) > kMaxCellsPerQuery) {
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const Record& r = records_[i];
            if (r.collider != nullptr && !r.moving && region.overlaps(r.box))
                out.push_back(static_cast<std::int32_t>(i));
        }
        return;
    }
    for (std::int32_t x = x0; x <= x1; ++x) {
        for (std::int32_t z = z0; z <= z1; ++z) {
            const auto it = cells_.find(cell_key(x, z));
            if (it == cells_.end()) continue;
            for (const std::int32_t slot : it->second) {
                Record& r = records_[static_cast<std::size_t>(slot)];
                if (r.stamp == stamp_) continue;
                r.stamp = stamp_;
                if (region.overlaps(r.box)) out.push_back(slot);
            }
        }
    }
    for (const std::int32_t slot : large_)
        if (region.overlaps(records_[static_cast<std::size_t>(slot)].box)) out.push_back(slot);
}

void PhysicsWorld::step(std::vector<Contact>& out) {
    flush_moved(false);  // every mover's box is read just below

    // Each mover's move since the last step: from its box then (or its box now, when it has just
    // joined or was placed far away) to its box now.
    for (const std::int32_t m : movers_) {
        Record& r = records_[static_cast<std::size_t>(m)];
        r.box = world_box(*r.collider);
        if (!r.has_prev || teleported(r.prev, r.box)) r.prev = r.box;
    }

    for (std::size_t i = 0; i < movers_.size(); ++i) {
        Record& r = records_[static_cast<std::size_t>(movers_[i])];
        const Vec3 d = centre(r.box) - centre(r.prev);
        const Aabb region = merged(r.prev, r.box);
        now_.clear();

        found_.clear();
        query_statics(region, found_);
        for (const std::int32_t s : found_) {
            const Record& o = records_[static_cast<std::size_t>(s)];
            if (meets(r, o) && (r.box.overlaps(o.box) || swept_overlaps(r.prev, d, o.box)))
                now_.push_back({o.seq, s});
        }
        // A pair of movers belongs to the one that joined first; both moves are taken together.
        for (std::size_t j = i + 1; j < movers_.size(); ++j) {
            const Record& o = records_[static_cast<std::size_t>(movers_[j])];
            if (!meets(r, o) || !region.overlaps(merged(o.prev, o.box))) continue;
            const Vec3 rel = d - (centre(o.box) - centre(o.prev));
            if (r.box.overlaps(o.box) || swept_overlaps(r.prev, rel, o.prev))
                now_.push_back({o.seq, movers_[j]});
        }
        std::sort(now_.begin(), now_.end());

        // Both lists are sorted by seq: whatever is in now_ and was not touching is a start.
        auto was = r.touching.begin();
        for (const Candidate& c : now_) {
            while (was != r.touching.end() && *was < c.seq) ++was;
            if (was != r.touching.end() && *was == c.seq) continue;
            Collider* other = records_[static_cast<std::size_t>(c.slot)].collider;
            out.push_back({r.collider, other, r.collider->trigger || other->trigger});
        }
        r.touching.clear();
        for (const Candidate& c : now_) r.touching.push_back(c.seq);
    }

    for (const std::int32_t m : movers_) {
        Record& r = records_[static_cast<std::size_t>(m)];
        r.prev = r.box;
        r.has_prev = true;
    }
}

Vec3 PhysicsWorld::sweep(const Collider& self, Vec3 delta, bool& grounded) {
    flush_moved(true);
    grounded = false;
    Aabb box = world_box(self);
    const platform::SceneObject* own = &self.object();
    // The grid is read once for the whole move: each axis's step stays within the box swept by
    // all of delta, and picks its statics from those.
    Aabb reach = box;
    for (int axis = 0; axis < 3; ++axis) {
        get(reach.min, axis) += std::min(0.0f, get(delta, axis));
        get(reach.max, axis) += std::max(0.0f, get(delta, axis));
    }
    near_.clear();
    query_statics(reach, near_);
    Vec3 applied{};
    for (const int axis : {1, 0, 2}) {
        const float d = get(delta, axis);
        if (d == 0) continue;
        Aabb region = box;
        get(d > 0 ? region.max : region.min, axis) += d;

        found_.clear();
        for (const std::int32_t s : near_)
            if (region.overlaps(records_[static_cast<std::size_t>(s)].box)) found_.push_back(s);
        for (const std::int32_t m : movers_)
            if (region.overlaps(records_[static_cast<std::size_t>(m)].box)) found_.push_back(m);

        float allowed = d;
        for (const std::int32_t s : found_) {
            const Record& o = records_[static_cast<std::size_t>(s)];
            const Collider& other = *o.collider;
            if (other.trigger || &other.object() == own || !layers_meet(self.layer, other.layer)) continue;
            // A box already inside does not block: the mover walks out of what it was placed in.
            if (d > 0) {
                const float face = get(o.box.min, axis), lead = get(box.max, axis);
                if (face < lead - kTouch) continue;
                allowed = std::min(allowed, std::max(0.0f, face - lead - kSkin));
            } else {
                const float face = get(o.box.max, axis), lead = get(box.min, axis);
                if (face > lead + kTouch) continue;
                allowed = std::max(allowed, std::min(0.0f, face - lead + kSkin));
            }
        }
        if (axis == 1 && d < 0 && allowed > d) grounded = true;
        get(box.min, axis) += allowed;
        get(box.max, axis) += allowed;
        get(applied, axis) = allowed;
    }
    return applied;
}

}  // namespace engine
