#include "platform/render/static_batcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/render_registry.h"

namespace mivrel {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    v *= 0x9E3779B97F4A7C15ull;
    v ^= v >> 29;
    h ^= v + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The renderer's coarser meshes and how far it is drawn.
uint64_t lodKey(const MeshRenderer& r) {
    uint64_t h = floatBits(r.cullDistance);
    for (const MeshLod& l : r.lods) {
        h = mix(h, reinterpret_cast<uintptr_t>(l.mesh.get()));
        h = mix(h, l.mesh ? l.mesh->version : 0);
        h = mix(h, floatBits(l.fromDistance));
    }
    return h;
}

uint64_t rendererHash(const MeshRenderer& r, const MeshRendererCache& c) {
    uint64_t h = mix(0, reinterpret_cast<uintptr_t>(&r));
    h = mix(h, lodKey(r));
    h = mix(h, reinterpret_cast<uintptr_t>(r.mesh.get()));
    h = mix(h, r.mesh ? r.mesh->version : 0);
    h = mix(h, c.poseVersion);
    for (const Material& m : r.materials) {
        h = mix(h, reinterpret_cast<uintptr_t>(m.mainTexture.get()));
        h = mix(h, floatBits(m.color.r) | floatBits(m.color.g) << 32);
        h = mix(h, floatBits(m.color.b) | floatBits(m.color.a) << 32);
        h = mix(h, floatBits(m.specular) | (uint64_t(m.unlit) << 32) | (uint64_t(m.doubleSided) << 33) |
                       (uint64_t(m.alphaCutout) << 34));
        h = mix(h, static_cast<uint64_t>(static_cast<int64_t>(m.drawOrder)));
    }
    return h;
}

uint8_t toByte(float f) { return static_cast<uint8_t>(std::lround(clampf(f, 0.f, 1.f) * 255.f)); }

}  // namespace

Aabb meshBounds(const Mesh& m) {
    Aabb b;
    if (m.positions.empty()) return b;
    b.min = m.boundsMin();
    b.max = m.boundsMax();
    b.valid = true;
    return b;
}

bool StaticBatcher::batchable(const MeshRenderer& r) {
    if (!r.isStatic || r.layer != 0) return false;  // layered renderers are drawn for some cameras only
    for (const Material& m : r.materials)
        if (m.transparent || m.color.a < 0.999f) return false;
    return true;
}

BatchLook StaticBatcher::lookOf(const Material& m) {
    BatchLook look{m.mainTexture, 0, 0, m.unlit, m.doubleSided, m.specular, m.alphaCutout, m.drawOrder};
    // Glossy materials keep their own texture: few of them are textured, and
    // a layered build of the glossy shader is not worth its compile.
    const Texture& t = m.mainTexture;
    if (t && t->width > 0 && t->height > 0 && m.specular <= 0) {
        look.texture = nullptr;
        look.layerW = t->width;
        look.layerH = t->height;
    }
    return look;
}

MeshRendererCache& StaticBatcher::cacheOf(MeshRenderer& r) {
    if (!r.cache_) r.cache_ = std::make_unique<MeshRendererCache>();
    return *r.cache_;
}

namespace {
bool wantedInCell(const MeshRenderer& r) { return r.enabled && r.mesh && StaticBatcher::batchable(r) && isLive(r); }
}  // namespace

bool StaticBatcher::unchangedSinceLastPass(const std::vector<MeshRenderer*>& renderers) const {
    if (!passed_ || renderers.size() != lastSerials_.size()) return false;
    // A city holds thousands of renderers, each met once a frame: their
    // memory is asked for a few renderers ahead, so the walk does not wait on
    // every one of them in turn.
    constexpr size_t kAhead = 8;
    const size_t n = renderers.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(renderers[i + kAhead]);
        if (i + kAhead / 2 < n) {
            const MeshRenderer* next = renderers[i + kAhead / 2];
            __builtin_prefetch(next->materials.data());
            __builtin_prefetch(next->cache_.get());
        }
        const MeshRenderer& r = *renderers[i];
        if (r.serial_ != lastSerials_[i]) return false;
        const MeshRendererCache* c = r.cache_.get();
        if (!wantedInCell(r)) {
            if (c && c->inCell) return false;
            continue;
        }
        if (!c || !c->inCell || c->mesh != r.mesh.get() || c->meshVersion != r.mesh->version ||
            c->poseVersion != r.transform().poseVersion() || rendererHash(r, *c) != c->hash)
            return false;
    }
    return true;
}

