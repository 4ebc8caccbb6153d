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
// Arrays made and forgotten in a frame of their own, so that no pointer to
// them is left in main's registers or stack for the leak check to find.
__attribute__((noinline)) void loseSomeArrays() {
    for (int i = 0; i < 16; ++i) {
        auto* v = new std::vector<int>(1000, i);
        asm volatile("" : : "r"(v) : "memory");  // made and used, never freed
    }
}
}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "leak") {
        loseSomeArrays();
        std::printf("16 arrays made and lost\n");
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
