// Contact tracking: after each step the dispatcher's manifolds are scanned
// into sorted collider pair keys and diffed with the previous step, which
// gives exact enter/stay/exit events without allocating; delivery copes with
// colliders that go away during a callback.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace Engine {

using namespace PhysicsDetail;

namespace {

// A point counts as a new contact when closer than this; a pair already in
// contact stays so while Bullet keeps any point (breaking threshold), which
// gives the enter/exit decision a little hysteresis.
constexpr float kEnterDistance = 0.005f;
// Points further apart than this are skipped altogether. Between the two distances a point only
// keeps an existing pair: a gap of 0.02 holds a pair that already touches but doesn't start one,
// and a gap of 0.05 does neither.
constexpr float kKeepDistance = 0.04f;

}  // namespace

// Works in three passes: collect points and pair keys, group them by key into m_next, then merge
// m_next with m_touching to fill m_events. The events refer to m_scan and m_points by index, so
// both must stay unchanged until DeliverEvents is done.
void PhysicsWorld::ScanContacts() {
    m_points.clear();
    m_scan.clear();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            const float distance = pt.getDistance();
            if (distance > kKeepDistance) continue;
            Collider* ca = ResolveCollider(a, pt.m_index0);
            Collider* cb = ResolveCollider(b, pt.m_index1);
            // A point needs two different colliders that both hold a slot. A slot of -1 cast to 64
            // bits would fill the whole key with ones and could not index m_slots.
            if (!ca || !cb || ca == cb || ca->m_slot < 0 || cb->m_slot < 0) continue;
            const auto sa = static_cast<uint64_t>(ca->m_slot);
            const auto sb = static_cast<uint64_t>(cb->m_slot);
            const uint32_t index = static_cast<uint32_t>(m_points.size());
            m_points.push_back({ToVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                                ToVec(pt.m_normalWorldOnB), distance});
            // The lower slot goes in the high half, so a pair has one key whichever way round
            // Bullet lists it: slots 7 and 3 give 3 << 32 | 7 both ways. The last field remembers
            // that A was the higher slot, which DeliverTo needs to orient the normal.
            m_scan.push_back({sa < sb ? (sa << 32 | sb) : (sb << 32 | sa), index, sa > sb});
        }
    }
    // Grouping needs equal keys side by side, and the diff and the binary search in Deliver need
    // ascending keys. Ties go by point index because std::sort doesn't keep the order of equal
    // entries.
    std::sort(m_scan.begin(), m_scan.end(), [](const ScanEntry& x, const ScanEntry& y) {
        return x.key != y.key ? x.key < y.key : x.point < y.point;
    });

    m_next.clear();
    // Each round takes one run of equal keys, so a pair spread over several manifolds becomes one
    // entry. One point under the enter distance is enough to mark the whole pair as close.
    for (uint32_t i = 0; i < m_scan.size();) {
        uint32_t j = i;
        bool close = false;
        while (j < m_scan.size() && m_scan[j].key == m_scan[i].key) {
            close = close || m_points[m_scan[j].point].distance < kEnterDistance;
            ++j;
        }
        const uint64_t key = m_scan[i].key;
        Collider* lo = m_slots[static_cast<size_t>(key >> 32)];
        Collider* hi = m_slots[static_cast<size_t>(key & 0xffffffffu)];
        m_next.push_back({key, i, j - i, lo->IsTrigger() || hi->IsTrigger(), close, EventType::None, 0});
        i = j;
    }

    // Diff with the previous step: exits first, then enters, then stays.
    m_events.clear();
    m_nextTouching.clear();
    // Both lists are sorted by key, so one walk settles it: a key only in m_touching has ended, a
    // key only in m_next is new, and a key in both goes on.
    size_t i = 0, j = 0;
    while (i < m_touching.size() || j < m_next.size()) {
        if (j == m_next.size() || (i < m_touching.size() && m_touching[i].key < m_next[j].key)) {
            const Pair& gone = m_touching[i++];
            // The pair leaves m_touching, so the event carries the record of who had an enter. If
            // nobody had one, nobody gets an exit.
            if (gone.delivered) m_events.push_back({EventType::Exit, gone.key, gone.trigger, gone.delivered, 0, 0});
        } else if (i == m_touching.size() || m_next[j].key < m_touching[i].key) {
            NextPair& fresh = m_next[j++];
            // A new pair that isn't close keeps type None and stays out of m_touching, so the next
            // step treats it as new again.
            if (fresh.close) fresh.type = EventType::Enter;
        } else {
            NextPair& kept = m_next[j++];
            const Pair& was = m_touching[i++];
            kept.delivered = was.delivered;
            // Bit 1 means the lower slot has had its enter, bit 2 the higher one; 3 is both. With
            // less than 3 the enter is queued again, and Deliver skips the side already served.
            // Closeness is not asked of a kept pair.
            kept.type = was.delivered == 3 ? EventType::Stay : EventType::Enter;
        }
    }
    for (const NextPair& n : m_next)
        if (n.type == EventType::Enter) m_events.push_back({EventType::Enter, n.key, n.trigger, 0, n.first, n.count});
    for (const NextPair& n : m_next)
        if (n.type == EventType::Stay) m_events.push_back({EventType::Stay, n.key, n.trigger, 3, n.first, n.count});
    // m_next is in key order, so the list built here is too, as the next diff and Deliver's search
    // require.
    for (const NextPair& n : m_next)
        if (n.type != EventType::None) m_nextTouching.push_back({n.key, n.trigger, n.delivered});
    m_touching.swap(m_nextTouching);
    m_cursor = 0;
}

