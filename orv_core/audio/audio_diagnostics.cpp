#include "audio/audio_diagnostics.h"

#include <SDL2/SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#ifdef __linux__
#include <dlfcn.h>
#endif

#include "base/log.h"

namespace orv::audio {

namespace {

void SDLCALL sdlLog(void*, int, SDL_LogPriority, char const* message) {
  log::write(std::string("audio: SDL: ") + (message ? message : ""));
}

#ifdef __linux__
// ALSA's error handler, as libasound declares it.
using AlsaHandler = void (*)(char const* file, int line, char const* function, int err, char const* fmt, ...);
using SetAlsaHandler = int (*)(AlsaHandler);

extern "C" void alsaError(char const* file, int line, char const* function, int err, char const* fmt, ...) {
  char text[512] = "";
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
  }
  std::string entry = "audio: ALSA: " + std::string(file ? file : "?") + ":" + std::to_string(line) + " (" +
                      (function ? function : "?") + ") " + text;
  if (err != 0) entry += std::string(": ") + std::strerror(err < 0 ? -err : err);
  log::write(entry);
}

// SDL loads libasound itself when it starts; loading it first, and keeping
// it loaded, makes SDL find the same library with the handler in place.
// Without libasound there is nothing to quieten.
void quietenAlsa() {
  void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!library) return;
  if (auto set = reinterpret_cast<SetAlsaHandler>(::dlsym(library, "snd_lib_error_set_handler"))) set(alsaError);
}
#endif

}  // namespace

void routeAudioDiagnostics() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_LogSetOutputFunction(sdlLog, nullptr);
#ifdef __linux__
    quietenAlsa();
#endif
  });
}

}  // namespace orv::audio
