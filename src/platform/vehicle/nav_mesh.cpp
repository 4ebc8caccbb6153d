/*
 * Turns the physics world's static triangles into a tiled Detour mesh and answers nearest-point
 * and path queries on it. The tiles come from a whole build on several threads, from a baked file,
 * or from background workers whose results go in during fixedStep. Each of these runs prepare
 * first, then initMesh, then addTile, because the tile grid and the mesh origin must exist before
 * a tile can be placed. The flags started_, built_ and complete_ tell the entry points what is
 * left to do, and a new build or load begins with Impl::clear, which joins the workers before it
 * drops what they write to.
 */
#include "platform/vehicle/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/threads.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/file_util.h"

namespace mivrel {

namespace {

// A longer route is cut to its first 512 polygons. Its last polygon is then not the goal's, so
// findPath treats it like a goal out of reach and leads to the near end.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 64;
// Set on walkable polygons in buildTile and demanded by the query filter in Impl. A polygon
// without it is invisible to both nearestPoint and findPath.
constexpr unsigned short kDriveFlag = 1;

// Overloads pick the matching Recast free function from the pointer type, so one deleter serves
// all four kinds and the early returns in buildTile release what was allocated.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, HeightfieldDeleter>;

// Smallest b with 2^b >= n: for n = 5 it passes 1, 2 and 4 and stops at 8, giving 3. An n of 1 or
// less gives 0.
int bitsFor(int n) {
    int b = 0;
    while ((1 << b) < n) ++b;
    return b;
}

// A 64-bit hash of bytes, eight at a time: tells one geometry from
// another, and a whole file from a damaged one.
class Hash {
public:
    // Whole words go through memcpy because p need not be aligned. The tail starts from the count
    // of leftover bytes, so one zero byte (0x100) and two zero bytes (0x20000) hash differently;
    // with at most 7 left over, count and bytes fit in 64 bits.
    void bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (; n >= 8; c += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, c, 8);
            mix(w);
        }
        uint64_t tail = n;
        for (size_t i = 0; i < n; ++i) tail = tail << 8 | c[i];
        mix(tail);
    }
    template <class T>
    void values(const std::vector<T>& v) {
        // The length goes in first, so moving an element from the end of one vector to the start
        // of the next changes the hash even though the joined bytes are the same.
        const uint64_t n = v.size();
        bytes(&n, sizeof n);
        if (!v.empty()) bytes(v.data(), v.size() * sizeof(T));
    }
    template <class T>
    void value(const T& v) {
        // Hashes the raw memory of v, so a type with padding must have been cleared beforehand or
        // equal values could give different hashes.
        bytes(&v, sizeof v);
    }
    // Works on a copy of the state, so asking for the result does not disturb it.
    uint64_t done() const {
        uint64_t h = h_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }

private:
    uint64_t h_ = 0x9e3779b97f4a7c15ULL;
    void mix(uint64_t w) {
        h_ ^= w * 0x87c37b91114253d5ULL;
        h_ = (h_ << 31 | h_ >> 33) * 0x4cf5ad432745937fULL;
    }
};

// The baked file: a magic word, the fingerprint of the geometry and
// settings it was made from, the tiles in tile order (each its size and
// its Detour data, size 0 for a tile with nothing to drive on), and a hash
// of all that before it.
constexpr char kBakedMagic[8] = {'M', 'V', 'N', 'A', 'V', 'M', 'S', '1'};
// Magic at 0, fingerprint at 8, tile count at 16, first tile at 20. loadBaked reads these offsets
// as plain numbers, so a change here must be made there and in bake too.
constexpr size_t kBakedHeader = 8 + 8 + 4;
constexpr size_t kMaxBakedBytes = size_t(256) << 20;

// Lowest byte first whatever the machine: 258 is written as 2, 1, 0, 0. get starts from the
// highest byte and arrives at 258 again.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint64_t get(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

}  // namespace

