#include "platform/ui/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "platform/core/log.h"
#include "platform/ui/glyph_atlas.h"

namespace mivrel {

namespace {

constexpr int kAtlasStart = 1024;
constexpr int kAtlasMax = 2048;

// Code points that take no room and draw nothing whatever the font says:
// direction marks, joiners, the byte-order mark.
bool zeroWidth(uint32_t cp) {
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) ||
           cp == 0xFEFF || cp == 0x00AD;
}

// Arabic presentation forms the main font has to draw (alef, lam initial,
// lam-alef, beh initial, yeh final, Persian keheh).
constexpr uint32_t kArabicProbe[] = {0xFE8D, 0xFEDF, 0xFEFB, 0xFE91, 0xFEF2, 0xFB8E};

struct Face {
    FT_Face face = nullptr;
    std::string path;
    std::string key;  // path and face index
    int pixelSize = 0;
};

struct GlyphKey {
    int face;
    uint32_t index;
    int size;
    bool embolden;
    bool operator<(const GlyphKey& o) const {
        return std::tie(face, index, size, embolden) < std::tie(o.face, o.index, o.size, o.embolden);
    }
};

struct Resolved {
    int face = -1;  // -1: no font has it
    uint32_t index = 0;
    bool embolden = false;  // bold asked for but only a regular face has it
};

std::string matchFile(const char* name, int* indexOut) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pat) return {};
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    std::string out;
    if (m) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) out = reinterpret_cast<char*>(file);
        int idx = 0;
        FcPatternGetInteger(m, FC_INDEX, 0, &idx);
        if (indexOut) *indexOut = idx;
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}

// The installed fonts, opened once for the whole process: which font draws
// a character and the line metrics of a size depend on the installed files
// alone, never on a run, and opening them through fontconfig is slow. Each
// engine's font system keeps its own glyph atlas on top of them.
struct FontFaces {
    FT_Library ft = nullptr;
    bool fcReady = false;
    std::vector<Face> faces;  // 0: main regular; bold main (if any) at boldFace
    int boldFace = -1;
    std::map<std::pair<uint32_t, bool>, Resolved> resolved;
    std::map<std::pair<int, bool>, LineMetrics> metrics;
    std::map<std::string, int> faceByPath;

    static FontFaces& get() {
        static FontFaces faces;
        return faces;
    }
    bool available() const { return ft && !faces.empty(); }

    FontFaces() {
        if (FT_Init_FreeType(&ft) != 0) {
            ft = nullptr;
            return;
        }
        fcReady = FcInit() == FcTrue;
        openMainFonts();
    }

    ~FontFaces() {
        for (Face& f : faces)
            if (f.face) FT_Done_Face(f.face);
        if (ft) FT_Done_FreeType(ft);
        // Fontconfig's configuration and caches: nothing of the game uses
        // fontconfig after the fonts, which live to the end.
        if (fcReady) FcFini();
    }

    int openFace(const std::string& path, int index) {
        std::string key = path + "#" + std::to_string(index);
        if (auto it = faceByPath.find(key); it != faceByPath.end()) return it->second;
        FT_Face f = nullptr;
        if (FT_New_Face(ft, path.c_str(), index, &f) != 0) return -1;
        if (!FT_IS_SCALABLE(f)) {  // fixed-size bitmap fonts (colour emoji) do not scale with the canvas
            FT_Done_Face(f);
            return -1;
        }
        faces.push_back({f, path, key, 0});
        int id = int(faces.size()) - 1;
        faceByPath[key] = id;
        return id;
    }

    bool coversArabic(int face) {
        for (uint32_t cp : kArabicProbe)
            if (FT_Get_Char_Index(faces[face].face, cp) == 0) return false;
        return true;
    }

