/*
 * Turns shader sources, images, meshes and merged static cells into GL objects, and keeps the last
 * three until they are replaced, purged or the cache dies. Lone images and meshes are looked up by
 * address, with a weak owner and a version telling whether the copy still fits. Static cells go
 * another way: syncBatches runs the batcher, syncCells uploads the cells whose version moved, and
 * uploadCell asks arrayLayer for places in arrays shared by pictures of one size. All of it acts
 * on the current GL context, and uploads leave their texture bound there.
 */
#include "platform/render/gpu_cache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/render/mipmaps.h"
#include "platform/render/program_cache.h"
#include "platform/render/renderer_components.h"
#include "platform/render/shaders.h"

namespace mivrel {

namespace {

// Returns 0 on failure, which GL never gives to a real shader, with the driver's log added to
// `err` rather than replacing it, so the logs of both stages can gather in one string.
GLuint compileShader(GLenum kind, const std::string& src, std::string* err) {
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (err) *err += log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// One vertex as it lies in the buffer: position at byte 0, normal at 12, texture coordinates at
// 24, colour bytes at 32, 36 bytes in all. uploadMesh passes these offsets to GL as plain numbers,
// so a change of order or size here must be made there too.
struct Vertex {
    float p[3], n[3], uv[2];
    uint8_t c[4];
};

// An image's rows bottom-up, so that v = 0 is the picture's bottom edge, as
// mesh texture coordinates expect.
std::vector<uint8_t> rowsBottomUp(const Image& img) {
    // Expects `rgba` to hold exactly width * height * 4 bytes, which hasPixels checks. With a
    // height of 3, row 0 of the result is the image's row 2.
    std::vector<uint8_t> flipped(img.rgba.size());
    const size_t row = static_cast<size_t>(img.width) * 4;
    for (int y = 0; y < img.height; ++y) std::memcpy(&flipped[y * row], &img.rgba[(img.height - 1 - y) * row], row);
    return flipped;
}

// The size is worked out in size_t, so a large picture does not overflow int. A picture that fails
// this is drawn white by texture() and uploadLayer().
bool hasPixels(const Image& t) {
    return t.width > 0 && t.height > 0 && t.rgba.size() == static_cast<size_t>(t.width) * t.height * 4;
}

// Clamped first, since a value outside 0..1 would wrap round in a byte; rounded rather than cut,
// so 0.5 (127.5) becomes 128.
uint8_t unorm(float v) { return static_cast<uint8_t>(std::lround(clampf(v, 0.f, 1.f) * 255.f)); }

// Smooth normals for meshes made without them.
std::vector<Vec3> computeNormals(const Mesh& m) {
    // Each vertex sums the normals of its triangles. The cross product is left at its own length,
    // twice the triangle's area, so large triangles weigh more than slivers.
    std::vector<Vec3> n(m.positions.size());
    for (const auto& sub : m.submeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const uint32_t a = sub[t], b = sub[t + 1], c = sub[t + 2];
            // The same triangles are left out by uploadMesh; here a bad index would read and write
            // past the arrays.
            if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
            const Vec3 fn = cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            n[a] += fn;
            n[b] += fn;
            n[c] += fn;
        }
    // A vertex in no triangle, or one whose triangles cancel out or have no area, has a zero sum
    // that cannot be normalized; it gets straight up instead.
    for (Vec3& v : n) v = v.sqrLength() > 0 ? v.normalized() : Vec3{0, 1, 0};
    return n;
}

}  // namespace

// Finds the location among the names already asked for, and asks GL only when there is none.
// `known` is kept apart from the location because -1 is a real answer: GL gives it for a name the
// linked program does not use, and setting a uniform at -1 does nothing.
GLint Program::lookUp(const char* name) {
    GLint location = -1;
    bool known = false;
    for (const Uniform& u : uniforms)
        if (u.name == name) {
            location = u.location;
            known = true;
            break;
        }
    if (!known) location = glGetUniformLocation(id, name);
    uniforms.push_back({name, name, location});
    return location;
}

// Fills `out` from the cache when it has a program for these sources, otherwise compiles, links
// and stores one. On failure it returns false and leaves `out.id` as it was, though the remembered
// uniforms are already gone. `cache` and `err` may both be null.
bool buildProgram(Program& out, bool gles, const char* vs, const char* fs, std::string* err, const char* defines,
                  ProgramCache* cache) {
    // The defines are part of the text handed to the cache, so the same shader built with other
    // defines counts as another program.
    const std::string vsrc = shaders::prefix(gles, false) + defines + vs;
    const std::string fsrc = shaders::prefix(gles, true) + defines + fs;
    // Uniform locations belong to one linked program, so nothing remembered from an earlier one
    // may survive into this build.
    out.uniforms.clear();
    out.last = {};
    if (cache)
        if (const GLuint kept = cache->load(vsrc, fsrc)) {
            out.id = kept;
            return true;
        }
    GLuint v = compileShader(GL_VERTEX_SHADER, vsrc, err);
    GLuint f = compileShader(GL_FRAGMENT_SHADER, fsrc, err);
    // Both stages are compiled before either is checked, so that one failed build reports the
    // errors of both. The stage that did compile still has to be deleted.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return false;
    }
    GLuint p = glCreateProgram();
    // The hint has to be set before linking, as it takes effect at the next link; store() comes
    // after that.
    if (cache) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program. This also covers the failure path below.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (err) *err += log;
        glDeleteProgram(p);
        return false;
    }
    out.id = p;
    if (cache) cache->store(p, vsrc, fsrc);
    return true;
}

