// The GPU's copies of what the scenes hold: shader programs, meshes,
// textures and the static batches' cells. Copies are made on first use and
// again when a mesh's or an image's `version` moves, and let go once their
// mesh or image is gone. Needs a current GL context (the renderer's).
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_math.h"
#include "platform/render/image.h"
#include "platform/render/mesh.h"
#include "platform/render/static_batcher.h"

namespace mivrel {

// A linked shader program and its uniforms, looked up by name once. The
// draws of a frame ask for a uniform hundreds of times, always with the same
// few literal names: a name is found by its address first, then (the same
// name from elsewhere) by its letters.
struct Program {
    GLuint id = 0;
    struct Uniform {
        const char* at;    // the address the name was asked for by
        std::string name;  // its letters, kept
        GLint location;
    };
    std::vector<Uniform> uniforms;
    // The per-draw values last given to the lit programs, so that a run of
    // draws that share them (the static batches) sets them once.
    struct LastSet {
        bool identityModel = false;  // model and normal matrices identity, colour white
        float unlit = -1, twoSided = -1, specular = -1;
    } last;
    GLint operator[](const char* name) {
        for (const Uniform& u : uniforms)
            if (u.at == name && u.name == name) return u.location;
        return lookUp(name);
    }

private:
    GLint lookUp(const char* name);
};

class ProgramCache;

// Builds `out` from the shared sources with the version line of GL or GLES
// and `defines` in front; the compiler's complaint goes to `err`. With a
// `cache`, a binary kept by an earlier run is used when there is a sound
// one, and a program built from source is kept for the next run.
bool buildProgram(Program& out, bool gles, const char* vs, const char* fs, std::string* err, const char* defines = "",
                  ProgramCache* cache = nullptr);

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    struct Range {
        GLsizei first = 0, count = 0;
    };
    std::vector<Range> submeshes;
    Aabb bounds;
    uint64_t version = 0;
    std::weak_ptr<const Mesh> owner;
    void release();
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    bool mipmaps = true;
    bool coverage = false;          // colour white, alpha from the image
    bool uploadedCoverage = false;  // how its texels went up last
    std::weak_ptr<Image> owner;
};

struct GpuBatch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint layers = 0;  // the texture array of a layered look
    GLsizei count = 0;
    BatchLook look;
    Aabb bounds;
    std::vector<BatchPiece> pieces;
    void release();
};

struct GpuCell {
    uint64_t version = 0;
    Aabb bounds;
    std::vector<GpuBatch> batches;
    bool seen = false;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // The texture of an image (a plain white one for none or a broken one).
    // Without `mipmaps` (the canvas's pictures, drawn at their own size, and
    // its glyph atlas, which grows while texts appear) a changed picture goes
    // up in place, without the smaller levels made again. The first use of a
    // picture decides.
    // With `coverage` the picture holds coverage in its alpha only (a glyph
    // atlas): its colour reads as white, whatever the image holds.
    GLuint texture(const Texture& t, bool mipmaps = true, bool coverage = false);
    static bool usesTexture(const Texture& t) { return t && t->width > 0 && t->height > 0; }
    // The GPU copy of a mesh; nullptr for none or an empty one.
    const GpuMesh* mesh(const MeshPtr& m);

    // The texture array holding the pictures of one size, with the pictures
    // that changed since uploaded again.
    GLuint textureArray(int w, int h);
    // The layer of a picture in the array of its size, given one when new.
    int arrayLayer(const Texture& t);

    // A texture of the renderer's own (the caller deletes it).
    GLuint uploadImage(const Image& img, GLuint existing = 0, bool mipmaps = true, bool coverage = false);
    void uploadMesh(GpuMesh& g, const Mesh& m);

    // Brings the static batches up to date with the renderers given.
    void syncBatches(const std::vector<MeshRenderer*>& renderers);
    const std::unordered_map<int64_t, GpuCell>& cells() const { return cells_; }
    float batchCellSize() const { return batcher_.cellSize(); }
    // Lets go of copies whose mesh or image is gone.
    void purge();

    struct Counts {
        int texturesUploaded = 0, meshesUploaded = 0, cellsRebuilt = 0;
    };
    // Counted since the last call.
    Counts takeCounts();

private:
    void upload(GpuTexture& g, const Image& img);
    void uploadCell(GpuCell& gc, const BatchCell& cell);
    // The cells' GPU copies made, remade and let go as the batcher's are.
    void syncCells();

    // Pictures of one size as the layers of one array texture. A layer keeps
    // its number while its picture lives (the cells' vertices hold it); the
    // layers of pictures gone are given to new ones.
    struct TextureArray {
        GLuint id = 0;
        int w = 0, h = 0, capacity = 0;
        struct Layer {
            std::weak_ptr<Image> owner;
            uint64_t version = 0;
        };
        std::vector<Layer> layers;
    };
    void uploadLayer(TextureArray& a, int layer, const Image& img);
    void refreshArray(TextureArray& a);

    GLuint white_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Image*, GpuTexture> textures_;
    std::unordered_map<int64_t, GpuCell> cells_;
    std::vector<TextureArray> arrays_;  // one per picture size
    StaticBatcher batcher_;
    Counts counts_;
};

}  // namespace mivrel
