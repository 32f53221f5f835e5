#pragma once

#include "engine/render/Mesh.h"

namespace engine {

class Node;

// One mesh of every enabled mesh renderer on `root` and below (active nodes
// only), in `root`'s local space: a character built of parts becomes one mesh
// that draws in one call. Normals are carried through each part's transform.
Mesh MergeMeshes(const Node& root);

// Powers of two for animation maps: the smallest not below n (1 for n <= 1),
// and the closest to n (the lower one on a tie; 1 for n <= 1).
int NextPowerOfTwo(int n);
int ClosestPowerOfTwo(int n);

}  // namespace engine
