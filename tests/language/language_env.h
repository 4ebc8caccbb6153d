// Sets the locale variables for one test and puts the old ones back after.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/services/system_language.h"

namespace mivrel::testing {

class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* n : kNames) {
            const char* v = std::getenv(n);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so the
            // destructor can unset the first and restore the second.
            saved_[n] = v ? std::optional<std::string>(v) : std::nullopt;
            ::unsetenv(n);
        }
        // The override outranks the variables, so one left over would hide whatever the test sets.
        savedOverride_ = systemLanguageOverride();
        setSystemLanguageOverride("");
    }
    ~LocaleEnvironment() {
        for (auto& [n, v] : saved_) {
            if (v) ::setenv(n.c_str(), v->c_str(), 1);
            else ::unsetenv(n.c_str());
        }
        setSystemLanguageOverride(savedOverride_);
    }
    // Use only names from kNames, as the destructor restores no others.
    void set(const char* name, const char* value) { ::setenv(name, value, 1); }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::map<std::string, std::optional<std::string>> saved_;
    std::string savedOverride_;
};

}  // namespace mivrel::testing
