#include "api/api_instance.h"

#include <atomic>
#include <set>

#include "api/host_output.h"
#include "base/log.h"
#include "base/paths.h"
#include "frame/bus_volumes.h"

ApiInstance::~ApiInstance() = default;

namespace orv::api {
namespace {

// Process-wide and never destroyed: host events may still arrive on other
// threads while the process exits.
struct Registry {
  std::mutex mutex;
  std::set<ApiInstance*> live;
};
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

}  // namespace

static_assert(sizeof(void*) >= sizeof(std::uint64_t), "tokens travel as pointers and must keep 64 bits");

std::uint64_t newToken() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

void* tokenPointer(std::uint64_t token) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(token));
}

std::uint64_t tokenValue(void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

void addLive(ApiInstance* h) {
  std::lock_guard lock(registry().mutex);
  registry().live.insert(h);
}

namespace detail {
std::mutex& liveMutex() { return registry().mutex; }
bool isLive(ApiInstance* h) { return registry().live.count(h) != 0; }
}  // namespace detail

bool signedIn(ApiInstance const& h) {
  return h.online && h.online->status == net::Status::Connected && h.online->loggedIn;
}

void applySettings(ApiInstance& h) {
  std::string const wanted = h.settings.language.empty() ? paths::systemLanguage() : h.settings.language;
  if (wanted != h.lang.code) h.lang.load(wanted);

  Settings const& s = h.settings;
  applyBusVolumes(h.audio, s);
  h.audio.binauralFlag().store(s.binaural);

  // Voice chat: the microphone's gain and device, and the remembered
  // volumes and mutes (for the streams made from now on).
  if (h.voice) {
    h.voice->micGain.store(static_cast<float>(s.micPercent) / 100.0f, std::memory_order_release);
    h.voice->inputId = s.micInput;
    h.voice->inputChannel = s.micChannel;
    h.voice->remember(s.voiceVolumes, s.voiceMuted);
  }
}

void logFailure(char const* function, std::exception_ptr error) noexcept {
  try {
    std::string line = std::string("api: ") + function + " failed";
    try {
      std::rethrow_exception(error);
    } catch (std::exception const& e) {
      line += std::string(": ") + e.what();
    } catch (...) {
    }
    log::write(line);
  } catch (...) {
    // Nothing is left to report with.
  }
}

char const* singleText(ApiInstance& h, std::string text) {
  h.text = std::move(text);
  return h.text.c_str();
}

}  // namespace orv::api
