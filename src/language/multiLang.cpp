/*
 * Keeps the word table in both languages and answers lookups by key. The constructor copies the
 * texts into the member arrays, awake picks the language from the system and publishes the object
 * through the static pointer, and from then on Lang finds a key's index and returns its text,
 * shaped if Arabic. Awake has to run before other code uses the pointer, which is null until then
 * and again once the published object is destroyed.
 */
#include "language/multiLang.h"

#include "platform/core/log.h"
#include "platform/services/system_language.h"
#include "platform/services/text_shaper.h"

namespace mivrel {

multiLang* multiLang::instace = nullptr;

namespace {

// The key is what callers pass to Lang and is matched as written, odd spellings included: "relode"
// finds "Reload", "reload" finds nothing.
struct Word {
    const char* key;
    const char* english;
    const char* arabic;
};

// Every translatable word of the game, in key-index order. The texts are
// shown exactly as they stand, trailing blanks included.
constexpr Word kWords[multiLang::kWordCount] = {
    {"garage", "Garage", "الجراج"},
    {"play", "Play", "العب"},
    {"morescore", "Free Score", "رصيد مجاني"},
    {"options", "Options", "الاعدادات"},
    {"mainmenu", "main menu", "القائمة الرئيسية"},
    {"chooserace", "Choose a Race", "اختار تراك سباق"},
    {"freeride", "Free Ride", "تنقل حر"},
    {"track1", "Track 1", "التراك 1"},
    {"track2", "Track 2", "التراك 2"},
    {"track3", "Track 3", "التراك 3"},
    {"track4", "Track 4", "التراك 4"},
    {"newchallenge", "New Challenge", "تحدي جديد"},
    {"lastchallenge", "Last Challange", "التحدي السابق"},
    {"youhave", "you have ", "لقد "},
    {"thisrace", "this race", "هذا السباق"},
    {"addedscore", "added score : ", "حصلت علي رصيد : "},
    {"relode", "Reload", "اعادة"},
    {"ok", "OK", "حسنا"},
    {"wheels", "wheels", "اطارات"},
    {"colors", "colors", "الوان"},
    {"style", "style", "تصاميم"},
    {"buy", "buy", "اشتري"},
    {"active", "set car active", "استخدم السيارة"},
    {"stear", "stear : ", "التوجيه : "},
    {"break", "break : ", "الفرامل : "},
    {"accele", "accele : ", "التسارع : "},
    {"speed", "speed : ", "سرعة : "},
    {"error1", "you sould buy the car first", "يجب ان تشتري السيارة اولا"},
    {"error2", "not enouph score", "لا يوجد رصيد كافي"},
    {"error3", "buy done", "الشراء تم"},
    {"error4", "change done", "التغيير تم"},
    {"error5", "you can not change this car color", "لا يمكن تغيير لون تلك السيارة"},
    {"error6", "you can not change this car tires", "لا يمكن تغيير اطارات تلك السيارة"},
    {"error7", "you can not change this car style", "لا يمكن تغيير تصميم تلك السيارة"},
    {"rideforcash", "ride for cash", "تجول مقابل رصيد"},
    {"won", "WON", "فزت"},
    {"lost", "LOST", "خسرت"},
    {"notif1", "you gained $1000", "انت كسبت $1000"},
    {"notif2", "don't hit any car for 3 min", "لا تصدم اي سيارة خلال 3 دقائق"},
    {"notif3", "scape police first", "اهرب من البوليس اولا"},
    {"notif4", "police chase alert", "مطاردة البوليس بدأت"},
    {"notif5", "police chase canceled - $200", "مطاردة البوليس الغيت - خسرت $200"},
    {"notif6", "scape the police prize + $500", "انت هربت من البوليس - كسبت $500"},
    {"notif7", "you had got arrested - $500", "فبض عليك البوليس - خسرت $500"},
    {"exit", "exit", "اخرج"},
    {"cancel", "cancel", "الغاء"},
    {"exitconfirm", "want to exit the game?", "هل تريد الخروج حقا؟"},
    {"gamesound", "game sound", "صوت اللعبة"},
    {"backsound", "bacground music", "موسيقي الخلفية"},
    {"share", "share", "شارك"},
    {"rate", "rate", "قيم"},
};

}  // namespace

// Row 0 takes English and row 1 Arabic, matching the values of langint, so a lookup can pick the
// row by language.
multiLang::multiLang() {
    for (int i = 0; i < kWordCount; ++i) {
        names[0][i] = kWords[i].english;
        names[1][i] = kWords[i].arabic;
    }
}

// An index outside the table gives an empty view. Other views point at string literals and stay
// valid for the whole run.
std::string_view multiLang::key(int index) {
    if (index < 0 || index >= kWordCount) return {};
    return kWords[index].key;
}

// The matched index is kept in a member, not a local, which is what makes an unknown key repeat
// the previous word: after Lang("play") sets wordint to 1, a key not in the table gives "Play"
// again in English. Even a plain lookup therefore changes state.
std::string multiLang::Lang(const std::string& word) {
    // Every key is compared, so the last match would win if a key repeated.
    for (int i = 0; i < kWordCount; ++i)
        if (word == kWords[i].key) wordint = i;
    // Any langint other than 1 falls back to the English row, so the row index cannot leave the
    // array.
    const std::string& text = names[langint == 1 ? 1 : 0][wordint];
    // Shaping is done on each call and the table keeps the unshaped text, so a text is not shaped
    // twice.
    if (langint == 1) return shapeArabic(text, {.showDiacritics = false, .useHinduDigits = false});
    return text;
}

void multiLang::awake() {
    instace = this;
    const std::string language = systemLanguage();
    // Only the exact code "ar" selects Arabic; a regional form such as "ar-EG" would give English.
    langint = language == "ar" ? 1 : 0;
    Trace::line("language " + language + (langint == 1 ? " (Arabic)" : " (English)"));
    // Later scenes label their texts through this object.
    gameObject().dontDestroyOnLoad();
}

// Clears the pointer only if it still names this object, so destroying an older instance does not
// unpublish a newer one.
void multiLang::onDestroy() {
    if (instace == this) instace = nullptr;
}

}  // namespace mivrel
