/*
 * Works out a language code by asking several sources in turn. Each source's text goes through
 * languageFromLocale(), which gives an empty string for anything unusable, and an empty string is
 * the signal to try the next source. The override is kept in the same reduced form.
 */
#include "platform/services/system_language.h"

#include <SDL.h>

#include <cstdlib>

namespace mivrel {

namespace {

std::string& overrideCode() {
    static std::string code;
    return code;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string fromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v ? languageFromLocale(v) : std::string();
}

std::string fromSdl() {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    // Needs no SDL_Init: on Linux it reads the environment, on Android it
    // asks the activity's configuration.
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return {};
    std::string found;
    // SDL ends the list with an entry whose language is null.
    for (SDL_Locale* l = locales; l->language; ++l) {
        found = languageFromLocale(l->language);
        if (!found.empty()) break;
    }
    SDL_free(locales);
    return found;
#else
    return {};
#endif
}

}  // namespace

std::string languageFromLocale(std::string_view locale) {
    size_t end = 0;
    while (end < locale.size() && isAsciiLetter(locale[end])) ++end;
    // The code must end the string or be followed by a territory, codeset
    // or modifier separator.
    if (end < locale.size() && locale[end] != '_' && locale[end] != '-' && locale[end] != '.' && locale[end] != '@')
        return {};
    std::string code(locale.substr(0, end));
    // Only ASCII letters get here, so setting bit 0x20 lowers the case: 'A' (0x41) becomes 'a'
    // (0x61), and 'a' stays.
    for (char& c : code) c = static_cast<char>(c | 0x20);
    // Tested before the length rule, which would reject both one letter and five.
    if (code == "c" || code == "posix") return "en";
    if (code.size() < 2 || code.size() > 3) return {};
    return code;
}

std::string systemLanguage() {
    if (!overrideCode().empty()) return overrideCode();
    for (const char* name : {"LC_ALL", "LC_MESSAGES"}) {
        std::string code = fromEnvironment(name);
        if (!code.empty()) return code;
    }
    std::string code = fromSdl();
    if (code.empty()) code = fromEnvironment("LANG");
    return code.empty() ? "en" : code;
}

void setSystemLanguageOverride(std::string_view code) { overrideCode() = languageFromLocale(code); }

std::string systemLanguageOverride() { return overrideCode(); }

}  // namespace mivrel