    void openMainFonts() {
        if (!ft) return;
        // The first candidate that draws the Arabic presentation forms wins;
        // failing that, the first that opens at all.
        const char* candidates[] = {"DejaVu Sans", "Noto Sans", "sans-serif"};
        int chosen = -1;
        if (fcReady) {
            for (const char* c : candidates) {
                int idx = 0;
                std::string file = matchFile(c, &idx);
                if (file.empty()) continue;
                int id = openFace(file, idx);
                if (id < 0) continue;
                if (coversArabic(id)) {
                    chosen = id;
                    break;
                }
                if (chosen < 0) chosen = id;
            }
        }
        if (chosen < 0) {
            // No fontconfig (or nothing it knows): the usual Debian and Android places.
            const char* paths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "/system/fonts/DroidSans.ttf",
                                   "/system/fonts/Roboto-Regular.ttf"};
            for (const char* p : paths)
                if (std::filesystem::exists(p) && (chosen = openFace(p, 0)) >= 0) break;
        }
        if (chosen < 0) {
            Log::diagnostic("mivrel: no font found; texts are not drawn");
            return;
        }
        if (chosen != 0) std::swap(faces[0], faces[chosen]);  // the main font is face 0
        faceByPath.clear();
        for (size_t i = 0; i < faces.size(); ++i) faceByPath[faces[i].key] = int(i);

        // Its bold sibling, for titles.
        if (fcReady) {
            std::string family = faces[0].face->family_name ? faces[0].face->family_name : "sans-serif";
            int idx = 0;
            std::string file = matchFile((family + ":bold").c_str(), &idx);
            if (!file.empty() && file != faces[0].path) {
                int id = openFace(file, idx);
                if (id >= 0 && (faces[id].face->style_flags & FT_STYLE_FLAG_BOLD)) boldFace = id;
            }
        }
    }

    // A font that has the character, found through fontconfig.
    int fallbackFace(uint32_t cp) {
        if (!fcReady) return -1;
        FcPattern* pat = FcPatternCreate();
        FcCharSet* cs = FcCharSetCreate();
        FcCharSetAddChar(cs, cp);
        FcPatternAddCharSet(pat, FC_CHARSET, cs);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
        int found = -1;
        if (set) {
            for (int i = 0; i < set->nfont && found < 0; ++i) {
                FcCharSet* fontCs = nullptr;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fontCs) != FcResultMatch) continue;
                if (!FcCharSetHasChar(fontCs, cp)) continue;
                FcChar8* file = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
                int idx = 0;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &idx);
                int id = openFace(reinterpret_cast<char*>(file), idx);
                if (id >= 0 && FT_Get_Char_Index(faces[id].face, cp) != 0) found = id;
            }
            FcFontSetDestroy(set);
        }
        FcCharSetDestroy(cs);
        FcPatternDestroy(pat);
        return found;
    }

    Resolved resolve(uint32_t cp, bool bold) {
        auto key = std::make_pair(cp, bold);
        if (auto it = resolved.find(key); it != resolved.end()) return it->second;
        Resolved r;
        if (bold && boldFace >= 0) {
            if (FT_UInt gi = FT_Get_Char_Index(faces[boldFace].face, cp)) r = {boldFace, gi, false};
        }
        if (r.face < 0) {
            // Loaded faces first (main, then fallbacks found earlier), then fontconfig.
            for (size_t i = 0; i < faces.size() && r.face < 0; ++i) {
                if (int(i) == boldFace) continue;
                if (FT_UInt gi = FT_Get_Char_Index(faces[i].face, cp)) r = {int(i), gi, bold};
            }
            if (r.face < 0) {
                int f = fallbackFace(cp);
                if (f >= 0) r = {f, FT_Get_Char_Index(faces[f].face, cp), bold};
            }
        }
        resolved[key] = r;
        return r;
    }

    bool setSize(int face, int px) {
        Face& f = faces[face];
        if (f.pixelSize == px) return true;
        if (FT_Set_Pixel_Sizes(f.face, 0, px) != 0) return false;
        f.pixelSize = px;
        return true;
    }

    LineMetrics lineMetrics(int px, bool bold) {
        auto key = std::make_pair(px, bold);
        if (auto it = metrics.find(key); it != metrics.end()) return it->second;
        LineMetrics m;
        int face = bold && boldFace >= 0 ? boldFace : 0;
        if (setSize(face, px)) {
            const FT_Size_Metrics& sm = faces[face].face->size->metrics;
            m.ascender = sm.ascender / 64.0f;
            m.descender = -sm.descender / 64.0f;
            m.lineHeight = sm.height / 64.0f;
        }
        if (m.lineHeight <= 0) {
            m.ascender = px * 0.8f;
            m.descender = px * 0.2f;
            m.lineHeight = px * 1.15f;
        }
        metrics[key] = m;
        return m;
    }
};