// What a build works from, gathered on the main thread and read-only
// afterwards: the world's static triangles, the Recast configuration and
// the triangles over each tile.
struct NavMesh::Plan {
    std::vector<Vec3> wv;
    std::vector<int> wt;
    std::vector<float> verts;
    std::vector<unsigned char> allAreas;
    std::vector<std::vector<int>> bins;  // triangle indices per tile, row by row
    // Position k in this list is also the index into Impl::made and isMade, while the value stored
    // there is the tile number t that bins and makeTile expect.
    std::vector<int> order;              // tiles in the order they are made
    // Shared by all tiles. The height range is final here, but the x and z bounds are filled in
    // per tile on buildTile's own copy.
    rcConfig cfg;
    float bmin[3], bmax[3];
    float tileWorld = 0;
    int tilesX = 0, tilesZ = 0;
    uint64_t fingerprint = 0;  // of all the tiles are made from
    int tileTotal() const { return tilesX * tilesZ; }
};

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;

    // The background build: workers take tiles from `next` and leave what
    // they made in `ready`; the main thread adds it to the mesh.
    std::shared_ptr<const Plan> plan;
    // A copy taken before the workers start, so changing the public settings during a build cannot
    // mix two configurations in one mesh.
    NavMeshSettings buildSettings;
    std::vector<std::thread> workers;
    std::atomic<int> next{0};
    std::atomic<bool> cancel{false};
    // Guards made and isMade while workers run. tilesDone and steps need no lock, as the workers
    // do not touch them.
    std::mutex readyMutex;
    std::condition_variable madeOne;
    std::vector<std::vector<unsigned char>> made;  // by place in the plan's order
    std::vector<char> isMade;
    int tilesDone = 0;  // added to the mesh, in the plan's order
    int steps = 0;      // physics steps since the build started
    std::chrono::steady_clock::time_point started;

    Impl() { filter.setIncludeFlags(kDriveFlag); }
    ~Impl() { clear(); }
    // Workers look at cancel before taking a tile, so each finishes the one in hand and the join
    // waits at most that long. The flag is lowered again afterwards, or the next build's workers
    // would quit at once.
    void stopWorkers() {
        cancel = true;
        for (std::thread& t : workers) t.join();
        workers.clear();
        cancel = false;
    }
    void clear() {
        // Must come first: a running worker still writes into made and isMade, which are emptied
        // below.
        stopWorkers();
        plan.reset();
        made.clear();
        isMade.clear();
        tilesDone = 0;
        steps = 0;
        // The query keeps a pointer to the mesh, so it goes before the mesh does.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
    }

    // The triangles and walkable flags of tile t.
    static void tileTriangles(const Plan& p, int t, std::vector<int>& tris, std::vector<unsigned char>& areas) {
        // Only the indices are per tile; they still point into the plan's full vertex array. The
        // caller's buffers are reused from tile to tile to save allocations.
        tris.clear();
        areas.clear();
        for (int i : p.bins[size_t(t)]) {
            tris.insert(tris.end(), {p.wt[i * 3], p.wt[i * 3 + 1], p.wt[i * 3 + 2]});
            areas.push_back(p.allAreas[i]);
        }
    }

    std::vector<unsigned char> makeTile(rcContext& ctx, const Plan& p, int t, std::vector<int>& tris,
                                        std::vector<unsigned char>& areas) const {
        // Tiles are numbered row by row along x: with tilesX = 10, tile 23 is column 3, row 2.
        // prepare fills the bins with the same numbering.
        tileTriangles(p, t, tris, areas);
        return buildTile(ctx, buildSettings, p.cfg, p.verts, tris, areas, t % p.tilesX, t / p.tilesX, p.bmin,
                         p.tileWorld);
    }

    bool addTile(const std::vector<unsigned char>& d) { return addTile(d.data(), d.size()); }
    bool addTile(const unsigned char* bytes, size_t size) {
        // An empty tile is reported as false, the same as a refused one. The whole and background
        // builds just pass over it, while loadBaked tests for size 0 before calling.
        if (size == 0 || size > size_t(INT32_MAX)) return false;
        // Detour writes its links into the tile's memory and, with DT_TILE_FREE_DATA, releases it
        // with dtFree. It therefore needs its own copy from dtAlloc; if addTile fails, the copy is
        // still ours to free.
        auto* data = static_cast<unsigned char*>(dtAlloc(int(size), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, bytes, size);
        if (dtStatusFailed(mesh->addTile(data, int(size), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return false;
        }
        return true;
    }

    bool initMesh(const Plan& p) {
        // Tile and polygon numbers share 22 bits of a polygon reference, since Detour's init wants
        // at least 10 of the 32 left for its salt. With 100 tiles, 7 bits give 128 tile slots and
        // the other 15 allow 32768 polygons per tile.
        const int tileBits = std::min(14, bitsFor(p.tileTotal()));
        const int polyBits = 22 - tileBits;
        dtNavMeshParams params;
        std::memset(&params, 0, sizeof params);
        rcVcopy(params.orig, p.bmin);
        params.tileWidth = p.tileWorld;
        params.tileHeight = p.tileWorld;
        params.maxTiles = 1 << tileBits;
        params.maxPolys = 1 << polyBits;
        mesh = dtAllocNavMesh();
        query = dtAllocNavMeshQuery();
        // The 4096 is the query's pool of search nodes. A search that uses them up still returns
        // the best partial path, which findPath handles as a goal out of reach.
        if (!mesh || dtStatusFailed(mesh->init(&params)) || !query || dtStatusFailed(query->init(mesh, 4096))) {
            clear();
            return false;
        }
        return true;
    }

    // One tile's Detour data, or nothing when the tile has no drivable
    // ground. Runs on worker threads: touches nothing shared.
    static std::vector<unsigned char> buildTile(rcContext& ctx, const NavMeshSettings& s, const rcConfig& base,
                                                const std::vector<float>& verts, const std::vector<int>& tris,
                                                const std::vector<unsigned char>& areas, int tx, int tz,
                                                const float* origin, float tileWorld) {
        if (tris.empty()) return {};
        rcConfig cfg = base;
        // The tile is built larger by the border on each side, so erosion and filtering at its
        // edge see the neighbour's ground. Without that, every tile would shrink away from its own
        // edge and the tiles would not join up.
        const float pad = float(cfg.borderSize) * cfg.cs;
        cfg.bmin[0] = origin[0] + tx * tileWorld - pad;
        cfg.bmin[2] = origin[2] + tz * tileWorld - pad;
        cfg.bmax[0] = origin[0] + (tx + 1) * tileWorld + pad;
        cfg.bmax[2] = origin[2] + (tz + 1) * tileWorld + pad;

        RcPtr<rcHeightfield> hf(rcAllocHeightfield());
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return {};
        if (!rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), tris.data(), areas.data(),
                                  int(tris.size() / 3), *hf, cfg.walkableClimb))
            return {};
        // This filter gives walkable marks to low steps such as kerbs, while the next two take
        // marks away at drops and under low ceilings. Run later, it could give back what they had
        // removed.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return {};
        // The compact field holds what the remaining steps need, so the spans are freed now to
        // keep memory down while several workers build at once.
        hf.reset();
        // Pulls the walkable area in by the agent's radius, so that a path for its centre leaves
        // room for its body.
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
        // The monotone split needs no distance field, which is why none is built before it.
        if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};
        RcPtr<rcContourSet> cset(rcAllocContourSet());
        if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return {};
        if (cset->nconts == 0) return {};
        RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
        if (pmesh->npolys == 0) return {};
        // No detail mesh: the polygons' own heights serve cars well enough,
        // and Detour makes the detail triangles from them.
        for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kDriveFlag : 0;

        dtNavMeshCreateParams p;
        std::memset(&p, 0, sizeof p);
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = pmesh->flags;
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        // These three are in world units, unlike the cell counts in cfg, and end up in the tile's
        // header. That is why prepare hashes them separately.
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentMaxClimb;
        p.tileX = tx;
        // Detour's second tile coordinate is the row along the world's z, not height.
        p.tileY = tz;
        p.tileLayer = 0;
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&p, &data, &size)) return {};
        std::vector<unsigned char> out(data, data + size);
        dtFree(data);
        return out;
    }
};

