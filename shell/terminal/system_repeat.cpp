#include "system_repeat.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "asked_aside.h"

namespace orv::shell {

namespace {

using std::chrono::milliseconds;

// How long the X server is given to answer before its question is given up.
constexpr int kXPatienceMs = 3000;

// Figures no keyboard is set to are no answer.
std::optional<RepeatSettings> plausible(long delayMs, long intervalMs, bool on) {
  if (!on) return RepeatSettings{{}, {}, false};
  if (delayMs <= 0 || delayMs > 10'000 || intervalMs <= 0 || intervalMs > 10'000) return std::nullopt;
  return RepeatSettings{milliseconds(delayMs), milliseconds(intervalMs), true};
}

std::string envOr(char const* name) {
  char const* v = std::getenv(name);
  return v ? v : "";
}

template <typename F>
bool load(void* lib, char const* name, F*& f) {
  f = lib ? reinterpret_cast<F*>(::dlsym(lib, name)) : nullptr;
  return f != nullptr;
}

}  // namespace

// ---- The Linux console ---------------------------------------------------

ConsoleRepeat::Ask ConsoleRepeat::onTerminal(int fd) {
  return [fd](int& delayMs, int& periodMs) {
    // Negative figures ask without setting.
    kbd_repeat r{-1, -1};
    if (::ioctl(fd, KDKBDREP, &r) != 0) return false;
    delayMs = r.delay;
    periodMs = r.period;
    return true;
  };
}

std::optional<RepeatSettings> ConsoleRepeat::read() {
  int delay = 0, period = 0;
  if (!ask_ || !ask_(delay, period)) return std::nullopt;
  return plausible(delay, period, true);
}

// ---- The X server --------------------------------------------------------

XRepeat::Ask XRepeat::throughXlib() {
  struct Xlib {
    struct Display;
    // XKeyboardState, as Xlib.h lays it out.
    struct KeyboardState {
      int keyClickPercent, bellPercent;
      unsigned bellPitch, bellDuration;
      unsigned long ledMask;
      int globalAutoRepeat;
      char autoRepeats[32];
    };
    using ErrorHandler = int (*)(Display*, void*);
    Display* (*open)(char const*) = nullptr;
    int (*close)(Display*) = nullptr;
    int (*rate)(Display*, unsigned, unsigned*, unsigned*) = nullptr;
    int (*control)(Display*, KeyboardState*) = nullptr;
    ErrorHandler (*onError)(ErrorHandler) = nullptr;
    // libxcb, which Xlib connects through, says nothing where a server
    // refuses; Xlib prints the server's reason over the player's screen.
    void* (*connect)(char const*, int*) = nullptr;
    int (*failed)(void*) = nullptr;
    void (*disconnect)(void*) = nullptr;
    bool ok = false;
    Xlib() {
      void* lib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
      void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
      ok = load(lib, "XOpenDisplay", open) && load(lib, "XCloseDisplay", close) &&
           load(lib, "XkbGetAutoRepeatRate", rate) && load(lib, "XGetKeyboardControl", control) &&
           load(lib, "XSetErrorHandler", onError) && load(xcb, "xcb_connect", connect) &&
           load(xcb, "xcb_connection_has_error", failed) && load(xcb, "xcb_disconnect", disconnect);
      // A server without XKB answers with an error, which Xlib would print.
      if (ok) onError([](Display*, void*) { return 0; });
    }
    // A connection the server took from this user, or null: kept open
    // until Xlib's own is made, for a server with no other client resets
    // itself as its last one leaves and takes no connection meanwhile (a
    // test display often has none).
    void* accepted(char const* display) const {
      void* c = connect(display, nullptr);
      if (c && failed(c) == 0) return c;
      if (c) disconnect(c);
      return nullptr;
    }
  };
  return [](std::string const& display) -> std::optional<Answer> {
    static Xlib const x;
    if (!x.ok) return std::nullopt;
    // Asked in a child of its own: libxcb writes a refusing server's reason
    // to the standard error, which is the player's screen; there it goes
    // nowhere. A server that does not answer holds the child, which is
    // ended after a while, and nothing of this process.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    pid_t const child = ::fork();
    if (child == 0) {
      int const nowhere = ::open("/dev/null", O_WRONLY);
      if (nowhere < 0 || ::dup2(nowhere, STDERR_FILENO) < 0) ::_exit(1);
      Answer a;
      bool got = false;
      // Opened for this question only: Xlib exits on a lost connection.
      if (void* taken = x.accepted(display.c_str())) {
        if (Xlib::Display* d = x.open(display.c_str())) {
          constexpr unsigned kCoreKeyboard = 0x0100;  // XkbUseCoreKbd
          Xlib::KeyboardState state{};
          got = x.rate(d, kCoreKeyboard, &a.delayMs, &a.intervalMs) != 0;
          if (got && x.control(d, &state) != 0) a.on = state.globalAutoRepeat != 0;
          x.close(d);
        }
        x.disconnect(taken);
      }
      unsigned const answer[4] = {got ? 1u : 0u, a.delayMs, a.intervalMs, a.on ? 1u : 0u};
      ssize_t const written = ::write(fds[1], answer, sizeof answer);
      ::_exit(written == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
    }
    ::close(fds[1]);
    unsigned answer[4] = {};
    bool heard = false;
    if (child > 0) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, kXPatienceMs) == 1) heard = ::read(fds[0], answer, sizeof answer) == sizeof answer;
      if (!heard) ::kill(child, SIGKILL);
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    ::close(fds[0]);
    if (!heard || answer[0] == 0) return std::nullopt;
    return Answer{answer[1], answer[2], answer[3] != 0};
  };
}

