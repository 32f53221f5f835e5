#pragma once

namespace engine {
class Node;
}

namespace game {

// The first "Player" on the "Agent" layer within `reach` of the unit's body
// (its feet to its head), or null. The kinds that act on their first touch of
// the crowd ask it when damage arrives first: a soldier's own contact rule
// may run before the kind hears of the collision, and the kind must still
// act on the touch before that damage counts.
engine::Node* TouchingPlayer(engine::Node& unit, float reach);

}  // namespace game
