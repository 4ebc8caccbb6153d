// Laying out the city: a grid of blocks with streets between them, in three
// areas. Downtown, in the middle, is a ring of tall buildings round each
// block on a raised pavement; the outskirts round it are low houses with
// yards, small parks and open sand lots; the harbour strip along one edge is
// warehouses, stacked containers and cranes on a concrete quay by the water.
// Trees and street lamps stand along the pavements, open ground runs round
// the grid and a wall stands at the edge of the world.
//
// The plan is plain numbers, so scene builders and tests can find a street,
// a junction or a block without looking at the built objects. Buildings,
// pavements, walls and the ground get static colliders: the cars collide
// with them and the navigation mesh is built from them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace mivrel {

class GameObject;
class Scene;

struct CityPlan {
    int blocksX = 4, blocksZ = 4;  // blocks across (x) and along (z)
    float block = 58;              // side of a block, kerb to kerb, metres
    float street = 12;             // width of a street, kerb to kerb
    Vec3 corner{-140, 0, -140};    // the grid's lowest x and z: the outer kerb of the first street
    float margin = 60;             // open ground between the outer streets and the wall
    uint32_t seed = 1453;          // picks heights, facades and trees
    // Blocks (i, j) laid out as parks and as open sand lots; the others hold
    // buildings of their area.
    std::vector<std::pair<int, int>> parks{{0, 3}, {2, 0}, {3, 2}};
    std::vector<std::pair<int, int>> sands;
    // Downtown: the blocks from (downtownLo, downtownLo) to (downtownHi,
    // downtownHi); below 0, every block is downtown.
    int downtownLo = -1, downtownHi = -1;
    bool harbour = false;  // the last column of blocks (largest x) is the harbour strip

    // Centre line of the i-th street running along z (i = 0..blocksX), and
    // of the j-th street running along x (j = 0..blocksZ).
    float streetX(int i) const { return corner.x + street * 0.5f + i * (block + street); }
    float streetZ(int j) const { return corner.z + street * 0.5f + j * (block + street); }
    Vec3 junction(int i, int j) const { return {streetX(i), corner.y, streetZ(j)}; }
    Vec3 blockCenter(int i, int j) const {
        return {streetX(i) + (block + street) * 0.5f, corner.y, streetZ(j) + (block + street) * 0.5f};
    }
    // Extent of the street grid, outer kerb to outer kerb.
    float spanX() const { return blocksX * block + (blocksX + 1) * street; }
    float spanZ() const { return blocksZ * block + (blocksZ + 1) * street; }
    Vec3 center() const { return {corner.x + spanX() * 0.5f, corner.y, corner.z + spanZ() * 0.5f}; }
    // A point in the right-hand lane of the street along z at column i,
    // `along` metres from the centre of junction (i, j) towards +z.
    Vec3 laneAlongZ(int i, int j, float along) const {
        return {streetX(i) + street * 0.25f, corner.y, streetZ(j) + along};
    }
};

enum class CityArea { Downtown, Outskirts, Harbour };
enum class BlockKind { Buildings, Park, Houses, Sand, Harbour };

// The area block (i, j) lies in.
CityArea cityBlockArea(const CityPlan& plan, int i, int j);

struct CityBuilt {
    std::vector<GameObject*> buildings;  // towers, houses, warehouses
    std::vector<GameObject*> sandLots;   // the ground of each sand lot, by the order of plan.sands
    std::vector<BlockKind> blocks;       // by i * blocksZ + j
    int colliders = 0;                   // static colliders made
};

// What block (i, j) of the plan holds.
BlockKind cityBlockKind(const CityPlan& plan, int i, int j);

// Builds the whole city of the plan.
CityBuilt buildCity(Scene& s, const CityPlan& plan);

}  // namespace mivrel