// ---- delivery ---------------------------------------------------------------

void PhysicsWorld::DeliverEvents() {
    ++m_delivering;
    // The cursor is a member so that PurgePairsOf, when a callback leads to it, knows which events
    // are still pending.
    for (m_cursor = 0; m_cursor < m_events.size(); ++m_cursor) {
        // A copy, because PurgePairsOf can blank the stored entry while this event is being
        // delivered.
        const PendingEvent event = m_events[m_cursor];
        if (event.type != EventType::None) Deliver(event);
    }
    m_events.clear();
    m_cursor = 0;
    --m_delivering;
}

void PhysicsWorld::Deliver(const PendingEvent& event) {
    const auto loSlot = static_cast<size_t>(event.key >> 32);
    const auto hiSlot = static_cast<size_t>(event.key & 0xffffffffu);
    // A callback can empty a slot or let another collider take it, so the slot must still hold the
    // same pointer. The check compares pointers without dereferencing the collider.
    auto alive = [&](size_t slot, Collider* c) { return m_slots[slot] == c && c != nullptr; };
    Collider* lo = m_slots[loSlot];
    Collider* hi = m_slots[hiSlot];
    if (!lo || !hi) return;
    if (event.type == EventType::Exit) {
        if (event.delivered & 1) DeliverTo(lo, hi, EventType::Exit, event.trigger, &event);
        if ((event.delivered & 2) && alive(hiSlot, hi) && alive(loSlot, lo))
            DeliverTo(hi, lo, EventType::Exit, event.trigger, &event);
        return;
    }
    // Searched afresh after each callback: PurgePairsOf erases from m_touching, which would leave
    // an earlier Pair pointer stale.
    auto find = [&]() -> Pair* {
        auto it = std::lower_bound(m_touching.begin(), m_touching.end(), event.key,
                                   [](const Pair& p, uint64_t k) { return p.key < k; });
        return it != m_touching.end() && it->key == event.key ? &*it : nullptr;
    };
    Pair* pair = find();
    if (!pair) return;
    if (event.type == EventType::Enter) {
        if (!(pair->delivered & 1)) {
            // Set before the callback runs. If the callback removes the other collider,
            // PurgePairsOf sees that this side had its enter and sends it the exit.
            pair->delivered |= 1;
            DeliverTo(lo, hi, EventType::Enter, event.trigger, &event);
        }
        pair = find();
        if (!pair || !alive(loSlot, lo) || !alive(hiSlot, hi)) return;
        if (!(pair->delivered & 2)) {
            pair->delivered |= 2;
            DeliverTo(hi, lo, EventType::Enter, event.trigger, &event);
        }
        return;
    }
    DeliverTo(lo, hi, EventType::Stay, event.trigger, &event);
    if (find() && alive(loSlot, lo) && alive(hiSlot, hi)) DeliverTo(hi, lo, EventType::Stay, event.trigger, &event);
}

