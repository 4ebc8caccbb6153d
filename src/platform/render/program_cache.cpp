/*
 * Turns a linked program into a checked file and back. keyOf() hashes the driver text and both
 * sources into one number, which names the file and is repeated in its header. load() checks
 * header and payload against each other before handing the payload to GL; store() fills in the
 * same header and writes it ahead of the driver's bytes. Both need a current GL context, and both
 * give up at once when the driver offers no binary formats or the directory is empty.
 */
#include "platform/render/program_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/core/log.h"

namespace mivrel {

namespace {

constexpr char kMagic[8] = {'M', 'I', 'V', 'R', 'E', 'L', 'P', 'B'};
// Has to change whenever Header or the meaning of its fields does: load() discards a file with
// another number.
constexpr uint32_t kLayout = 1;

// What comes before the driver's bytes in a file.
struct Header {
    char magic[8];
    uint32_t layout;
    uint32_t format;       // the driver's binary format
    uint64_t key;          // driver, version and sources the binary is for
    uint64_t payloadSize;  // bytes after the header
    uint64_t payloadHash;
};
// Header goes to and from the file as raw bytes; 8+4+4+8+8+8 is 40, so there is no padding in it.
static_assert(sizeof(Header) == 40);

// FNV-1a, 64 bits: enough to tell a damaged or truncated file from a whole one.
uint64_t fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

}  // namespace

// The driver is asked only once, here, so the context must already be current when the cache is
// made.
ProgramCache::ProgramCache(std::filesystem::path dir, std::string driverKey)
    : dir_(std::move(dir)), driverKey_(std::move(driverKey)), offered_(driverOffersBinaries()) {}

std::string ProgramCache::driverKey(std::string_view gameVersion) {
    return "mivrel " + std::string(gameVersion) + "\n" + glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" +
           glString(GL_VERSION) + "\n" + glString(GL_SHADING_LANGUAGE_VERSION) + "\n";
}

bool ProgramCache::driverOffersBinaries() {
    GLint n = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &n);
    return n > 0;
}

std::filesystem::path ProgramCache::defaultDir() {
    // A relative path is passed over as if unset: XDG_CACHE_HOME=cache with HOME=/home/me gives
    // /home/me/.cache/mivrel.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return std::filesystem::path(x) / "mivrel";
    if (const char* h = std::getenv("HOME"); h && *h == '/') return std::filesystem::path(h) / ".cache" / "mivrel";
    return {};
}

uint64_t ProgramCache::keyOf(std::string_view vs, std::string_view fs) const {
    uint64_t h = fnv1a(driverKey_.data(), driverKey_.size());
    // Each call carries on from the previous hash, so the texts count as one long run of bytes.
    h = fnv1a(vs.data(), vs.size(), h);
    // A separator, so that moving text from one source to the other changes the key.
    h = fnv1a("\0", 1, h);
    return fnv1a(fs.data(), fs.size(), h);
}

std::filesystem::path ProgramCache::fileFor(std::string_view vs, std::string_view fs) const {
    char name[32];
    // Zero-padded to sixteen hex digits: key 0xab becomes 00000000000000ab.bin, 20 characters,
    // which fits `name`.
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(keyOf(vs, fs)));
    return dir_ / name;
}

GLuint ProgramCache::load(std::string_view vs, std::string_view fs) {
    if (!offered_ || dir_.empty()) return 0;
    const std::filesystem::path file = fileFor(vs, fs);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ++counts_.missing;
        return 0;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    auto discard = [&](int& count, const char* why) {
        ++count;
        std::error_code ec;
        std::filesystem::remove(file, ec);
        Log::diagnostic("program cache: " + file.string() + " " + why + "; built again");
        return GLuint(0);
    };
    Header h{};
    if (bytes.size() < sizeof h) return discard(counts_.damaged, "is cut short");
    std::memcpy(&h, bytes.data(), sizeof h);
    const char* payload = bytes.data() + sizeof h;
    const size_t payloadSize = bytes.size() - sizeof h;
    // A 100-byte file must state a payload of 60. The upper limit is there because glProgramBinary
    // takes a signed 32-bit size. The payload's hash comes last, so it is worked out only when the
    // cheaper checks pass.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.layout != kLayout || h.key != keyOf(vs, fs) ||
        h.payloadSize != payloadSize || h.payloadSize > size_t(INT32_MAX) ||
        h.payloadHash != fnv1a(payload, payloadSize))
        return discard(counts_.damaged, "is damaged");
    const GLuint p = glCreateProgram();
    glProgramBinary(p, h.format, payload, static_cast<GLsizei>(payloadSize));
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return discard(counts_.refused, "was refused by the driver");
    }
    ++counts_.loaded;
    return p;
}

bool ProgramCache::store(GLuint program, std::string_view vs, std::string_view fs) {
    if (!offered_ || dir_.empty() || !program) return false;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return false;
    std::vector<char> payload(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei got = 0;
    glGetProgramBinary(program, length, &got, &format, payload.data());
    if (got <= 0) return false;
    // The driver may write less than it announced, and size and hash must cover just what it
    // wrote: 5000 announced but 4800 written makes a file of 4840 bytes.
    payload.resize(static_cast<size_t>(got));

    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.layout = kLayout;
    h.format = format;
    h.key = keyOf(vs, fs);
    h.payloadSize = payload.size();
    h.payloadHash = fnv1a(payload.data(), payload.size());

    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::filesystem::path file = fileFor(vs, fs);
    // Written whole under a name of this process's, then put in place: a
    // reader never sees half a file, and two games starting at once do not
    // write into one file.
    std::filesystem::path tmp = file;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        // One check covers opening, both writes and the flush, as the stream stays failed after
        // its first error.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(tmp, ec);
            Log::diagnostic("program cache: cannot write " + tmp.string());
            return false;
        }
    }
    // A successful rename clears `ec`, so an error left from making the directory does not count
    // here.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    ++counts_.stored;
    return true;
}

}  // namespace mivrel
