#include "platform/services/text_shaper.h"

#include <fribidi.h>

#include <algorithm>
#include <vector>

namespace mivrel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8; malformed sequences (stray continuation bytes, overlong
// forms, surrogates, values past U+10FFFF, cut-off tails) become U+FFFD.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
        }
        if (!ok) {
            out.push_back(kReplacement);
            i = j;  // resume at the byte that broke the sequence
            continue;
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        out.push_back(cp);
        i = j;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Arabic vowel and Quranic marks, and their spacing presentation forms.
bool isDiacritic(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED) || (c >= 0xFE70 && c <= 0xFE72) || c == 0xFE74 || (c >= 0xFE76 && c <= 0xFE7F);
}

// Invisible characters that only steer the layout; once the text is in
// visual order they have done their work, and a font may draw them as boxes.
// U+FEFF is also what the lam-alef ligature leaves where the alef was.
bool isLayoutControl(char32_t c) {
    return c == 0x061C || c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == FRIBIDI_CHAR_FILL;
}

FriBidiParType strongDirection(const std::vector<FriBidiCharType>& types) {
    if (types.empty()) return FRIBIDI_PAR_ON;
    return fribidi_get_par_direction(types.data(), static_cast<FriBidiStrIndex>(types.size()));
}

struct Line {
    std::u32string text;
    std::vector<FriBidiCharType> types;
    FriBidiParType dir = FRIBIDI_PAR_ON;
};

// Shapes and reorders one line in place. Returns false if FriBidi could not
// (it fails only when out of memory); the line is left in logical order then.
bool shapeLine(Line& line) {
    const auto len = static_cast<FriBidiStrIndex>(line.text.size());
    if (len == 0) return true;
    std::vector<FriBidiChar> str(line.text.begin(), line.text.end());
    std::vector<FriBidiBracketType> brackets(len);
    fribidi_get_bracket_types(str.data(), len, line.types.data(), brackets.data());

    std::vector<FriBidiLevel> levels(len);
    FriBidiParType base = line.dir;
    if (!fribidi_get_par_embedding_levels_ex(line.types.data(), brackets.data(), len, &base, levels.data()))
        return false;

    std::vector<FriBidiArabicProp> joining(len);
    fribidi_get_joining_types(str.data(), len, joining.data());
    fribidi_join_arabic(line.types.data(), len, levels.data(), joining.data());

    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels.data(), len, joining.data(), str.data());
    if (!fribidi_reorder_line(flags, line.types.data(), len, 0, base, levels.data(), str.data(), nullptr)) return false;

    line.text.assign(str.begin(), str.end());
    return true;
}

}  // namespace

std::string shapeArabic(std::string_view logicalUtf8, ArabicShapeOptions options) {
    std::u32string text = decodeUtf8(logicalUtf8);
    if (!options.showDiacritics) std::erase_if(text, isDiacritic);

    // Split into lines at '\n' (a "\r\n" pair keeps its '\r' out of the line).
    std::vector<Line> lines;
    std::vector<std::u32string> breaks;
    size_t from = 0;
    for (;;) {
        size_t nl = text.find(U'\n', from);
        size_t end = nl == std::u32string::npos ? text.size() : nl;
        size_t contentEnd = (end > from && text[end - 1] == U'\r') ? end - 1 : end;
        lines.push_back({text.substr(from, contentEnd - from), {}, FRIBIDI_PAR_ON});
        if (nl == std::u32string::npos) break;
        breaks.push_back(text.substr(contentEnd, nl + 1 - contentEnd));
        from = nl + 1;
    }

    // Each line's direction is set by its first strong letter; lines with
    // none follow their neighbours, and an all-neutral text stays left to right.
    FriBidiParType previous = FRIBIDI_PAR_ON;
    for (Line& l : lines) {
        l.types.resize(l.text.size());
        std::vector<FriBidiChar> str(l.text.begin(), l.text.end());
        fribidi_get_bidi_types(str.data(), static_cast<FriBidiStrIndex>(str.size()), l.types.data());
        l.dir = strongDirection(l.types);
        if (previous == FRIBIDI_PAR_ON && l.dir != FRIBIDI_PAR_ON) previous = l.dir;
    }
    if (previous == FRIBIDI_PAR_ON) previous = FRIBIDI_PAR_LTR;
    for (Line& l : lines) {
        if (l.dir == FRIBIDI_PAR_ON) l.dir = previous;
        previous = l.dir;
    }

    // Drawn upwards (line spacing -1): the last line is written first.
    const bool anyRightToLeft =
        std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.dir == FRIBIDI_PAR_RTL; });
    if (anyRightToLeft) {
        std::reverse(lines.begin(), lines.end());
        std::reverse(breaks.begin(), breaks.end());
    }

    std::string out;
    out.reserve(logicalUtf8.size() * 3 / 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        shapeLine(lines[i]);
        for (char32_t c : lines[i].text) {
            if (isLayoutControl(c)) continue;
            if (options.useHinduDigits && c >= U'0' && c <= U'9') c = 0x0660 + (c - U'0');
            appendUtf8(out, c);
        }
        if (i < breaks.size())
            for (char32_t c : breaks[i]) appendUtf8(out, c);
    }
    return out;
}

}  // namespace mivrel