std::optional<RepeatSettings> XRepeat::read() {
  if (display_.empty() || !ask_) return std::nullopt;
  auto const a = ask_(display_);
  if (!a) return std::nullopt;
  return plausible(a->delayMs, a->intervalMs, a->on);
}

// ---- The desktop's settings ----------------------------------------------

DesktopRepeat::Ask DesktopRepeat::throughGio() {
  struct Gio {
    void* (*defaultSource)() = nullptr;
    void* (*lookup)(void*, char const*, int) = nullptr;
    int (*hasKey)(void*, char const*) = nullptr;
    void (*unrefSchema)(void*) = nullptr;
    void* (*newSettings)(void*, void*, char const*) = nullptr;
    void* (*value)(void*, char const*) = nullptr;
    int (*classify)(void*) = nullptr;
    std::uint32_t (*asUint)(void*) = nullptr;
    std::int32_t (*asInt)(void*) = nullptr;
    int (*asBool)(void*) = nullptr;
    void (*unrefValue)(void*) = nullptr;
    void* (*defaultBackend)() = nullptr;
    char const* (*typeName)(void*) = nullptr;
    void (*unrefObject)(void*) = nullptr;
    void (*quietLog)(void (*)(char const*, int, char const*, void*), void*) = nullptr;
    bool ok = false;
    bool kept = false;  // the settings are kept somewhere (not in memory only)
    std::map<std::string, void*> settings;  // by schema; null where missing

    Gio() {
      void* lib = ::dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
      ok = load(lib, "g_settings_schema_source_get_default", defaultSource) &&
           load(lib, "g_settings_schema_source_lookup", lookup) && load(lib, "g_settings_schema_has_key", hasKey) &&
           load(lib, "g_settings_schema_unref", unrefSchema) && load(lib, "g_settings_new_full", newSettings) &&
           load(lib, "g_settings_get_value", value) && load(lib, "g_variant_classify", classify) &&
           load(lib, "g_variant_get_uint32", asUint) && load(lib, "g_variant_get_int32", asInt) &&
           load(lib, "g_variant_get_boolean", asBool) && load(lib, "g_variant_unref", unrefValue) &&
           load(lib, "g_settings_backend_get_default", defaultBackend) &&
           load(lib, "g_type_name_from_instance", typeName) && load(lib, "g_object_unref", unrefObject) &&
           load(lib, "g_log_set_default_handler", quietLog);
      if (!ok) return;
      // Its warnings would be written over the terminal's screen.
      quietLog([](char const*, int, char const*, void*) {}, nullptr);
      // Without dconf, GSettings keeps values in memory: only the schema's
      // defaults, not what the player chose.
      if (void* backend = defaultBackend()) {
        std::string_view const type = typeName(backend) ? typeName(backend) : "";
        kept = type != "GMemorySettingsBackend" && type != "GNullSettingsBackend";
        unrefObject(backend);
      }
    }
    void* settingsOf(char const* id) {
      auto [it, added] = settings.try_emplace(id, nullptr);
      if (!added) return it->second;
      void* source = defaultSource();
      // Looked up first: creating settings of a missing schema aborts.
      void* schema = source ? lookup(source, id, 1) : nullptr;
      if (!schema) return nullptr;
      it->second = newSettings(schema, nullptr, nullptr);
      unrefSchema(schema);
      return it->second;
    }
    std::optional<long> get(char const* id, char const* key) {
      void* s = settingsOf(id);
      if (!s) return std::nullopt;
      void* schema = lookup(defaultSource(), id, 1);
      bool const has = schema && hasKey(schema, key);
      if (schema) unrefSchema(schema);
      if (!has) return std::nullopt;
      void* v = value(s, key);
      if (!v) return std::nullopt;
      std::optional<long> out;
      switch (classify(v)) {
        case 'u': out = asUint(v); break;
        case 'i': out = asInt(v); break;
        case 'b': out = asBool(v) ? 1 : 0; break;
        default: break;
      }
      unrefValue(v);
      return out;
    }
  };
  return [](char const* schema, char const* key) -> std::optional<long> {
    static Gio gio;
    if (!gio.ok || !gio.kept) return std::nullopt;
    return gio.get(schema, key);
  };
}

