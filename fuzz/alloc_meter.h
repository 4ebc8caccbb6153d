// Counts the heap memory live at once while one fuzz input is read: the
// program's operator new and delete are replaced (alloc_meter.cpp) to keep a
// running total of the blocks they hand out.
#pragma once

#include <cstddef>

namespace mivrel::fuzz {

// Bytes live now, counted from the start of the process.
size_t liveBytes();

// The peak of live bytes above the level at its construction, for as long as
// it exists. One at a time.
class AllocMeter {
public:
    AllocMeter();
    ~AllocMeter();
    size_t peakBytes() const;

private:
    size_t base_;
};

// What reading an input of `size` bytes may keep live at once: the reader's
// tree holds about a hundred bytes of bookkeeping per member or element slot
// and allows at most one slot per input byte (plus 4096), so memory grows
// linearly with the file.
inline size_t allowedBytes(size_t size) { return 512 * size + (4u << 20); }

}  // namespace mivrel::fuzz
