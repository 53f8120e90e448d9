#include "audio/audio_diagnostics.h"

#include <SDL2/SDL.h>

#include <chrono>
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

std::string repeatsLine(long repeats, double seconds) {
  return "audio: the same messages of the audio libraries again: " + std::to_string(repeats) + " lines in " +
         std::to_string(static_cast<long>(seconds + 0.5)) + " s";
}

// Every line of the audio libraries passes here, from whichever thread
// they write on.
void filtered(std::string const& line) {
  // Never destroyed: a library's thread (SDL's search for devices) may
  // still write while the process ends and its statics go.
  static std::mutex& mutex = *new std::mutex;
  static DiagnosticFilter& filter = *new DiagnosticFilter;
  static auto const start = std::chrono::steady_clock::now();
  double const now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<std::string> out;
  {
    std::lock_guard lock(mutex);
    out = filter.pass(line, now);
  }
  for (std::string const& l : out) log::write(l);
}

void SDLCALL sdlLog(void*, int, SDL_LogPriority, char const* message) {
  filtered(std::string("audio: SDL: ") + (message ? message : ""));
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
  filtered(entry);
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

std::vector<std::string> DiagnosticFilter::pass(std::string const& line, double seconds) {
  std::vector<std::string> out;
  if (any_ && seconds - last_ > kQuiet) {
    // The failure went away in between: what comes now is told anew.
    if (repeats_ > 0) out.push_back(repeatsLine(repeats_, last_ - toldAt_));
    repeats_ = 0;
    known_.clear();
  }
  any_ = true;
  last_ = seconds;
  // Past the bound, lines never seen are counted like repeats.
  if (!known_.contains(line) && known_.size() < kKnownLines) {
    known_.insert(line);
    if (repeats_ > 0) out.push_back(repeatsLine(repeats_, seconds - toldAt_));
    repeats_ = 0;
    out.push_back(line);
    toldAt_ = seconds;
    return out;
  }
  ++repeats_;
  if (seconds - toldAt_ >= kTellEvery) {
    out.push_back(repeatsLine(repeats_, seconds - toldAt_));
    repeats_ = 0;
    toldAt_ = seconds;
  }
  return out;
}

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
