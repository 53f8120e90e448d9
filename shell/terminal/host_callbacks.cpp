#include "host_callbacks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "printed_line.h"
#include "radio_host.h"
#include "speech_out.h"

extern char** environ;

namespace orv::shell {

namespace {

HostState& stateOf(void* context) { return *static_cast<HostState*>(context); }

std::string_view textOf(char const* text) { return text ? std::string_view(text) : std::string_view(); }

int speak(void* context, char const* text, void* token) {
  HostState& s = stateOf(context);
  return s.speech && s.speech->speak(std::string(textOf(text)), token) ? 1 : 0;
}

void stopSpeech(void* context) {
  if (HostState& s = stateOf(context); s.speech) s.speech->stop();
}

void showCaption(void*, char const* text) { printLine(textOf(text)); }

void openSettings(void* context) { stateOf(context).settingsMenu = true; }

void quit(void* context) { stateOf(context).quitRequested = true; }

void showForm(void* context, char const* title, int count, char const* const* labels, int const* kinds,
              char const* const* values, int const* numbers, void* token) {
  stateOf(context).forms.push_back(makeFormRequest(title, count, labels, kinds, values, numbers, token));
}

void copyText(void*, char const* text) { printLine(textOf(text)); }

// Writes the text to a fresh temporary beside `target`, readable by its
// owner only (a recovery key, a history of private messages) and forced to
// disk; mkostemps makes it with O_EXCL, so no file this program did not make
// is ever touched. Its path, empty when not all of it was written (errno
// then says why).
std::filesystem::path writePrivateTemporary(std::filesystem::path const& target, std::string_view text) {
  std::string name = target.string() + ".XXXXXX.tmp";
  int const fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) return {};
  std::size_t done = 0;
  errno = 0;
  while (done < text.size()) {
    ssize_t const n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bool written = done == text.size() && ::fsync(fd) == 0;
  int const error = errno ? errno : EIO;
  written = ::close(fd) == 0 && written;
  if (written) return name;
  ::unlink(name.c_str());
  errno = error;
  return {};
}

// "<stem> (n)<extension>" for the n-th file of one suggested name.
std::filesystem::path numbered(std::filesystem::path const& target, int n) {
  if (n < 2) return target;
  std::filesystem::path name = target.stem();
  name += " (" + std::to_string(n) + ")";
  name += target.extension();
  return target.parent_path() / name;
}

void logFailure(HostState& s, std::filesystem::path const& target, int error) {
  std::string const line = "shell: " + target.filename().string() + " not saved: " + std::strerror(error);
  orv_log(s.handle.load(), line.c_str());
}

// Writes the file whole or not at all, owner-only, and prints where it went.
// With `keepOld` a file already there is never replaced: the text takes the
// first free numbered name. The path written, empty when nothing was saved
// (logged with the reason).
std::filesystem::path saveInDataFolder(HostState& s, char const* suggestedName, std::string_view text,
                                       bool keepOld) {
  std::error_code error;
  // Made as the core makes it: readable by its owner only.
  std::filesystem::create_directories(s.dataDir.parent_path(), error);
  ::mkdir(s.dataDir.c_str(), 0700);
  std::filesystem::path const target = s.dataDir / safeFileName(textOf(suggestedName));
  std::filesystem::path const temporary = writePrivateTemporary(target, text);
  if (temporary.empty()) {
    logFailure(s, target, errno);
    return {};
  }
  std::filesystem::path saved;
  int failure = 0;
  if (keepOld) {
    // link() takes a name only while nobody has it: no file is ever replaced.
    for (int n = 1; n <= 999 && saved.empty(); ++n) {
      std::filesystem::path const candidate = numbered(target, n);
      if (::link(temporary.c_str(), candidate.c_str()) == 0) {
        saved = candidate;
      } else if (errno != EEXIST) {
        failure = errno;
        break;
      } else {
        failure = EEXIST;
      }
    }
    ::unlink(temporary.c_str());
  } else if (::rename(temporary.c_str(), target.c_str()) == 0) {
    saved = target;
  } else {
    failure = errno;
    ::unlink(temporary.c_str());
  }
  if (saved.empty()) {
    logFailure(s, target, failure);
    return {};
  }
  printLine(saved.string());
  return saved;
}

int saveTextFile(void* context, char const* suggestedName, char const* text, char* savedName, int capacity) {
  std::filesystem::path const saved = saveInDataFolder(stateOf(context), suggestedName, textOf(text), true);
  if (saved.empty()) return 0;
  // The core names the file really written: a numbered one beside an older key.
  std::string const name = saved.filename().string();
  if (savedName && capacity > 0 && name.size() < static_cast<std::size_t>(capacity))
    std::memcpy(savedName, name.c_str(), name.size() + 1);
  return 1;
}

int saveHistory(void* context, char const* fileName, char const* html) {
  HostState& s = stateOf(context);
  if (std::filesystem::path const saved = saveInDataFolder(s, fileName, textOf(html), false); !saved.empty()) {
    // Said after "History saved.": where to find it.
    s.notes.push_back({"platform.history_saved_in", true, saved.string()});
    return 1;
  }
  s.notes.push_back({"platform.history_not_saved", true});
  return 0;
}

bool graphicalSession() {
  for (char const* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (char const* v = std::getenv(name); v && *v) return true;
  return false;
}

// Starts xdg-open on the file, detached from the terminal, which the game
// keeps.
bool startOpener(HostState& s, std::string const& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  char const* argv[] = {"xdg-open", path.c_str(), nullptr};
  pid_t pid = 0;
  int const failed = posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return false;
  s.children.push_back(pid);
  return true;
}

int openFile(void* context, char const* path) {
  HostState& s = stateOf(context);
  if (!path || !*path) return 0;
  // Absolute, so that the path can never pass for an option.
  std::error_code error;
  std::string const absolute = std::filesystem::absolute(path, error).string();
  if (error) return 0;
  if (graphicalSession() && startOpener(s, absolute)) return 1;
  // No desktop to show it: tell where the page is and how to read it.
  s.notes.push_back({"platform.manual_page", true, absolute});
  return 1;
}

void vibrate(void*, int) { ringBell(); }

void openStreamWindow(void* context) { stateOf(context).streamWindow = true; }

}  // namespace

orv_host hostTable(HostState& state) {
  orv_host host{};
  host.context = &state;
  if (state.speech) {
    host.speak = speak;
    host.stop_speech = stopSpeech;
  }
  host.show_caption = showCaption;
  host.open_settings = openSettings;
  host.quit = quit;
  host.show_form = showForm;
  host.copy_text = copyText;
  host.save_text_file = saveTextFile;
  host.open_file = openFile;
  host.vibrate = vibrate;
  host.save_history = saveHistory;
  host.open_stream_window = openStreamWindow;
  addRadioCallbacks(host);
  return host;
}

std::string noteText(Note const& note, std::string const& phrase) {
  if (!note.phraseKey) return note.text;
  std::string text = phrase;
  for (std::string_view const name : {"{path}", "{file}"})
    for (std::size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += note.path.size())
      text.replace(at, name.size(), note.path);
  return text;
}

std::string safeFileName(std::string_view suggested) {
  std::string name;
  for (char c : suggested) {
    auto const b = static_cast<unsigned char>(c);
    name += c == '/' || c == '\\' || b < 0x20 || b == 0x7f ? '_' : c;
  }
  for (std::size_t at; (at = name.find("..")) != std::string::npos;) name.replace(at, 2, "_");
  return name.empty() || name == "." ? "file" : name;
}

void reapChildren(HostState& state) {
  std::erase_if(state.children, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace orv::shell
