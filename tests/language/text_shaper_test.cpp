#include "platform/services/text_shaper.h"

#include <gtest/gtest.h>

#include "expected_text.h"

namespace mivrel {
namespace {

using testing::codePoints;
using testing::utf8;

struct ShapeCase {
    const char* what;
    std::string input;
    std::string expected;  // visual order, left to right
    ArabicShapeOptions options{};
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c) { return os << c.what; }

class ShaperCases : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShaperCases, ShapesAndOrdersForLeftToRightDrawing) {
    const ShapeCase& c = GetParam();
    std::string got = shapeArabic(c.input, c.options);
    EXPECT_EQ(got, c.expected) << "got      " << codePoints(got) << "\nexpected " << codePoints(c.expected);
}

// Forms from the Arabic Presentation Forms-B chart (isolated, final,
// initial, medial): beh FE8F-FE92, teh FE95-FE98, feh FED1-FED4, zain
// FEAF/FEB0, yeh FEF1-FEF4, lam FEDD-FEE0, alef FE8D/FE8E, lam-alef
// FEFB/FEFC, lam-alef with hamza above FEF7/FEF8.
INSTANTIATE_TEST_SUITE_P(
    Arabic, ShaperCases,
    ::testing::Values(
        // feh joins zain (initial + final); zain never joins onwards, so teh
        // stands alone. Drawn left to right: teh, zain, feh.
        ShapeCase{"won", "فزت", utf8(U"\uFE95\uFEB0\uFED3")},
        // beh initial, yeh medial, teh final.
        ShapeCase{"all joined", "بيت", utf8(U"\uFE96\uFEF4\uFE91")},
        // single letters and a right-joining pair
        ShapeCase{"isolated", "ب", utf8(U"\uFE8F")},
        ShapeCase{"lam then alef after a non-joiner: isolated ligature", "الاعدادات",
                  utf8(U"\uFE95\uFE8D\uFEA9\uFE8D\uFEAA\uFECB\uFEFB\uFE8D")},
        ShapeCase{"lam-alef joined to the letter before: final ligature", "خلال", utf8(U"\uFEDD\uFEFC\uFEA7")},
        ShapeCase{"lam with hamza-alef", "لأ", utf8(U"\uFEF7")},
        // The number reads left to right at the left end of the line, where
        // the sentence ends. Digits after an Arabic letter count as an Arabic
        // number, which does not pull the "$" in, so the sign follows the
        // sentence and lands on the number's right, as Arabic writes prices.
        ShapeCase{"dollars at the end", "انت كسبت $1000", utf8(U"1000$ \uFE96\uFE92\uFEB4\uFEDB \uFE96\uFEE7\uFE8D")},
        // After a Latin word the same digits are a European number again.
        ShapeCase{"dollars after a latin word", "فزت win $50", utf8(U"win $50 \uFE95\uFEB0\uFED3")},
        ShapeCase{"latin words and a digit", "العب Play 2", utf8(U"Play 2 \uFE90\uFECC\uFEDF\uFE8D")},
        ShapeCase{"arabic question mark ends on the left", "حقا؟", utf8(U"\u061F\uFE8E\uFED8\uFEA3")},
        ShapeCase{"latin question mark too", "حقا?", utf8(U"?\uFE8E\uFED8\uFEA3")},
        // Trailing blank and colon belong to the end of the sentence.
        ShapeCase{"label with colon", "سرعة : ", utf8(U" : \uFE94\uFECB\uFEAE\uFEB3")},
        ShapeCase{"brackets are mirrored", "(فزت)", utf8(U"(\uFE95\uFEB0\uFED3)")},
        // Each line is reordered on its own, and the lines come last first:
        // multi-line Arabic texts are drawn upwards (line spacing -1).
        ShapeCase{"two lines", "لقد\nفزت", utf8(U"\uFE95\uFEB0\uFED3\n\uFEAA\uFED8\uFEDF")},
        ShapeCase{"windows line break", "لقد\r\nفزت", utf8(U"\uFE95\uFEB0\uFED3\r\n\uFEAA\uFED8\uFEDF")},
        ShapeCase{"each break stays between its lines", "لقد\r\nفزت\nلقد",
                  utf8(U"\uFEAA\uFED8\uFEDF\n\uFE95\uFEB0\uFED3\r\n\uFEAA\uFED8\uFEDF")},
        ShapeCase{"latin line stays left to right", "Track 1\nالتراك 1",
                  utf8(U"1 \uFED9\uFE8D\uFEAE\uFE98\uFEDF\uFE8D\nTrack 1")},
        // A line of only a number and a dash follows the Arabic line above.
        ShapeCase{"neutral line takes its neighbour's direction", "فزت\n- 200", utf8(U"200 -\n\uFE95\uFEB0\uFED3")},
        ShapeCase{"leading neutral line takes the first direction", "- 200\nفزت", utf8(U"\uFE95\uFEB0\uFED3\n200 -")},
        // fatha, sukun, damma
        ShapeCase{"diacritics removed", "فَزْتُ", utf8(U"\uFE95\uFEB0\uFED3")},
        ShapeCase{"diacritics shown after their letters",
                  "فَزْتُ",
                  utf8(U"\uFE95\u064F\uFEB0\u0652\uFED3\u064E"),
                  {.showDiacritics = true}},
        // Removing the mark between lam and alef lets them form the ligature.
        ShapeCase{"shadda between lam and alef removed", "خلّا", utf8(U"\uFEFC\uFEA7")},
        ShapeCase{"hindu digits in the same place",
                  "انت كسبت $1000",
                  utf8(U"\u0661\u0660\u0660\u0660$ \uFE96\uFE92\uFEB4\uFEDB \uFE96\uFEE7\uFE8D"),
                  {.useHinduDigits = true}},
        ShapeCase{"western digits kept by default", "التراك 1", utf8(U"1 \uFED9\uFE8D\uFEAE\uFE98\uFEDF\uFE8D")}));

INSTANTIATE_TEST_SUITE_P(
    NotArabic, ShaperCases,
    ::testing::Values(ShapeCase{"empty", "", ""}, ShapeCase{"english with a trailing blank", "you have ", "you have "},
                      ShapeCase{"english on two lines", "one\ntwo 2", "one\ntwo 2"},
                      ShapeCase{"neutral only stays left to right", "- 200", "- 200"},
                      ShapeCase{"empty lines kept", "\n\n", "\n\n"},
                      // Bad bytes become the replacement character, the rest survives.
                      ShapeCase{"broken utf-8",
                                "a\xFF"
                                "b\xD8",
                                utf8(U"a\uFFFDb\uFFFD")},
                      ShapeCase{"overlong and surrogate", "\xC0\xAF\xED\xA0\x80", utf8(U"\uFFFD\uFFFD")}));

TEST(TextShaper, DropsInvisibleLayoutMarks) {
    // A right-to-left mark steers the layout but has nothing to draw.
    EXPECT_EQ(shapeArabic("\u200Fفزت"), utf8(U"\uFE95\uFEB0\uFED3"));
}

}  // namespace
}  // namespace mivrel