void StaticBatcher::update(const std::vector<MeshRenderer*>& renderers) {
    rebuilt_ = 0;
    // Nearly every frame nothing static changed.
    fullPass_ = !unchangedSinceLastPass(renderers);
    if (!fullPass_) return;
    lastSerials_.resize(renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i) lastSerials_[i] = renderers[i]->serial_;
    passed_ = true;
    for (auto& [key, list] : members_) list.clear();
    for (MeshRenderer* r : renderers) {
        if (!wantedInCell(*r)) {
            if (r->cache_) r->cache_->inCell = false;
            continue;
        }
        MeshRendererCache& c = cacheOf(*r);
        c.inCell = true;
        const uint64_t pv = r->transform().poseVersion();
        const uint64_t lk = lodKey(*r);
        if (pv != c.poseVersion || c.mesh != r->mesh.get() || c.meshVersion != r->mesh->version || lk != c.lodKey) {
            c.poseVersion = pv;
            c.mesh = r->mesh.get();
            c.meshVersion = r->mesh->version;
            c.lodKey = lk;
            c.world = worldMatrix(r->transform());
            // The bounds hold every level, so that all of a renderer's
            // pieces are chosen by the same distance.
            c.worldBounds = transformAabb(meshBounds(*r->mesh), c.world);
            for (const MeshLod& l : r->lods)
                if (l.mesh) c.worldBounds.add(transformAabb(meshBounds(*l.mesh), c.world));
            const Vec3 ctr = c.worldBounds.valid ? c.worldBounds.center() : c.world.transformPoint({});
            const int64_t cx = static_cast<int64_t>(std::floor(ctr.x / cellSize_));
            const int64_t cz = static_cast<int64_t>(std::floor(ctr.z / cellSize_));
            c.cell = (cx << 32) ^ (cz & 0xffffffff);
        }
        members_[c.cell].push_back(r);
    }
    // Cells whose members or their looks changed are built again; cells left
    // without members go.
    for (auto it = members_.begin(); it != members_.end();) {
        auto& list = it->second;
        if (list.empty()) {
            cells_.erase(it->first);
            it = members_.erase(it);
            continue;
        }
        uint64_t h = 0;
        for (MeshRenderer* r : list) {
            MeshRendererCache& c = cacheOf(*r);
            c.hash = rendererHash(*r, c);
            h += c.hash;
        }
        BatchCell& cell = cells_[it->first];
        cell.key = it->first;
        if (cell.version == 0 || cell.hash != h || cell.memberCount != list.size()) {
            cell.hash = h;
            cell.memberCount = list.size();
            rebuild(cell, list);
            ++rebuilt_;
        }
        ++it;
    }
}

void StaticBatcher::rebuild(BatchCell& cell, const std::vector<MeshRenderer*>& members) {
    cell.batches.clear();
    cell.bounds = Aabb{};
    cell.version = nextVersion_++;
    size_t levels = 1;
    for (MeshRenderer* r : members) {
        levels = std::max(levels, r->lods.size() + 1);
        cell.bounds.add(cacheOf(*r).worldBounds);
    }
    // Renderers whose levels change at the same distances side by side (the
    // trees, then the lamp posts...), so that a camera drawing one kind at
    // one level and another at the next meets each kind in one run rather
    // than in pieces between the other's.
    ordered_.assign(members.begin(), members.end());
    std::stable_sort(ordered_.begin(), ordered_.end(), [](const MeshRenderer* a, const MeshRenderer* b) {
        if (a->lods.size() != b->lods.size()) return a->lods.size() < b->lods.size();
        for (size_t i = 0; i < a->lods.size(); ++i)
            if (a->lods[i].fromDistance != b->lods[i].fromDistance)
                return a->lods[i].fromDistance < b->lods[i].fromDistance;
        return a->cullDistance < b->cullDistance;
    });
    // Level by level: the pieces of one level follow each other in every
    // batch, and neighbours drawn at the same level make one run.
    for (size_t level = 0; level < levels; ++level)
        for (MeshRenderer* r : ordered_) {
            if (level > r->lods.size()) continue;
            const Mesh* mesh = level == 0 ? r->mesh.get() : r->lods[level - 1].mesh.get();
            // Distances out of order count as the farthest before them, as
            // a moving renderer picks its level.
            auto from = [&](size_t l) {
                float d = 0;
                for (size_t i = 0; i < l; ++i) d = std::max(d, r->lods[i].fromDistance);
                return d;
            };
            BatchPiece span;
            span.nearDistance = from(level);
            span.farDistance = level < r->lods.size() ? from(level + 1) : BatchPiece::kNoFarLimit;
            if (r->cullDistance > 0) span.farDistance = std::min(span.farDistance, r->cullDistance);
            span.coarsest = level == r->lods.size();
            // A level wholly past the cull distance is left out, but for the
            // coarsest, which orthographic cameras still draw.
            if (mesh && (span.farDistance > span.nearDistance || span.coarsest)) addPieces(cell, *r, *mesh, span);
        }
    // Drop looks that got no triangles.
    std::erase_if(cell.batches, [](const Batch& b) { return b.indices.empty(); });
}

