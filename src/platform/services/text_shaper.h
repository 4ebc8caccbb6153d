// The Arabic text shaper: turns text in logical (typing) order into the
// contextual letter forms and the character order that the game's
// left-to-right text drawing shows correctly.
//
// Built on GNU FriBidi: the bidirectional algorithm orders the runs, the
// Arabic joining rules pick each letter's initial, medial, final or isolated
// form (Arabic Presentation Forms-B), and lam followed by alef becomes one
// ligature. Latin words, numbers such as "$1000" and punctuation keep their
// own reading order inside the Arabic line.
//
// Text of several lines is shaped line by line: every line is reordered on
// its own. A line with no letter of either direction takes the direction of
// the line before it (or, for leading such lines, of the first line that has
// one). Multi-line Arabic texts are drawn with a line spacing of -1, each
// following line above the one before (that keeps the pieces of a wrapped
// line in reading order), so a text that holds right-to-left letters comes
// back with its lines in reverse order: its first line is drawn on top.
#pragma once

#include <string>
#include <string_view>

namespace mivrel {

struct ArabicShapeOptions {
    // Keep the vowel marks (tashkeel); by default they are dropped, as most
    // game fonts place them badly.
    bool showDiacritics = false;
    // Show the digits 0-9 as Arabic-Indic digits (U+0660..U+0669); the order
    // of the number is decided before the swap, so it reads the same.
    bool useHinduDigits = false;
};

// UTF-8 in, UTF-8 out. Bytes that are not valid UTF-8 come out as U+FFFD.
// Text without right-to-left letters comes back unchanged (apart from the
// vowel marks and digits the options ask for), its lines in their order.
std::string shapeArabic(std::string_view logicalUtf8, ArabicShapeOptions options = {});

}  // namespace mivrel
