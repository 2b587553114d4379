#pragma once
// Base of the actions that ask the physics scene for every collider a shape meets: where the shape
// stands (an object's position, or a point), the axes it is turned by, which layers it sees, and
// the array of objects it fills, each object once however many of its colliders are met. Once on
// entry, or every frame with everyFrame. A shape that cannot be queried (a size or distance below
// 0 or not a number) leaves the results as they were, with one error line per entry.

#include <span>
#include <string>
#include <vector>

#include "korvex/host/actions/repeating_action.h"
#include "korvex/host/math/quaternion.h"

namespace korvex {

class PhysicsQueryAction : public RepeatingAction {
public:
    /// world: the scene's axes; self: the axes of fromGameObject (the scene's when it gives none).
    enum class Space { world, self };
    /// Members "world", "self".
    static const EnumType& space_type();

    /// The shape stands at this object's position; none: at fromPosition.
    OwnerParam fromGameObject = OwnerParam::specified();
    VectorParam fromPosition;
    Space space = Space::world;
    /// Layer numbers to query (the layer-list mask).
    std::vector<IntParam> layerMask;
    BoolParam invertMask{false};
    /// Leave out the colliders of fromGameObject itself.
    BoolParam ignoreFromObject{true};
    /// Receives the objects met.
    ArrayParam storeObjects{Kind::GameObject};
    IntParam storeCount;
    EventParam foundEvent;
    EventParam nothingFoundEvent;

    /// One object met, with its distance along the query (0 for an overlap) and the index of the
    /// query's result it came from.
    struct Found {
        GameObject* object;
        float distance;
        std::size_t index;
        std::string path;
    };

    void on_enter() override {
        refused_ = false;
        RepeatingAction::on_enter();
    }

protected:
    /// Where the query stands: the object fromGameObject gives (or none), its position (or
    /// fromPosition), and the rotation of the axes `space` chooses.
    struct Placement {
        const GameObject* object = nullptr;
        Vector3 position;
        Quaternion rotation;
    };
    Placement placement() const;
    int layer_mask() const;

    void describe_origin(Fields& f, std::string_view shape);
    void describe_filter(Fields& f);
    void describe_results(Fields& f);

    /// Logs `message` as an error once per entry.
    void refuse(std::string_view message);

    /// Starts a new result.
    void clear_found() { found_count_ = 0; }
    /// Adds the object met by result `index` unless it is fromGameObject's own (with
    /// ignoreFromObject) or was added already (results come nearest first, so its nearest stays).
    void add_found(const Placement& at, GameObject* object, float distance, std::size_t index);
    /// Puts the objects met in order, by distance and then by path, writes them to storeObjects,
    /// storeCount and what store_more writes, and sends foundEvent or nothingFoundEvent.
    void publish();
    /// Writes the outputs of a derived action that go with the objects (found(), in order).
    virtual void store_more() {}
    /// The objects met, in order once published.
    std::span<const Found> found() const { return {found_.data(), found_count_}; }

private:
    // Kept from one query to the next, with the paths' buffers, so that a repeated query reuses them.
    std::vector<Found> found_;
    std::size_t found_count_ = 0;
    bool refused_ = false;
};

}  // namespace korvex