void StaticBatcher::addPieces(BatchCell& cell, MeshRenderer& r, const Mesh& mesh, const BatchPiece& span) {
    const MeshRendererCache& c = cacheOf(r);
    const auto nm = c.world.normalMatrix();
    const bool hasNormals = mesh.normals.size() == mesh.positions.size();
    const bool hasUvs = mesh.uvs.size() == mesh.positions.size();
    const bool hasColors = mesh.colors.size() == mesh.positions.size();
    const bool mirrored = c.world.determinant3() < 0;
    for (size_t si = 0; si < mesh.submeshes.size(); ++si) {
        const auto& idx = mesh.submeshes[si];
        if (idx.empty()) continue;
        static const Material kDefault;
        const Material& mat = r.materials.empty() ? kDefault : r.materials[std::min(si, r.materials.size() - 1)];
        const BatchLook look = lookOf(mat);
        Batch* batch = nullptr;
        for (Batch& b : cell.batches)
            if (b.look == look) batch = &b;
        if (!batch) {
            cell.batches.push_back(Batch{});
            cell.batches.back().look = look;
            batch = &cell.batches.back();
        }
        float layer = 0;
        if (look.layered()) {
            auto at = std::find(batch->layers.begin(), batch->layers.end(), mat.mainTexture);
            layer = static_cast<float>(at - batch->layers.begin());
            if (at == batch->layers.end()) batch->layers.push_back(mat.mainTexture);
        }
        // Vertices of this submesh only, renumbered.
        std::unordered_map<uint32_t, uint32_t> remap;
        remap.reserve(idx.size());
        const uint8_t cr = toByte(mat.color.r), cg = toByte(mat.color.g), cb = toByte(mat.color.b),
                      ca = toByte(mat.color.a);
        auto vertexOf = [&](uint32_t i) {
            auto [pos, fresh] = remap.emplace(i, static_cast<uint32_t>(batch->vertices.size()));
            if (fresh) {
                const Vec3 p = c.world.transformPoint(mesh.positions[i]);
                Vec3 n = hasNormals ? mesh.normals[i] : Vec3{0, 1, 0};
                n = Vec3{nm[0] * n.x + nm[3] * n.y + nm[6] * n.z, nm[1] * n.x + nm[4] * n.y + nm[7] * n.z,
                         nm[2] * n.x + nm[5] * n.y + nm[8] * n.z}
                        .normalized();
                const Vec2 uv = hasUvs ? mesh.uvs[i] : Vec2{};
                if (hasColors) {
                    const Color& vc = mesh.colors[i];
                    batch->vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, toByte(mat.color.r * vc.r),
                                               toByte(mat.color.g * vc.g), toByte(mat.color.b * vc.b),
                                               toByte(mat.color.a * vc.a), layer});
                } else {
                    batch->vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, cr, cg, cb, ca, layer});
                }
                batch->bounds.add(p);
            }
            return pos->second;
        };
        const size_t count = mesh.positions.size();
        BatchPiece piece = span;
        piece.first = static_cast<uint32_t>(batch->indices.size());
        piece.bounds = c.worldBounds;
        piece.radius = c.worldBounds.extents().length();
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            if (idx[t] >= count || idx[t + 1] >= count || idx[t + 2] >= count) continue;  // a broken triangle
            // A mirroring transform turns the winding round; undo that.
            const uint32_t a = vertexOf(idx[t]), b = vertexOf(idx[t + 1]), d = vertexOf(idx[t + 2]);
            batch->indices.insert(batch->indices.end(), {a, mirrored ? d : b, mirrored ? b : d});
        }
        piece.count = static_cast<uint32_t>(batch->indices.size()) - piece.first;
        if (piece.count == 0) continue;
        // The same renderer's next submesh of this look, at the same level,
        // joins its piece.
        BatchPiece* last = batch->pieces.empty() ? nullptr : &batch->pieces.back();
        if (last && last->first + last->count == piece.first && last->sameLevel(piece) &&
            last->bounds.min == piece.bounds.min && last->bounds.max == piece.bounds.max)
            last->count += piece.count;
        else batch->pieces.push_back(piece);
    }
}

}  // namespace mivrel
