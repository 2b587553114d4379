#pragma once
// Hands the objects of the colliders that overlap a sphere to the state machine one per entry of
// its state, for a loop of states that visits each in turn. The entry that starts a cycle runs the
// sphere query (engine log line "DoOverlap"); each entry then delivers the next object of that
// stored result ("getting index" and the index) and sends `loopEvent`; the entry after the last
// object sends `finishedEvent` and the next one starts a new cycle. A query that finds nothing
// sends `noOverlapEvent` twice, then `finishedEvent`. Always finishes in the enter hook.
//
// Objects destroyed since the query are skipped (docs/spatial.md); every other object of the
// stored result is delivered, even one that has moved away since.

#include <vector>

#include "korvex/host/runtime/action.h"
#include "korvex/host/services/collider_ref.h"

namespace korvex {

class GetNextPhysicsOverlapSphere final : public Action {
public:
    static constexpr std::string_view kClassName = "GetNextPhysicsOverlapSphere";

    /// The sphere's centre is this object's world position; none: `fromPosition`.
    OwnerParam fromGameObject = OwnerParam::specified();
    VectorParam fromPosition;
    /// In world units.
    FloatParam radius{1.0f};
    /// Layer numbers to query (the layer-list mask).
    std::vector<IntParam> layerMask;
    BoolParam invertMask{false};
    /// Receives the object delivered by this entry.
    GameObjectParam overlapingGameObject;
    EventParam loopEvent;
    EventParam noOverlapEvent;
    EventParam finishedEvent;

    void describe(Fields& f) override;
    void on_enter() override;

    /// One sphere query into `overlaps`; sends `noOverlapEvent` when it finds nothing.
    void DoOverlap();

    /// The result of the latest query, in the physics scene's order (the order colliders joined).
    const std::vector<ColliderRef>& overlaps() const { return overlaps_; }
    /// Index of the next object to deliver; 0: the next entry runs a new query.
    int nextOverlapIndex() const { return next_overlap_index_; }

private:
    std::vector<ColliderRef> overlaps_;
    int next_overlap_index_ = 0;
};

}  // namespace korvex