// Every atlas gets generations of its own, so that a text laid out with
// another font system's glyphs never takes them for current.
std::atomic<uint64_t> gGenerations{0};

}  // namespace

struct FontSystem::Impl {
    FontFaces& lib = FontFaces::get();
    std::map<GlyphKey, GlyphInfo> glyphs;
    GlyphInfo empty;

    GlyphAtlas atlas{kAtlasStart, kAtlasMax};
    bool clearPending = false;

    // Glyphs by code point, size and weight, in front of the slower lookups.
    std::unordered_map<uint64_t, const GlyphInfo*> fast;
    uint64_t generation = ++gGenerations;

    const GlyphInfo& glyph(uint32_t cp, int px, bool bold) {
        const uint64_t key = (uint64_t(cp) << 16) | (uint64_t(px) << 1) | (bold ? 1 : 0);
        if (auto it = fast.find(key); it != fast.end()) return *it->second;
        const GlyphInfo& g = rasterise(cp, px, bold);
        if (&g != &empty || cp < 0x20 || zeroWidth(cp)) fast[key] = &g;  // a glyph that did not fit is tried again
        return g;
    }

    const GlyphInfo& rasterise(uint32_t cp, int px, bool bold) {
        if (cp == '\t') cp = ' ';
        if (cp < 0x20 || zeroWidth(cp)) return empty;
        Resolved r = lib.resolve(cp, bold);
        bool missing = r.face < 0;
        if (missing) r = {0, 0, bold && lib.boldFace < 0};  // the main font's box for "no such glyph"
        GlyphKey key{r.face, r.index, px, r.embolden};
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;

        GlyphInfo g;
        g.missing = missing;
        if (lib.setSize(r.face, px) &&
            FT_Load_Glyph(lib.faces[r.face].face, r.index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
            FT_GlyphSlot slot = lib.faces[r.face].face->glyph;
            if (r.embolden) FT_GlyphSlot_Embolden(slot);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = slot->bitmap;
                g.advance = slot->advance.x / 64.0f;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.width = int(bm.width);
                g.height = int(bm.rows);
                int x = 0, y = 0;
                if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY &&
                    atlas.place(g.width, g.height, x, y)) {
                    atlas.write(x, y, g.width, g.height, bm.buffer, bm.pitch);
                    g.drawable = true;
                    g.atlasX = x;
                    g.atlasY = y;
                } else if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    clearPending = true;  // full: start afresh next frame, skip the glyph now
                    return empty;
                }
            }
        }
        return glyphs.emplace(key, g).first->second;
    }
};

FontSystem::FontSystem() : impl_(std::make_unique<Impl>()) {}
FontSystem::~FontSystem() = default;

bool FontSystem::available() { return impl_->lib.available(); }

const Texture& FontSystem::atlas() { return impl_->atlas.image(); }

static int clampSize(int px) { return std::clamp(px, 2, 256); }

LineMetrics FontSystem::lineMetrics(int pixelSize, bool bold) {
    if (!available()) return {};
    return impl_->lib.lineMetrics(clampSize(pixelSize), bold);
}

const GlyphInfo& FontSystem::glyph(uint32_t codepoint, int pixelSize, bool bold) {
    if (!available()) return impl_->empty;
    return impl_->glyph(codepoint, clampSize(pixelSize), bold);
}

std::string FontSystem::fontFileFor(uint32_t codepoint, bool bold) {
    if (!available()) return {};
    Resolved r = impl_->lib.resolve(codepoint, bold);
    return r.face < 0 ? std::string() : impl_->lib.faces[r.face].path;
}

uint64_t FontSystem::generation() const { return impl_->generation; }

std::string FontSystem::mainFontFile() { return available() ? impl_->lib.faces[0].path : std::string(); }

void FontSystem::beginLayout() {
    if (!impl_->clearPending) return;
    impl_->clearPending = false;
    impl_->fast.clear();
    impl_->glyphs.clear();
    ++impl_->generation;
    impl_->atlas.clear();
}

}  // namespace mivrel
