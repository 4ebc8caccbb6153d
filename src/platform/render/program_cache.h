// Linked shader programs kept between runs, as the driver's own binaries
// (glGetProgramBinary / glProgramBinary): a software rasteriser spends a
// noticeable part of a start compiling and linking them.
//
// One file a program, named by a hash of the driver, the game's version and
// both sources, so a new driver or changed shaders never meet an old file.
// Every file carries its size and a hash of its contents and is checked
// before the driver sees it; a damaged file, or one the driver refuses, is
// removed and the program built from its sources again (and kept anew).
// Files are written whole under a temporary name and then renamed.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mivrel {

class ProgramCache {
public:
    // Files in `dir` (made when first written); `driverKey` names what the
    // binaries are good for (see driverKey()).
    ProgramCache(std::filesystem::path dir, std::string driverKey);

    // The current context's vendor, renderer and versions, with `gameVersion`.
    static std::string driverKey(std::string_view gameVersion);
    // Whether the current context can hand out program binaries at all.
    static bool driverOffersBinaries();
    // $XDG_CACHE_HOME/mivrel, else ~/.cache/mivrel; empty when neither is known.
    static std::filesystem::path defaultDir();

    // A linked program for these full sources from a kept binary, or 0 when
    // there is none, or it was damaged or refused (the file is then removed).
    GLuint load(std::string_view vs, std::string_view fs);
    // Keeps a program linked from these sources (linked with
    // GL_PROGRAM_BINARY_RETRIEVABLE_HINT) for later runs; false if the driver
    // gave no binary or the file could not be written.
    bool store(GLuint program, std::string_view vs, std::string_view fs);

    std::filesystem::path fileFor(std::string_view vs, std::string_view fs) const;
    const std::filesystem::path& dir() const { return dir_; }

    struct Counts {
        int loaded = 0, missing = 0, damaged = 0, refused = 0, stored = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    uint64_t keyOf(std::string_view vs, std::string_view fs) const;
    std::filesystem::path dir_;
    std::string driverKey_;
    bool offered_ = false;
    Counts counts_;
};

}  // namespace mivrel
