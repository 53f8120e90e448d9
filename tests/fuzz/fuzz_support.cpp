/*
 * Gives the fuzz targets a temporary home folder, one shared World of services and a client that
 * is already connected. home makes the folder once, points the program's paths at it and registers
 * its removal; World calls it before loading the phrases, which lie below it. The World outlives
 * each input, so targets use clearData and clearScreens to drop what an earlier input left.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/fake_backend.h"
#include "base/data_file_writer.h"
#include "base/paths.h"
#include "frame/online_table.h"
#include "games/game_list.h"
#include "lobby/online_texts.h"
#include "lobby/say_event.h"

namespace orv::fuzz {

// abort skips the atexit handlers, so the home folder of a failed run stays behind.
void fail(char const* what, char const* file, int line) {
  std::fprintf(stderr, "fuzz property failed: %s (%s:%d)\n", what, file, line);
  std::abort();
}

namespace {

std::filesystem::path makeHome() {
  // mkdtemp replaces the six X in place, so the string must be writable and holds the real folder
  // name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvane-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) fail("mkdtemp", __FILE__, __LINE__);
  std::filesystem::path const dir = pattern;
  std::filesystem::create_directories(dir / "app");
  // remove_all deletes this link without following it, so the cleanup at exit leaves the source
  // tree's phrases alone.
  std::filesystem::create_directory_symlink(std::filesystem::path(ORV_SOURCE_DIR) / "resources" / "Lang",
                                            dir / "app" / "Lang");
  std::filesystem::create_directories(dir / "data");
  paths::configure(dir / "app", dir / "data", "en");
  return dir;
}

}  // namespace

// Set before the handler below is registered; never destroyed, because the
// handler runs after the statics constructed later are gone.
std::filesystem::path const* madeHome = nullptr;

std::filesystem::path const& home() {
  static std::filesystem::path const dir = [] {
    madeHome = new std::filesystem::path(makeHome());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*madeHome, ec);
    });
    return *madeHome;
  }();
  return dir;
}

void writeFile(std::filesystem::path const& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string, just like an empty one.
std::string readFile(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void clearData() {
  // A save the last input handed over would land on this input's files.
  flushDataFiles();
  std::error_code ec;
  for (auto const& entry : std::filesystem::directory_iterator(home() / "data", ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// The views point into `data` and are valid only as long as it is. Empty lines count, but a final
// '\n' adds none: "a\n\nb\n" gives "a", "" and "b". The part of a line beyond maxLine is dropped,
// not carried over.
std::vector<std::string_view> lines(std::uint8_t const* data, std::size_t size, std::size_t maxLines,
                                    std::size_t maxLine) {
  std::vector<std::string_view> out;
  std::string_view rest(reinterpret_cast<char const*>(data), size);
  while (!rest.empty() && out.size() < maxLines) {
    auto const end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 and the last line would repeat until
    // maxLines.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.size() > maxLine) line = line.substr(0, maxLine);
    out.push_back(line);
  }
  return out;
}

void welcome(FuzzTransport& transport, net::OnlineClient& client) {
  // Connecting comes first because the transport's connect drops queued events.
  client.connect("en");
  transport.opened();
  transport.text(R"({"t":"welcome","server":"fuzz"})");
  client.update(0.01);
}

void signIn(FuzzTransport& transport, net::OnlineClient& client) {
  welcome(transport, client);
  // Goes straight to the client, past the transport's queue, so no update is needed.
  client.receive(R"({"t":"logged_in","name":"Ann","token":"tok"})");
}

World::World() : audio(std::make_unique<audio::FakeBackend>()) {
  // What the program does as it starts: the game list, the lobby's voice at
  // the game tables, the phrases of the desktop.
  useGameList(&makeGameList);
  useLobbySpeakers({&online::sayEvent, &online::errorText});
  home();
  lang.variants = {"mac"};
  lang.load("en");
  // ctx points at this object's own members, so a World must stay where it was built.
  ctx.audio = &audio;
  ctx.speech = &speech;
  ctx.lang = &lang;
  ctx.settings = &settings;
  ctx.storage = &storage;
}

World::~World() { clearScreens(); }

void World::drain() {
  // The limit of 2000 steps ends the loop even if callbacks keep queueing speech.
  for (int i = 0; i < 2000 && !speech.idle(); ++i) speech.update(10.0);
}

void World::clearScreens() {
  ctx.deadline.clear();
  ctx.screens.clear();
  ctx.retired.clear();
  // Comes last so that speech queued while the screens are torn down is stopped too.
  speech.stopAll();
}

World& world() {
  // Never destroyed: screens may hold callbacks into services at exit.
  static World* w = new World;
  return *w;
}

}  // namespace orv::fuzz