// The names are zeroed, so a second call does nothing and the same object can be filled again, as
// uploadMesh does by calling this first.
void GpuMesh::release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
}

void GpuBatch::release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
}

GpuCache::GpuCache() {
    Image white(1, 1, "white");
    white_ = uploadImage(white);
    // The white picture is set-up work, so it is not counted among the first frame's uploads.
    counts_ = {};
}

// The GL names are deleted by hand, so the context they were made in must still be current when
// the cache is destroyed.
GpuCache::~GpuCache() {
    for (auto& [k, m] : meshes_) m.release();
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [k, c] : cells_)
        for (auto& b : c.batches) b.release();
    for (auto& a : arrays_) glDeleteTextures(1, &a.id);
    glDeleteTextures(1, &white_);
}

// Hands over what was counted since the last call and starts again from zero, so a second call in
// the same frame would get only what came in between.
GpuCache::Counts GpuCache::takeCounts() {
    Counts c = counts_;
    counts_ = {};
    return c;
}

// The canvas's pictures (those without smaller levels) are kept blue first
// on desktop GL, as the window is: the unsized format with that data is
// stored so (GL_RGBA8 is stored red first whatever the data), and the
// software rasteriser draws a canvas quad on its fast path only from such a
// texture. GLES 3.0 has no such format without an extension.
static bool keptBlueFirst(bool mipmaps) { return !mipmaps && epoxy_is_desktop_gl(); }

// An image's texels as its texture keeps them: rows bottom-up (v = 0 is the
// picture's bottom edge, as mesh texture coordinates expect), blue first or
// red first, and for a coverage picture (a glyph atlas) white with the
// image's alpha, so that the texture is sampled as it is, with no swizzle
// (which would keep a canvas quad off the fast path too).
static std::vector<uint8_t> texelsOf(const Image& img, bool blueFirst, bool coverage) {
    std::vector<uint8_t> out = rowsBottomUp(img);
    // Rows that are red first and not coverage are already in their final form.
    if (!blueFirst && !coverage) return out;
    for (size_t i = 0; i < out.size(); i += 4) {
        // White reads the same in either order, so a coverage picture needs no swap; only its
        // alpha matters. Otherwise the texel 10, 20, 30 becomes 30, 20, 10, with alpha staying
        // last.
        if (coverage) out[i] = out[i + 1] = out[i + 2] = 255;
        else std::swap(out[i], out[i + 2]);
    }
    return out;
}

// Gives an image complete new storage, under the name `existing` or under a new one when that is
// 0. Keeping the name means whoever holds the id goes on seeing the right texture after a change
// of size.
GLuint GpuCache::uploadImage(const Image& img, GLuint existing, bool mipmaps, bool coverage) {
    GLuint id = existing;
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // This must be the value texelsOf gets as well as the one that picks the formats below, or red
    // and blue would change places. A texture with smaller levels is never blue first, so mipChain
    // and the uploads of its levels can take red-first data as given.
    const bool blueFirst = keptBlueFirst(mipmaps);
    const std::vector<uint8_t> flipped = texelsOf(img, blueFirst, coverage);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, blueFirst ? GL_RGBA : GL_RGBA8, img.width, img.height, 0,
                 blueFirst ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // The smaller levels made here, not by the driver (see mipmaps.h).
    const bool withLevels = mipmaps && img.mipmaps;
    const std::vector<MipLevel> levels =
        withLevels ? mipChain(flipped.data(), img.width, img.height) : std::vector<MipLevel>{};
    for (size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, levels[i].width, levels[i].height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, levels[i].rgba.data());
    // Level 0 is the full picture, so the number of smaller levels is also the last level's index.
    // With none this is 0, which stops GL from expecting levels that were never given, and hides
    // any left from earlier storage under the same name.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, withLevels ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // No anisotropic filtering: Mesa's software rasteriser stalls on it.
    ++counts_.texturesUploaded;
    return id;
}

