// Text content is UTF-8; the canvas draws code points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivrel {

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace mivrel
