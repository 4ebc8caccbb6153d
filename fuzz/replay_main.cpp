// A plain driver for the fuzz targets where libFuzzer is not at hand: runs
// every input of the corpus, then a fixed number of mutations of them made
// from a seeded generator (the same inputs on every run, unless --seed says
// otherwise). A fault aborts the run, naming the input; the mutated input
// is written to the file named by --keep, to be replayed alone.
//
//   fuzz_save_reader_replay [--mutations N] [--seed S] [--keep FILE] PATH...
//
// PATH: corpus files, or directories of them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/alloc_meter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One of the changes a damaged or foreign file might carry.
void mutateOnce(Bytes& b, const std::vector<Bytes>& corpus, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
    static const uint32_t kInts[] = {0,    1,     2,      4,          54,         0x7f,      0x80,
                                     0xff, 0x100, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff};
    switch (rng() % 8) {
        case 0:  // flip a bit
            if (!b.empty()) b[pick(b.size())] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:  // a byte of another value
            if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(rng());
            break;
        case 2: {  // a count or length of an edge value, little-endian
            if (b.size() < 4) break;
            uint32_t v = kInts[pick(std::size(kInts))];
            size_t at = pick(b.size() - 3);
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
            break;
        }
        case 3: {  // bytes cut out
            if (b.empty()) break;
            size_t at = pick(b.size()), n = 1 + pick(std::min<size_t>(32, b.size() - at));
            b.erase(b.begin() + at, b.begin() + at + n);
            break;
        }
        case 4: {  // a run of the file written twice
            if (b.empty()) break;
            size_t at = pick(b.size()), n = 1 + pick(std::min<size_t>(64, b.size() - at));
            Bytes run(b.begin() + at, b.begin() + at + n);
            b.insert(b.begin() + pick(b.size() + 1), run.begin(), run.end());
            break;
        }
        case 5:  // cut short
            if (!b.empty()) b.resize(pick(b.size()));
            break;
        case 6: {  // the tail of another input
            const Bytes& other = corpus[pick(corpus.size())];
            if (other.empty() || b.empty()) break;
            size_t keep = pick(b.size()), from = pick(other.size());
            b.resize(keep);
            b.insert(b.end(), other.begin() + from, other.end());
            break;
        }
        default: {  // random bytes put in
            size_t n = 1 + pick(8);
            Bytes junk(n);
            for (auto& x : junk) x = static_cast<uint8_t>(rng());
            b.insert(b.begin() + pick(b.size() + 1), junk.begin(), junk.end());
            break;
        }
    }
}

int usage() {
    std::fprintf(stderr, "usage: fuzz_save_reader_replay [--mutations N] [--seed S] [--keep FILE] PATH...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long mutations = 4000;
    unsigned long seed = 20261223;
    std::string keep;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--mutations" || a == "--seed" || a == "--keep") && i + 1 < argc) {
            std::string v = argv[++i];
            char* end = nullptr;
            if (a == "--keep") {
                keep = v;
                continue;
            }
            unsigned long n = std::strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end) return usage();
            if (a == "--mutations") mutations = static_cast<long>(n);
            else seed = n;
            continue;
        }
        if (a.rfind("--", 0) == 0) return usage();
        std::error_code ec;
        if (std::filesystem::is_directory(a, ec)) {
            for (auto& e : std::filesystem::directory_iterator(a))
                if (e.is_regular_file()) files.push_back(e.path());
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return usage();
    std::sort(files.begin(), files.end());

    std::vector<Bytes> corpus;
    for (auto& f : files) {
        corpus.push_back(readFile(f));
        LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
    }
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    for (long m = 0; m < mutations; ++m) {
        Bytes b = corpus[static_cast<size_t>(m) % corpus.size()];
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) mutateOnce(b, corpus, rng);
        if (!keep.empty())
            std::ofstream(keep, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::printf("%zu corpus inputs and %ld mutations (seed %lu) read without a fault\n", corpus.size(), mutations,
                seed);
    return 0;
}
