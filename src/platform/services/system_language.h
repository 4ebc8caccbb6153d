// The device's language, as a lower-case ISO 639 code ("en", "ar", ...).
//
// Where it comes from, first match wins:
//   1. the override (the command line's --lang);
//   2. LC_ALL, then LC_MESSAGES: on Linux these outrank LANG for the
//      language of messages, and SDL's locale query does not read them;
//   3. SDL's preferred locales (the phone's settings on Android; LANG and
//      LANGUAGE on Linux);
//   4. LANG;
//   5. "en".
// "C" and "POSIX" are the plain locale and count as English (so LC_ALL=C
// ends the search); an empty or unreadable value is skipped.
#pragma once

#include <string>
#include <string_view>

namespace mivrel {

// "ar_EG.UTF-8" -> "ar", "en-US" -> "en", "sr@latin" -> "sr", "C" and
// "POSIX" (with or without a codeset) -> "en"; anything that does not start
// with a 2- or 3-letter code -> "".
std::string languageFromLocale(std::string_view locale);

// The language to speak (see the order above). Read fresh on every call.
std::string systemLanguage();

// Sets the language that systemLanguage() reports regardless of the
// system; an empty code clears the override. The code is read with
// languageFromLocale, so "ar_EG" works too.
void setSystemLanguageOverride(std::string_view code);
std::string systemLanguageOverride();

}  // namespace mivrel