NavMesh::NavMesh(Scene& scene) : impl_(std::make_unique<Impl>()), scene_(scene) {}

NavMesh::~NavMesh() = default;

namespace {
void tellBakedFileUnused(const std::string& file) {
    Log::diagnostic("navigation mesh: " + file +
                    " is missing or was baked from other geometry; the mesh is made as the scene runs");
}
}  // namespace

// Does nothing if prepareOffThread has already started a build. Otherwise the baked file has
// precedence, then the tiled background build or the whole build on the spot.
void NavMesh::sceneBuilt() {
    if (started_) return;
    if (!settings.bakedFile.empty() && !triedBaked_ && loadBaked(settings.bakedFile)) return;
    if (!settings.bakedFile.empty()) tellBakedFileUnused(settings.bakedFile);
    if (settings.background) startBackgroundBuild();
    else build();
}

void NavMesh::prepareOffThread() {
    // A small mesh is made here whole, so the scene arrives with it; so is
    // a baked one read. One made by tiles in the background (a big city)
    // starts making them here, so they are under way while the loading
    // screen shows (they still go in on the schedule of the scene's
    // physics steps).
    if (started_ || built_) return;
    if (!settings.bakedFile.empty()) {
        // Remembered so that sceneBuilt does not read and check the same file a second time.
        triedBaked_ = true;
        if (loadBaked(settings.bakedFile)) return;
    }
    if (settings.background) {
        if (!settings.bakedFile.empty()) tellBakedFileUnused(settings.bakedFile);
        startBackgroundBuild();
    } else {
        build();
    }
}

