/*
 * Checks how a language code is found: from a locale name alone, from the environment, and from an
 * override set in the program. The tests that touch the environment hold a LocaleEnvironment,
 * which must be constructed before they set a variable or the override, because its constructor
 * clears both.
 */
#include "platform/services/system_language.h"

#include <gtest/gtest.h>

#include "language_env.h"

namespace mivrel {
namespace {

using testing::LocaleEnvironment;

TEST(SystemLanguage, LanguageCodeOfALocaleName) {
    // In these cases a leading part of two or three letters gives the code in lower case, C and
    // POSIX count as English, and a name that fits neither gives an empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"ar", "ar"},
        {"ar_EG.UTF-8", "ar"},
        {"AR_eg", "ar"},
        {"ar-SA", "ar"},
        {"en_US.UTF-8", "en"},
        {"fr_FR@euro", "fr"},
        {"fil_PH", "fil"},
        {"C", "en"},
        {"C.UTF-8", "en"},
        {"POSIX", "en"},
        {"", ""},
        {"a", ""},
        {"arab_EG", ""},
        {"12", ""},
        {"ar EG", ""},
        {"/usr/lib/locale", ""},
    };
    for (auto [locale, code] : cases) EXPECT_EQ(languageFromLocale(locale), code) << '"' << locale << '"';
}

TEST(SystemLanguage, EnvironmentInOrderOfPrecedence) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "ar_EG.UTF-8", "ar"},
        {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
        {nullptr, "ar_EG.UTF-8", "en_US.UTF-8", "ar"},
        {"ar_EG.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "ar"},
        {"C", nullptr, "ar_EG.UTF-8", "en"},  // the plain locale wins over LANG
        {"", nullptr, "ar_EG.UTF-8", "ar"},   // set but empty: not a choice
        {nullptr, nullptr, "", "en"},
        {nullptr, nullptr, nullptr, "en"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so variables set by one are gone before the next and a nullptr
        // field means unset.
        LocaleEnvironment env;
        if (c.lcAll) env.set("LC_ALL", c.lcAll);
        if (c.lcMessages) env.set("LC_MESSAGES", c.lcMessages);
        if (c.lang) env.set("LANG", c.lang);
        EXPECT_EQ(systemLanguage(), c.expected)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "-") << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "-")
            << " LANG=" << (c.lang ? c.lang : "-");
    }
}

TEST(SystemLanguage, DesktopLanguageListThroughSdl) {
    // Only SDL's locale query reads LANGUAGE; it comes after LANG.
    LocaleEnvironment env;
    env.set("LANGUAGE", "ar:en");
    EXPECT_EQ(systemLanguage(), "ar");
    env.set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(systemLanguage(), "fr");
}

TEST(SystemLanguage, OverrideWinsUntilCleared) {
    LocaleEnvironment env;
    env.set("LC_ALL", "fr_FR.UTF-8");
    setSystemLanguageOverride("ar");
    EXPECT_EQ(systemLanguage(), "ar");
    setSystemLanguageOverride("en");
    EXPECT_EQ(systemLanguage(), "en");
    // An empty override counts as none, so LC_ALL, still set from above, decides again.
    setSystemLanguageOverride("");
    EXPECT_EQ(systemLanguage(), "fr");
}

}  // namespace
}  // namespace mivrel
