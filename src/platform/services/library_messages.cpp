#include "platform/services/library_messages.h"

#include <dlfcn.h>
#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/core/log.h"

namespace mivrel {
namespace {

// ALSA's error handler type (alsa/error.h), declared here so that the game
// neither links nor needs the ALSA headers: SDL loads the library itself
// when it looks for a sound device.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    Log::diagnostic(std::string("sound: ") + (function ? function : "") + ": " + text);
}

void sdlMessage(void*, int category, SDL_LogPriority priority, const char* message) {
    Log::diagnostic(std::string("SDL: ") + (message ? message : ""));
}

void routeAlsaMessages() {
    // Loaded for good: SDL loads the same library later, and the handler
    // must stay in place for as long as SDL may call it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;  // no ALSA on this system: nothing to quieten
    auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(alsaMessage);
}

}  // namespace

void routeLibraryMessagesToLog() {
    static bool done = false;
    if (done) return;
    done = true;
    routeAlsaMessages();
    SDL_LogSetOutputFunction(sdlMessage, nullptr);
}

}  // namespace mivrel