// Tells one side of a pair: first the components on the receiver's own object, then those on its
// body's object if that is a different one. PurgePairsOf passes a null event, so those exits come
// without contact points.
void PhysicsWorld::DeliverTo(Collider* receiver, Collider* other, EventType type, bool trigger,
                             const PendingEvent* event) {
    GameObject* own = receiver->GetGameObject();
    Rigidbody* body = receiver->m_body;
    GameObject* bodyObject = body && body->GetGameObject() != own ? body->GetGameObject() : nullptr;
    const int receiverSlot = receiver->m_slot;

    Collision collision;
    if (!trigger) {
        collision.collider = other;
        collision.rigidbody = other->m_body;
        collision.gameObject = other->GetGameObject();
        collision.transform = other->GetTransform();
        Vector3 mine = body ? body->m_preStepVelocity : Vector3(0.0f);
        Vector3 theirs = other->m_body ? other->m_body->m_preStepVelocity : Vector3(0.0f);
        // Velocity of the other as seen by the receiver; a collider without a body counts as
        // still. Falling at -5 along y onto a static floor gives +5.
        collision.relativeVelocity = theirs - mine;
        if (type == EventType::Enter) {
            // Bullet starts resolving a contact while it is still a few
            // millimetres open: report the faster of the last two steps (the impact).
            Vector3 before = (other->m_body ? other->m_body->m_earlierVelocity : Vector3(0.0f)) -
                             (body ? body->m_earlierVelocity : Vector3(0.0f));
            if (glm::dot(before, before) > glm::dot(collision.relativeVelocity, collision.relativeVelocity))
                collision.relativeVelocity = before;
        }
        if (type != EventType::Exit && event && event->count > 0) {
            const bool receiverIsLo = static_cast<uint64_t>(receiverSlot) == (event->key >> 32);
            m_contactScratch.resize(event->count);
            for (uint32_t k = 0; k < event->count; ++k) {
                const ScanEntry& entry = m_scan[event->first + k];
                const PointRecord& rec = m_points[entry.point];
                // A is the lower slot unless the entry is swapped. With A in slot 7 and B in slot
                // 3, the entry is swapped; receiver 3 is the lower slot, so true != true says it
                // is B, and the normal is negated to point toward it.
                const bool receiverIsA = receiverIsLo != entry.swapped;
                ContactPoint& cp = m_contactScratch[k];
                cp.point = rec.point;
                cp.normal = receiverIsA ? rec.normalTowardA : -rec.normalTowardA;
                cp.separation = rec.distance;
                cp.thisCollider = receiver;
                cp.otherCollider = other;
            }
            // Points into a buffer that later deliveries overwrite, so a handler must copy the
            // points it wants to keep.
            collision.contacts = m_contactScratch.data();
            collision.contactCount = static_cast<int>(event->count);
        }
    }

    auto deliverOn = [&](GameObject* go) {
        if (!go) return;
        const auto& components = go->Components();
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            // Components already marked for destruction still get exits, so they can undo what an
            // enter began.
            if (c->IsDestroyRequested() && type != EventType::Exit) continue;
            // A receiver that went away during an earlier callback gets no further enters or stays.
            if (type != EventType::Exit && receiver->m_world != this) return;
            if (trigger) {
                switch (type) {
                    case EventType::Enter: Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*other); }); break;
                    case EventType::Stay: Guard(c, "OnTriggerStay", [&] { c->OnTriggerStay(*other); }); break;
                    case EventType::Exit: Guard(c, "OnTriggerExit", [&] { c->OnTriggerExit(*other); }); break;
                    case EventType::None: break;
                }
            } else {
                switch (type) {
                    case EventType::Enter:
                        Guard(c, "OnCollisionEnter", [&] { c->OnCollisionEnter(collision); });
                        break;
                    case EventType::Stay: Guard(c, "OnCollisionStay", [&] { c->OnCollisionStay(collision); }); break;
                    case EventType::Exit: Guard(c, "OnCollisionExit", [&] { c->OnCollisionExit(collision); }); break;
                    case EventType::None: break;
                }
            }
        }
    };
    deliverOn(own);
    deliverOn(bodyObject);
}

// Must run while the collider is still in its slot, since the survivors' exits are given the
// pointer read from there.
void PhysicsWorld::PurgePairsOf(int slot) {
    if (slot < 0) return;
    const auto s = static_cast<uint64_t>(slot);
    auto involves = [s](uint64_t key) { return (key >> 32) == s || (key & 0xffffffffu) == s; };
    Collider* dying = m_slots[static_cast<size_t>(slot)];
    // Pairs touching now: the survivor gets its exit at once (if it had its enter).
    for (;;) {
        auto it = std::find_if(m_touching.begin(), m_touching.end(), [&](const Pair& p) { return involves(p.key); });
        if (it == m_touching.end()) break;
        const Pair pair = *it;
        // Erased before the callback, and the search restarts from the beginning, because the
        // callback may change m_touching itself.
        m_touching.erase(it);
        const bool dyingIsLo = (pair.key >> 32) == s;
        const uint64_t otherSlot = dyingIsLo ? (pair.key & 0xffffffffu) : (pair.key >> 32);
        // The survivor is the other side: if the dying collider has the lower slot, the survivor
        // is the higher one, bit 2.
        const uint8_t survivorBit = dyingIsLo ? 2 : 1;
        Collider* survivor = m_slots[static_cast<size_t>(otherSlot)];
        if (survivor && (pair.delivered & survivorBit))
            DeliverTo(survivor, dying, EventType::Exit, pair.trigger, nullptr);
    }
    // Events of this step not yet delivered.
    for (size_t k = m_cursor; k < m_events.size(); ++k) {
        PendingEvent& event = m_events[k];
        if (event.type == EventType::None || !involves(event.key)) continue;
        const EventType type = event.type;
        // Blanked rather than erased, so the indices DeliverEvents is walking stay valid. Pending
        // enters and stays are simply dropped.
        event.type = EventType::None;
        if (type != EventType::Exit) continue;
        const bool dyingIsLo = (event.key >> 32) == s;
        const uint64_t otherSlot = dyingIsLo ? (event.key & 0xffffffffu) : (event.key >> 32);
        const uint8_t survivorBit = dyingIsLo ? 2 : 1;
        Collider* survivor = m_slots[static_cast<size_t>(otherSlot)];
        if (survivor && (event.delivered & survivorBit))
            DeliverTo(survivor, dying, EventType::Exit, event.trigger, nullptr);
    }
}
}  // namespace Engine
