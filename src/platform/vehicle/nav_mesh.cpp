#include "platform/vehicle/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/physics/physics_world.h"

namespace mivrel {

namespace {

constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 64;
constexpr unsigned short kDriveFlag = 1;

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, HeightfieldDeleter>;

int bitsFor(int n) {
    int b = 0;
    while ((1 << b) < n) ++b;
    return b;
}

}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;

    Impl() { filter.setIncludeFlags(kDriveFlag); }
    ~Impl() { clear(); }
    void clear() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
    }

    // One tile's Detour data, or nothing when the tile has no drivable
    // ground. Runs on worker threads: touches nothing shared.
    static std::vector<unsigned char> buildTile(rcContext& ctx, const NavMeshSettings& s, const rcConfig& base,
                                                const std::vector<float>& verts, const std::vector<int>& tris,
                                                const std::vector<unsigned char>& areas, int tx, int tz,
                                                const float* origin, float tileWorld) {
        if (tris.empty()) return {};
        rcConfig cfg = base;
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
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return {};
        hf.reset();
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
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
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentMaxClimb;
        p.tileX = tx;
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

void NavMesh::sceneBuilt() {
    if (!built_) build();
}

void NavMesh::prepareOffThread() {
    if (!built_) build();
}

void NavMesh::fixedStep(float) {
    if (!built_) build();
}

bool NavMesh::empty() const { return polygonCount() == 0; }

int NavMesh::tileCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh& m = *impl_->mesh;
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

bool NavMesh::build() {
    auto t0 = std::chrono::steady_clock::now();
    built_ = true;
    impl_->clear();
    const NavMeshSettings& s = settings;

    std::vector<Vec3> wv;
    std::vector<int> wt;
    scene_.module<PhysicsWorld>().collectStaticTriangles(wv, wt);
    if (wt.empty()) return false;

    std::vector<float> verts(wv.size() * 3);
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < wv.size(); ++i) {
        const float v[3] = {wv[i].x, wv[i].y, wv[i].z};
        for (int k = 0; k < 3; ++k) {
            verts[i * 3 + k] = v[k];
            bmin[k] = std::min(bmin[k], v[k]);
            bmax[k] = std::max(bmax[k], v[k]);
        }
    }

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    cfg.minRegionArea = s.minRegionCells;
    cfg.mergeRegionArea = s.mergeRegionCells;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = std::max(16, s.tileCells);
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.bmin[1] = bmin[1];
    cfg.bmax[1] = bmax[1];

    const float tileWorld = float(cfg.tileSize) * cfg.cs;
    const int tilesX = std::max(1, int(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    const int tilesZ = std::max(1, int(std::ceil((bmax[2] - bmin[2]) / tileWorld)));

    // Walkable triangles: flat enough either way up (meshes made in code
    // are not always wound the same way).
    const float cosSlope = std::cos(s.agentMaxSlope * kDeg2Rad);
    const int ntris = int(wt.size() / 3);
    std::vector<unsigned char> allAreas(ntris);
    for (int i = 0; i < ntris; ++i) {
        Vec3 a = wv[wt[i * 3]], b = wv[wt[i * 3 + 1]], c = wv[wt[i * 3 + 2]];
        Vec3 n = cross(b - a, c - a);
        float l = n.length();
        allAreas[i] = l > 0 && std::fabs(n.y) / l > cosSlope ? RC_WALKABLE_AREA : RC_NULL_AREA;
    }

    // Triangles binned by the tiles they cover (border included).
    const float pad = float(cfg.borderSize) * cfg.cs;
    std::vector<std::vector<int>> bins(size_t(tilesX) * tilesZ);
    for (int i = 0; i < ntris; ++i) {
        float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
        for (int k = 0; k < 3; ++k) {
            Vec3 v = wv[wt[i * 3 + k]];
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
        }
        int tx0 = std::clamp(int(std::floor((x0 - pad - bmin[0]) / tileWorld)), 0, tilesX - 1);
        int tx1 = std::clamp(int(std::floor((x1 + pad - bmin[0]) / tileWorld)), 0, tilesX - 1);
        int tz0 = std::clamp(int(std::floor((z0 - pad - bmin[2]) / tileWorld)), 0, tilesZ - 1);
        int tz1 = std::clamp(int(std::floor((z1 + pad - bmin[2]) / tileWorld)), 0, tilesZ - 1);
        for (int tz = tz0; tz <= tz1; ++tz)
            for (int tx = tx0; tx <= tx1; ++tx) bins[size_t(tz) * tilesX + tx].push_back(i);
    }

    const int tileBits = std::min(14, bitsFor(tilesX * tilesZ));
    const int polyBits = 22 - tileBits;
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof params);
    rcVcopy(params.orig, bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    impl_->mesh = dtAllocNavMesh();
    if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&params))) {
        impl_->clear();
        return false;
    }

    // Tiles are independent: build them on worker threads, then add them in
    // tile order (the same mesh whatever the threads did first).
    const int tileTotal = tilesX * tilesZ;
    std::vector<std::vector<unsigned char>> tileData(static_cast<size_t>(tileTotal));
    std::atomic<int> next{0};
    auto work = [&] {
        rcContext ctx(false);
        std::vector<int> tris;
        std::vector<unsigned char> areas;
        for (int t; (t = next.fetch_add(1)) < tileTotal;) {
            const auto& bin = bins[size_t(t)];
            tris.clear();
            areas.clear();
            for (int i : bin) {
                tris.insert(tris.end(), {wt[i * 3], wt[i * 3 + 1], wt[i * 3 + 2]});
                areas.push_back(allAreas[i]);
            }
            tileData[size_t(t)] = Impl::buildTile(ctx, s, cfg, verts, tris, areas, t % tilesX, t / tilesX, bmin, tileWorld);
        }
    };
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, std::min(8, tileTotal));
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (auto& d : tileData) {
        if (d.empty()) continue;
        auto* data = static_cast<unsigned char*>(dtAlloc(int(d.size()), DT_ALLOC_PERM));
        std::memcpy(data, d.data(), d.size());
        if (dtStatusFailed(impl_->mesh->addTile(data, int(d.size()), DT_TILE_FREE_DATA, 0, nullptr))) dtFree(data);
    }

    impl_->query = dtAllocNavMeshQuery();
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 4096))) {
        impl_->clear();
        return false;
    }
    buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return !empty();
}

bool NavMesh::nearestPoint(Vec3 p, Vec3& onMesh, float reach) const {
    if (!impl_->query) return false;
    const float c[3] = {p.x, p.y, p.z};
    const float ext[3] = {reach, reach * 2, reach};
    dtPolyRef ref = 0;
    float out[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, out)) || !ref) return false;
    onMesh = {out[0], out[1], out[2]};
    return true;
}

bool NavMesh::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    dtNavMeshQuery* q = impl_->query;
    if (!q) return false;
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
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
        if (dtStatusSucceed(q->closestPointOnPoly(polys[npolys - 1], b, closest, nullptr))) rcVcopy(end, closest);
    }
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    if (dtStatusFailed(q->findStraightPath(start, end, polys, npolys, straight, flags, refs, &n, kMaxCorners)) || n == 0)
        return false;
    for (int i = 0; i < n; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return true;
}

}  // namespace mivrel