std::optional<RepeatSettings> DesktopRepeat::read() {
  if (!ask_) return std::nullopt;
  bool const mate = desktop_.find("MATE") != std::string::npos;
  if (!mate && desktop_.find("GNOME") == std::string::npos) return std::nullopt;
  char const* schema = mate ? "org.mate.peripherals-keyboard" : "org.gnome.desktop.peripherals.keyboard";
  auto const on = ask_(schema, "repeat");
  auto const delay = ask_(schema, "delay");
  auto const interval = ask_(schema, mate ? "rate" : "repeat-interval");
  if (on && *on == 0) return RepeatSettings{{}, {}, false};
  if (!delay || !interval) return std::nullopt;
  // MATE counts repeats a second.
  long const intervalMs = mate ? (*interval > 0 ? 1000 / *interval : 0) : *interval;
  return plausible(*delay, intervalMs, true);
}

std::string keyboardsDisplay(std::string const& display, bool overSsh) {
  if (!overSsh) return display;
  // ssh forwards the player's own display as one with a host part
  // ("localhost:10"); a local one (":0") is the screen of the machine
  // logged into, whose keyboard is someone else's.
  std::size_t const colon = display.rfind(':');
  bool const remote = colon != std::string::npos && colon > 0 && display.substr(0, colon) != "unix";
  return remote ? display : std::string();
}

std::unique_ptr<RepeatSource> systemRepeat(int fd) {
  bool const overSsh = !envOr("SSH_CONNECTION").empty() || !envOr("SSH_CLIENT").empty();
  std::vector<std::unique_ptr<RepeatSource>> sources;
  sources.push_back(std::make_unique<ConsoleRepeat>(ConsoleRepeat::onTerminal(fd)));
  sources.push_back(std::make_unique<XRepeat>(keyboardsDisplay(envOr("DISPLAY"), overSsh), XRepeat::throughXlib()));
  // The desktop's settings, over ssh, are those of the machine logged into.
  sources.push_back(
      std::make_unique<DesktopRepeat>(overSsh ? std::string() : envOr("XDG_CURRENT_DESKTOP"), DesktopRepeat::throughGio()));
  return std::make_unique<AskedAside>(std::make_unique<FirstAnswer>(std::move(sources)));
}

}  // namespace orv::shell