// Chooses between overwriting the texels and making the storage anew. Only a texture without
// smaller levels, already uploaded at this size and with the same coverage setting, is
// overwritten; this suits pictures that are repainted often.
void GpuCache::upload(GpuTexture& g, const Image& img) {
    if (!g.mipmaps && g.id && g.width == img.width && g.height == img.height && g.coverage == g.uploadedCoverage) {
        // In place: no new storage, no levels to make again.
        const bool blueFirst = keptBlueFirst(g.mipmaps);
        const std::vector<uint8_t> flipped = texelsOf(img, blueFirst, g.coverage);
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, blueFirst ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE,
                        flipped.data());
        ++counts_.texturesUploaded;
    } else {
        g.id = uploadImage(img, g.id, g.mipmaps, g.coverage);
        g.width = img.width;
        g.height = img.height;
        // Records what the texels were really made with, as `coverage` itself may be changed by
        // texture() before the next upload.
        g.uploadedCoverage = g.coverage;
    }
}

// Returns the texture for an image, uploading only when the copy is missing or out of date.
// `mipmaps` and `coverage` count when the entry is made; later calls for the same living image get
// the texture as it was first set up, whatever they pass.
GLuint GpuCache::texture(const Texture& t, bool mipmaps, bool coverage) {
    // Comes before the pixels are checked and the version is compared, so that both are read after
    // it.
    if (t) t->painted();
    if (!t || !hasPixels(*t)) return white_;
    auto [it, fresh] = textures_.try_emplace(t.get());
    GpuTexture& g = it->second;
    if (fresh) {
        g.mipmaps = mipmaps;
        g.coverage = coverage;
    } else if (!g.owner.expired() && g.owner.lock() == t && g.version == t->version) {
        return g.id;
    }
    // New, changed, or an old image's address reused.
    if (!fresh && g.owner.lock() != t) g.coverage = coverage;
    g.owner = t;
    g.version = t->version;
    upload(g, *t);
    return g.id;
}

void GpuCache::uploadLayer(TextureArray& a, int layer, const Image& img) {
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A picture without pixels draws white, as a lone texture would.
    const std::vector<uint8_t> rows = hasPixels(img) && img.width == a.w && img.height == a.h
                                          ? rowsBottomUp(img)
                                          : std::vector<uint8_t>(static_cast<size_t>(a.w) * a.h * 4, 255);
    // Writes one layer and leaves its neighbours alone. The storage must already have room for the
    // layer and its levels, which arrayLayer sees to.
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, a.w, a.h, 1, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // The layer's smaller levels made here, not by the driver (see mipmaps.h).
    const std::vector<MipLevel> levels = mipChain(rows.data(), a.w, a.h);
    // Storage made with a null pointer holds undefined texels, so each layer must bring its own
    // smaller levels or it would show noise at a distance.
    for (size_t i = 0; i < levels.size(); ++i)
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i + 1), 0, 0, layer, levels[i].width, levels[i].height,
                        1, GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
}

