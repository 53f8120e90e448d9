// "streams.json" as the radio's history reads it at start. Properties: at
// most 50 entries, none without an address; what was read survives
// save -> load unchanged; a new station goes first without the list
// growing past its cap.

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/paths.h"
#include "fuzz_support.h"
#include "streams/stream_history.h"

namespace {

using orv::StreamHistory;

// Text that is not UTF-8 is written replaced.
bool validText(StreamHistory const& h) {
  try {
    for (auto const& [url, name] : h.entries) (void)nlohmann::json::array({url, name}).dump();
    return true;
  } catch (nlohmann::json::type_error const&) {
    return false;
  }
}

void checkList(StreamHistory const& h) {
  ORV_FUZZ_CHECK(h.entries.size() <= StreamHistory::kMaxEntries);
  for (auto const& [url, name] : h.entries) ORV_FUZZ_CHECK(!url.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  orv::fuzz::home();
  orv::fuzz::clearData();
  orv::fuzz::writeFile(orv::paths::dataDir() / "streams.json",
                       std::string_view(reinterpret_cast<char const*>(data), size));
  StreamHistory history;
  history.entries.emplace_back("http://left.over/", "old");
  history.load();
  checkList(history);

  history.save();
  StreamHistory again;
  again.load();
  checkList(again);
  if (validText(history)) ORV_FUZZ_CHECK(again.entries == history.entries);

  // The first station of the list played again, then a new one.
  std::string const url = again.entries.empty() ? "http://radio.example/" : again.entries.back().first;
  std::size_t const count = again.entries.size();
  again.add(url, "");
  ORV_FUZZ_CHECK(again.entries.front().first == url);
  ORV_FUZZ_CHECK(again.entries.size() == (count == 0 ? 1 : count));
  again.add("http://new.example/stream", "New");
  checkList(again);
  ORV_FUZZ_CHECK(again.entries.front().first == "http://new.example/stream");
  return 0;
}
