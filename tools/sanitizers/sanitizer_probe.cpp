// Faults of the game's own kind, made on purpose: the sanitized build's
// tests run this to show that its settings still catch them (a leak past
// the library suppressions, undefined behaviour, a write past an array).
//
//   sanitizer_probe leak|overflow|floatcast|heap
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {
std::vector<int>* g_kept = nullptr;
}

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "leak") {
        g_kept = new std::vector<int>(1000, 7);
        std::printf("kept %zu numbers\n", g_kept->size());
        g_kept = nullptr;  // the only pointer to them is gone
        return 0;
    }
    if (what == "overflow") {
        volatile int big = std::numeric_limits<int>::max();
        int sum = big + 1;
        std::printf("%d\n", sum);
        return 0;
    }
    if (what == "floatcast") {  // a huge number of seconds turned into a frame count
        volatile double seconds = 1e30;
        int frames = static_cast<int>(seconds * 60);
        std::printf("%d\n", frames);
        return 0;
    }
    if (what == "heap") {
        std::vector<char> v(16);
        volatile size_t at = 16;
        v.data()[at] = 1;
        std::printf("%d\n", v[0]);
        return 0;
    }
    std::fprintf(stderr, "usage: sanitizer_probe leak|overflow|floatcast|heap\n");
    return 2;
}