// Gives a picture its place in the array for its size, making or growing that array as needed. The
// answer stays the same while the picture lives, so it can be written into vertices. A null or
// empty picture gets 0, the first layer.
int GpuCache::arrayLayer(const Texture& t) {
    if (!t || t->width <= 0 || t->height <= 0) return 0;
    t->painted();
    auto ai = std::find_if(arrays_.begin(), arrays_.end(),
                           [&](const TextureArray& a) { return a.w == t->width && a.h == t->height; });
    if (ai == arrays_.end()) {
        arrays_.push_back({});
        ai = arrays_.end() - 1;
        ai->w = t->width;
        ai->h = t->height;
        glGenTextures(1, &ai->id);
        glBindTexture(GL_TEXTURE_2D_ARRAY, ai->id);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // Taken only after the push_back above, which may move the arrays and would leave an earlier
    // reference dangling.
    TextureArray& a = *ai;
    int free = -1;
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const Texture held = a.layers[i].owner.lock();
        // Returned without comparing versions; a picture changed since its upload is sent again by
        // refreshArray.
        if (held == t) return static_cast<int>(i);
        // A layer whose picture has died can be used again, and the first such layer is taken. The
        // search still runs to the end, because the wanted picture may sit further on.
        if (!held && free < 0) free = static_cast<int>(i);
    }
    if (free < 0) {
        // GL promises at least 256 layers; a city has a few dozen pictures
        // of a size. Past the limit a picture shows the first one instead.
        GLint most = 256;
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &most);
        if (static_cast<GLint>(a.layers.size()) >= most) return 0;
        free = static_cast<int>(a.layers.size());
        a.layers.push_back({});
    }
    // Owner and version are recorded before the upload, because the growing branch below goes
    // through the owners and must find the new picture among them.
    a.layers[size_t(free)] = {t, t->version};
    if (static_cast<int>(a.layers.size()) > a.capacity) {
        // More room: the array is made again and every picture goes back in.
        GLint most = 256;
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &most);
        // Room doubles from 8: the 9th picture makes it 16, the 17th makes it 32, up to the
        // driver's limit. Growing sends all pictures again, so doubling keeps it rare.
        a.capacity = std::min(std::max(8, a.capacity * 2), static_cast<int>(most));
        // Only the storage is replaced and the texture's name stays, so batches uploaded earlier
        // with this id remain valid, as do their layer numbers.
        glBindTexture(GL_TEXTURE_2D_ARRAY, a.id);
        // Room for every level, down to 1x1.
        int lw = a.w, lh = a.h, level = 0;
        // Each side halves, rounding down, and stops at 1. A 64x16 array goes 32x8, 16x4, 8x2,
        // 4x1, 2x1, 1x1, so `level` ends at 6.
        for (;;) {
            glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, lw, lh, a.capacity, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            if (lw == 1 && lh == 1) break;
            lw = std::max(1, lw / 2);
            lh = std::max(1, lh / 2);
            ++level;
        }
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, level);
        for (size_t i = 0; i < a.layers.size(); ++i)
            if (const Texture held = a.layers[i].owner.lock()) uploadLayer(a, static_cast<int>(i), *held);
    } else {
        uploadLayer(a, free, *t);
    }
    // Counts as one upload even when growing sent many layers.
    ++counts_.texturesUploaded;
    return free;
}

// Sends again the layers whose living picture has a new version. A layer whose owner has died is
// left as it is until arrayLayer gives it away.
void GpuCache::refreshArray(TextureArray& a) {
    bool changed = false;
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const Texture t = a.layers[i].owner.lock();
        if (!t) continue;
        t->painted();
        if (t->version == a.layers[i].version) continue;
        a.layers[i].version = t->version;
        uploadLayer(a, static_cast<int>(i), *t);
        changed = true;
    }
    if (changed) ++counts_.texturesUploaded;
}

// Returns 0, GL's "no texture", when no picture of this size has been given a layer yet.
GLuint GpuCache::textureArray(int w, int h) {
    for (TextureArray& a : arrays_)
        if (a.w == w && a.h == h) return a.id;
    return 0;
}

// Rebuilds the buffers from scratch. Positions decide the number of vertices; shorter lists of
// texture coordinates or colours are filled up with zero and white.
void GpuCache::uploadMesh(GpuMesh& g, const Mesh& m) {
    g.release();
    std::vector<Vec3> normals;
    const std::vector<Vec3>* nsrc = &m.normals;
    // Normals that do not match the positions one to one are not used at all, not even in part.
    if (m.normals.size() != m.positions.size()) {
        normals = computeNormals(m);
        nsrc = &normals;
    }
    std::vector<Vertex> verts(m.positions.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        const Vec3 p = m.positions[i], n = (*nsrc)[i];
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        const Color c = i < m.colors.size() ? m.colors[i] : Color{1, 1, 1, 1};
        verts[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {unorm(c.r), unorm(c.g), unorm(c.b), unorm(c.a)}};
    }
    std::vector<uint32_t> idx;
    // A submesh keeps its place in this list even when all its triangles are dropped, so submesh
    // numbers still match the mesh's own. `first` counts indices, not bytes: after a submesh of 2
    // triangles the next one starts at 6.
    g.submeshes.clear();
    for (const auto& sub : m.submeshes) {
        GpuMesh::Range r;
        r.first = static_cast<GLsizei>(idx.size());
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            // An index past the vertices would make the GPU read outside the buffer, so the whole
            // triangle is dropped. One or two indices left over at a submesh's end are ignored by
            // the loop.
            if (sub[t] >= verts.size() || sub[t + 1] >= verts.size() || sub[t + 2] >= verts.size()) continue;
            idx.insert(idx.end(), {sub[t], sub[t + 1], sub[t + 2]});
        }
        r.count = static_cast<GLsizei>(idx.size()) - r.first;
        g.submeshes.push_back(r);
    }
    glGenVertexArrays(1, &g.vao);
    // The vertex array must be bound before the index buffer and the attributes are set, since it
    // is what remembers them.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
    if (m.colors.empty()) {
        glDisableVertexAttribArray(3);  // the constant white of the frame
    } else {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(32));
    }
    // Unbound so that a later bind of another index buffer cannot change this mesh's vertex array.
    glBindVertexArray(0);
    g.bounds = meshBounds(m);
    g.version = m.version;
    ++counts_.meshesUploaded;
}