void NavMesh::fixedStep(float) {
    // If a step arrives before any build was started, the whole mesh is made within that step,
    // whatever settings.background says.
    if (!started_) {
        build();
        return;
    }
    if (!complete_) addReadyTiles();
}

bool NavMesh::empty() const { return polygonCount() == 0; }

int NavMesh::tileCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh& m = *impl_->mesh;
    // The slot count is a power of two, usually above the number of tiles, so slots without a
    // header are unused and skipped.
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header) ++n;
    }
    return n;
}

int NavMesh::polygonCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh& m = *impl_->mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* t = m.getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

// Fills the plan from the scene and the settings. Returns false when there are no static triangles
// or the chosen area misses them. loadBaked runs it too, as only the current geometry can show
// whether a file still fits.
bool NavMesh::prepare(Plan& plan) {
    const NavMeshSettings& s = settings;
    scene_.module<PhysicsWorld>().collectStaticTriangles(plan.wv, plan.wt);
    if (plan.wt.empty()) return false;
    const std::vector<Vec3>& wv = plan.wv;
    const std::vector<int>& wt = plan.wt;

    plan.verts.resize(wv.size() * 3);
    float* bmin = plan.bmin;
    float* bmax = plan.bmax;
    for (int k = 0; k < 3; ++k) bmin[k] = 1e30f, bmax[k] = -1e30f;
    for (size_t i = 0; i < wv.size(); ++i) {
        const float v[3] = {wv[i].x, wv[i].y, wv[i].z};
        for (int k = 0; k < 3; ++k) {
            plan.verts[i * 3 + k] = v[k];
            bmin[k] = std::min(bmin[k], v[k]);
            bmax[k] = std::max(bmax[k], v[k]);
        }
    }
    // The area's y is the world's z. An area with min above max on either axis counts as not set,
    // and the bounds of all triangles stay in force.
    if (s.areaMin.x <= s.areaMax.x && s.areaMin.y <= s.areaMax.y) {
        bmin[0] = std::max(bmin[0], s.areaMin.x), bmax[0] = std::min(bmax[0], s.areaMax.x);
        bmin[2] = std::max(bmin[2], s.areaMin.y), bmax[2] = std::min(bmax[2], s.areaMax.y);
        if (bmin[0] >= bmax[0] || bmin[2] >= bmax[2]) return false;
    }

    rcConfig& cfg = plan.cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounded against the agent: height and radius up, climb down. With cells 0.2 high, a height
    // of 1.5 becomes 8 cells (1.6) and a climb of 0.5 becomes 2 (0.4), so the mesh does not
    // promise more than the agent can do.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    cfg.minRegionArea = s.minRegionCells;
    cfg.mergeRegionArea = s.mergeRegionCells;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = std::max(16, s.tileCells);
    // The border must cover the erosion radius with a few cells to spare. A radius of 4 cells
    // gives 7, and a tile of 128 cells is then rasterized as 142 by 142.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.bmin[1] = bmin[1];
    cfg.bmax[1] = bmax[1];

    plan.tileWorld = float(cfg.tileSize) * cfg.cs;
    const float tileWorld = plan.tileWorld;
    // Rounded up, so the last tile may reach past the bounds: 250 m with tiles of 40 m gives 7. At
    // least one tile is kept even for a flat extent.
    plan.tilesX = std::max(1, int(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    plan.tilesZ = std::max(1, int(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
    const int tilesX = plan.tilesX, tilesZ = plan.tilesZ;

    // Walkable triangles: flat enough either way up (meshes made in code
    // are not always wound the same way).
    const float cosSlope = std::cos(s.agentMaxSlope * kDeg2Rad);
    const int ntris = int(wt.size() / 3);
    plan.allAreas.resize(size_t(ntris));
    for (int i = 0; i < ntris; ++i) {
        Vec3 a = wv[wt[i * 3]], b = wv[wt[i * 3 + 1]], c = wv[wt[i * 3 + 2]];
        Vec3 n = cross(b - a, c - a);
        float l = n.length();
        const bool low = std::min({a.y, b.y, c.y}) <= s.maxDriveHeight;
        // Testing l > 0 first keeps a triangle without area from dividing by zero. Triangles that
        // are not walkable stay in the bins as RC_NULL_AREA, since walls and roofs must still
        // block the ground around them.
        plan.allAreas[size_t(i)] = low && l > 0 && std::fabs(n.y) / l > cosSlope ? RC_WALKABLE_AREA : RC_NULL_AREA;
    }

    // Triangles binned by the tiles they cover (border included); those
    // outside the meshed area are left out.
    const float pad = float(cfg.borderSize) * cfg.cs;
    plan.bins.assign(size_t(tilesX) * tilesZ, {});
    for (int i = 0; i < ntris; ++i) {
        float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
        for (int k = 0; k < 3; ++k) {
            Vec3 v = wv[wt[i * 3 + k]];
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
        }
        // Widened by the border. With tiles of 40 from 0 and a pad of 2, a triangle from x = 41 to
        // 45 gives floor(39/40) = 0 and floor(47/40) = 1, so tile 0 gets it as well.
        const float fx0 = std::floor((x0 - pad - bmin[0]) / tileWorld),
                    fx1 = std::floor((x1 + pad - bmin[0]) / tileWorld);
        const float fz0 = std::floor((z0 - pad - bmin[2]) / tileWorld),
                    fz1 = std::floor((z1 + pad - bmin[2]) / tileWorld);
        // Has to come before the clamp, which would otherwise pull triangles from outside the area
        // into the edge tiles.
        if (fx1 < 0 || fz1 < 0 || fx0 >= tilesX || fz0 >= tilesZ) continue;
        int tx0 = std::clamp(int(fx0), 0, tilesX - 1), tx1 = std::clamp(int(fx1), 0, tilesX - 1);
        int tz0 = std::clamp(int(fz0), 0, tilesZ - 1), tz1 = std::clamp(int(fz1), 0, tilesZ - 1);
        for (int tz = tz0; tz <= tz1; ++tz)
            for (int tx = tx0; tx <= tx1; ++tx) plan.bins[size_t(tz) * tilesX + tx].push_back(i);
    }

    // What the tiles are made of and how: the baked file's fingerprint.
    Hash h;
    // Baked tiles are Detour's structures as they lie in memory, so its version, the structure
    // sizes and the pointer size count as well as the geometry. The tile order is left out because
    // it does not change any tile's content.
    h.value(uint32_t(DT_NAVMESH_VERSION));
    h.value(uint32_t(sizeof(dtPoly)));
    h.value(uint32_t(sizeof(dtMeshHeader)));
    h.value(uint32_t(sizeof(void*)));
    h.value(cfg);  // cleared first, its padding too
    h.bytes(bmin, sizeof(float) * 3);
    h.bytes(bmax, sizeof(float) * 3);
    h.value(s.agentHeight);
    h.value(s.agentRadius);
    h.value(s.agentMaxClimb);
    h.values(plan.verts);
    h.values(plan.wt);
    h.values(plan.allAreas);
    plan.fingerprint = h.done();

    // Nearest to `firstAround` first (ties in tile order).
    plan.order.resize(size_t(plan.tileTotal()));
    for (int t = 0; t < plan.tileTotal(); ++t) plan.order[size_t(t)] = t;
    // Squared distance on the ground from the tile's centre to firstAround. With tilesX = 4, tile
    // 6 is column 2, row 1, so its centre lies 2.5 and 1.5 tiles from the corner.
    auto away = [&](int t) {
        const float cx = bmin[0] + (float(t % tilesX) + 0.5f) * tileWorld - s.firstAround.x;
        const float cz = bmin[2] + (float(t / tilesX) + 0.5f) * tileWorld - s.firstAround.z;
        return cx * cx + cz * cz;
    };
    if (s.background)
        std::stable_sort(plan.order.begin(), plan.order.end(), [&](int a, int b) { return away(a) < away(b); });
    return true;
}

bool NavMesh::build() {
    std::vector<std::vector<unsigned char>> tiles;
    return buildWhole(tiles);
}

bool NavMesh::buildWhole(std::vector<std::vector<unsigned char>>& tileData) {
    const auto t0 = std::chrono::steady_clock::now();
    // Set before the work, so a build that finds nothing still counts as finished and fixedStep
    // does not try again every step.
    started_ = built_ = complete_ = true;
    fromBaked_ = false;
    impl_->clear();
    tileData.clear();
    auto plan = std::make_shared<Plan>();
    if (!prepare(*plan) || !impl_->initMesh(*plan)) {
        impl_->clear();
        return false;
    }
    fingerprint_ = plan->fingerprint;
    impl_->buildSettings = settings;

    // Tiles are independent: build them on worker threads, then add them in
    // tile order (the same mesh whatever the threads did first).
    const int tileTotal = plan->tileTotal();
    // Sized once before the threads start. Each tile index is handed out once by next, so threads
    // write to different elements and need no lock.
    tileData.resize(static_cast<size_t>(tileTotal));
    std::atomic<int> next{0};
    auto work = [&] {
        rcContext ctx(false);
        std::vector<int> tris;
        std::vector<unsigned char> areas;
        for (int t; (t = next.fetch_add(1)) < tileTotal;)
            tileData[size_t(t)] = impl_->makeTile(ctx, *plan, t, tris, areas);
    };
    // The calling thread works too, so the pool gets one fewer: 12 cores and 6 tiles make 6
    // threads, 5 of them new. There is at least one tile, which keeps the clamp's range valid.
    const int threads = std::clamp(usableCores(), 1, std::min(8, tileTotal));
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (const auto& d : tileData) impl_->addTile(d);

    buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return !empty();
}

// Also replaces the mesh in use with the fresh one. Nothing is written if that has no polygons.
bool NavMesh::bake(const std::string& path) {
    std::vector<std::vector<unsigned char>> tiles;
    if (!buildWhole(tiles)) return false;
    std::vector<uint8_t> out(kBakedMagic, kBakedMagic + 8);
    put64(out, fingerprint_);
    put32(out, uint32_t(tiles.size()));
    for (const auto& t : tiles) {
        // Empty tiles are written as size 0 rather than left out, because a tile's number is known
        // only from its place in the file.
        put32(out, uint32_t(t.size()));
        out.insert(out.end(), t.begin(), t.end());
    }
    Hash whole;
    whole.bytes(out.data(), out.size());
    put64(out, whole.done());
    return writeFileAtomically(path, out);
}

bool NavMesh::loadBaked(const std::string& path) {
    const auto t0 = std::chrono::steady_clock::now();
    Impl& im = *impl_;
    im.clear();
    // Cleared up front, so that any failure below leaves the mesh as not started and the caller
    // can go on to build it.
    started_ = built_ = complete_ = fromBaked_ = false;
    std::optional<std::vector<uint8_t>> file = readWholeFile(path, kMaxBakedBytes);
    if (!file || file->size() < kBakedHeader + 8 || std::memcmp(file->data(), kBakedMagic, 8) != 0) return false;
    const std::vector<uint8_t>& f = *file;
    const size_t body = f.size() - 8;
    Hash whole;
    whole.bytes(f.data(), body);
    if (get(f.data() + body, 8) != whole.done()) return false;  // damaged

    Plan plan;
    if (!prepare(plan) || get(f.data() + 8, 8) != plan.fingerprint ||
        get(f.data() + 16, 4) != uint64_t(plan.tileTotal()))
        return false;  // baked from other geometry or with other settings
    if (!im.initMesh(plan)) return false;
    size_t at = kBakedHeader;
    for (int t = 0; t < plan.tileTotal(); ++t) {
        if (at + 4 > body) break;
        const size_t n = get(f.data() + at, 4);
        at += 4;
        // Written as a subtraction because at is no larger than body here, whereas at + n could
        // wrap where size_t is 32 bits.
        if (n > body - at) break;
        if (n > 0 && !im.addTile(f.data() + at, n)) break;
        at += n;
        // Success needs the last tile to end exactly where the hash begins. Leftover bytes or an
        // early break fall through to clear, so no half-loaded mesh remains.
        if (t + 1 == plan.tileTotal() && at == body) {
            started_ = built_ = complete_ = fromBaked_ = true;
            fingerprint_ = plan.fingerprint;
            buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            return true;
        }
    }
    im.clear();
    return false;
}

bool NavMesh::startBackgroundBuild() {
    Impl& im = *impl_;
    im.clear();
    started_ = true;
    built_ = complete_ = fromBaked_ = false;
    im.started = std::chrono::steady_clock::now();
    auto plan = std::make_shared<Plan>();
    if (!prepare(*plan) || !im.initMesh(*plan)) {
        im.clear();
        built_ = complete_ = true;  // nothing to drive on: nothing to wait for
        return false;
    }
    im.plan = plan;
    fingerprint_ = plan->fingerprint;
    im.buildSettings = settings;
    im.next = 0;
    // Both lists get their full size before the first worker starts; growing them later would move
    // elements that workers write to.
    im.made.assign(size_t(plan->tileTotal()), {});
    im.isMade.assign(size_t(plan->tileTotal()), 0);
    // Half the cores the game may use, at most four, below the frame's
    // priority: the game's own frame goes on beside them.
    const int threads = std::clamp(usableCores() / 2, 1, 4);
    for (int i = 0; i < threads; ++i)
        im.workers.emplace_back([&im, plan] {
            rcContext ctx(false);
            std::vector<int> tris;
            std::vector<unsigned char> areas;
            for (int k; !im.cancel && (k = im.next.fetch_add(1)) < plan->tileTotal();) {
                std::vector<unsigned char> d = im.makeTile(ctx, *plan, plan->order[size_t(k)], tris, areas);
                {
                    // The tile is made outside the lock, which covers only the hand-over, so
                    // workers do not hold up each other or the physics step.
                    std::lock_guard<std::mutex> lock(im.readyMutex);
                    im.made[size_t(k)] = std::move(d);
                    im.isMade[size_t(k)] = 1;
                }
                im.madeOne.notify_all();
            }
        });
    return true;
}

// The tiles go in on a fixed schedule of physics steps, in the plan's
// order, so that every run sees the same mesh at the same step whatever the
// workers' speed: those due and not made yet are waited for.
void NavMesh::addReadyTiles() {
    Impl& im = *impl_;
    if (!im.plan) return;
    const int total = im.plan->tileTotal();
    ++im.steps;
    // The lower limit avoids dividing by zero; at 0.02 all tiles fall due on the first step.
    const float seconds = std::max(settings.backgroundSeconds, 0.02f);
    // Counts steps of 0.02 s, not measured time. With 100 tiles over 5 s, step 1 gives 0.4, so 1
    // tile is due, and step 3 gives 1.2, so 2 are.
    const int due = std::min(total, int(std::ceil(total * (im.steps * 0.02f) / seconds)));
    while (im.tilesDone < due) {
        std::vector<unsigned char> d;
        {
            std::unique_lock<std::mutex> lock(im.readyMutex);
            // Blocks the physics step until this tile is there. Workers take places in rising
            // order, so the one awaited is among the first handed out.
            im.madeOne.wait(lock, [&] { return im.isMade[size_t(im.tilesDone)] != 0; });
            d.swap(im.made[size_t(im.tilesDone)]);
        }
        // The first tile with ground opens the mesh for path searches, although the rest is still
        // to come; complete_ waits for the last.
        if (im.addTile(d)) built_ = true;
        ++im.tilesDone;
    }
    if (im.tilesDone >= total) {
        // All tiles are made by now, so the join only waits for the threads to run out of their
        // loops.
        im.stopWorkers();
        im.plan.reset();
        built_ = complete_ = true;
        buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - im.started).count();
    }
}

bool NavMesh::nearestPoint(Vec3 p, Vec3& onMesh, float reach) const {
    if (!impl_->query) return false;
    const float c[3] = {p.x, p.y, p.z};
    // Half sizes of the search box, twice as generous in height as sideways.
    const float ext[3] = {reach, reach * 2, reach};
    dtPolyRef ref = 0;
    float out[3];
    // Detour reports success with a zero reference when the box holds no polygon, so both are
    // checked. onMesh is left untouched on failure.
    if (dtStatusFailed(impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, out)) || !ref) return false;
    onMesh = {out[0], out[1], out[2]};
    return true;
}

bool NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    dtNavMeshQuery* q = impl_->query;
    if (!q) return false;
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    // The start is looked for in a small box first, which is cheaper; the 30 m box is for an
    // object that has strayed from the mesh.
    const float nearExt[3] = {4, 8, 4}, farExt[3] = {30, 30, 30};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(q->findNearestPoly(a, nearExt, &impl_->filter, &startRef, start)) || !startRef) {
        if (dtStatusFailed(q->findNearestPoly(a, farExt, &impl_->filter, &startRef, start)) || !startRef) return false;
    }
    if (dtStatusFailed(q->findNearestPoly(b, farExt, &impl_->filter, &endRef, end)) || !endRef) return false;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    if (dtStatusFailed(q->findPath(startRef, endRef, start, end, &impl_->filter, polys, &npolys, kMaxPathPolys)) ||
        npolys == 0)
        return false;
    if (polys[npolys - 1] != endRef) {
        // Out of reach: go as near as the last polygon allows.
        float closest[3];
        // Moves the end onto the last polygon reached, at its point nearest the wish, because the
        // straight path has to end inside the polygons it is given.
        if (dtStatusSucceed(q->closestPointOnPoly(polys[npolys - 1], b, closest, nullptr))) rcVcopy(end, closest);
    }
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    if (dtStatusFailed(q->findStraightPath(start, end, polys, npolys, straight, flags, refs, &n, kMaxCorners)) ||
        n == 0)
        return false;
    // The first corner is the start point itself, which is why NavAgent::repath aims at index 1
    // when there is more than one.
    for (int i = 0; i < n; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return true;
}

}  // namespace mivrel