// Returns null for a mesh with nothing to draw, so callers have to check. As with texture(), owner
// and version are both compared, because the address may now belong to another mesh.
const GpuMesh* GpuCache::mesh(const MeshPtr& m) {
    if (!m || m->positions.empty()) return nullptr;
    auto [it, fresh] = meshes_.try_emplace(m.get());
    GpuMesh& g = it->second;
    if (fresh || g.owner.expired() || g.owner.lock() != m || g.version != m->version) {
        g.owner = m;
        uploadMesh(g, *m);
    }
    return &g;
}

// Replaces all of a cell's batches together; one changed batch means the whole cell is sent again.
void GpuCache::uploadCell(GpuCell& gc, const BatchCell& cell) {
    for (auto& b : gc.batches) b.release();
    gc.batches.clear();
    gc.version = cell.version;
    gc.bounds = cell.bounds;
    for (const Batch& b : cell.batches) {
        GpuBatch g;
        g.look = b.look;
        g.bounds = b.bounds;
        g.pieces = b.pieces;
        g.count = static_cast<GLsizei>(b.indices.size());
        const std::vector<BatchVertex>* verts = &b.vertices;
        std::vector<BatchVertex> renumbered;
        if (b.look.layered()) {
            // The batch's own layer numbers become those of the shared array.
            std::vector<float> layerOf;
            for (const Texture& t : b.layers) layerOf.push_back(static_cast<float>(arrayLayer(t)));
            // Works on a copy, so the batcher's vertices keep their own numbers and can be
            // uploaded again later. If the batch's pictures 0 and 1 got layers 5 and 2 of the
            // array, a vertex with layer 1 is given 2.
            renumbered = b.vertices;
            for (BatchVertex& v : renumbered) {
                const size_t i = static_cast<size_t>(v.layer);
                v.layer = i < layerOf.size() ? layerOf[i] : 0.f;
            }
            verts = &renumbered;
            // Looked up after arrayLayer has run, as that call may be what creates the array. The
            // batch draws from this one array, so its pictures must all have the size named in the
            // look.
            g.layers = textureArray(b.look.layerW, b.look.layerH);
        }
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts->size() * sizeof(BatchVertex)), verts->data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * 4), b.indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei st = sizeof(BatchVertex);
        // Attributes 0 to 3 sit at the same places as in uploadMesh, with the layer added as
        // number 4. The fixed offsets 12, 24 and 32 depend on the order of BatchVertex's fields.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, reinterpret_cast<void*>(32));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(offsetof(BatchVertex, layer)));
        glBindVertexArray(0);
        gc.batches.push_back(g);
    }
}

// The order matters: the batcher updates first, then changed cells are uploaded, which may hand
// out new layers, and last the arrays are refreshed. The refresh runs even when no cell changed,
// because a picture can be repainted while its geometry stays the same.
void GpuCache::syncBatches(const std::vector<MeshRenderer*>& renderers) {
    batcher_.update(renderers);
    counts_.cellsRebuilt += batcher_.rebuiltLastUpdate();
    if (batcher_.cellsMayHaveChanged()) syncCells();
    for (TextureArray& a : arrays_) refreshArray(a);
}

// Marks, then sweeps: cells still in the batcher are flagged as seen, and those left unflagged
// have their buffers freed and are erased. A cell whose version matches costs no upload.
void GpuCache::syncCells() {
    for (auto& [k, c] : cells_) c.seen = false;
    for (const auto& [key, cell] : batcher_.cells()) {
        GpuCell& gc = cells_[key];
        gc.seen = true;
        if (gc.version != cell.version) uploadCell(gc, cell);
    }
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (!it->second.seen) {
            for (auto& b : it->second.batches) b.release();
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
}

// Frees the copies of meshes and textures whose owner has died. Cells are left to syncCells, and
// the layers of arrays to arrayLayer, which uses them again. The white texture stands outside the
// map and so stays.
void GpuCache::purge() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            it->second.release();
            // erase() returns the next entry, so the iterator moves on only in the other branch;
            // moving it here too would skip one.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace mivrel
