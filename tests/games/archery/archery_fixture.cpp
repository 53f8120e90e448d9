#include "archery_fixture.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/settings.h"
#include "support/build_paths.h"

namespace orv::test {

namespace {

// Each archery and platform phrase of the English file as its key and the
// names of its placeholders (the player's name as it is).
std::string keyedPhrases() {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/resources/Lang/en.txt");
  std::string line;
  std::ostringstream out;
  std::regex const entry(R"(^((archery|archery_intermediate|archery_advanced|platform|language)\.[a-z0-9_.]+) = (.*)$)");
  std::regex const placeholder(R"(\{([a-z]+)[:}])");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, entry)) continue;
    std::string const key = m[1];
    std::string const text = m[3];
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) names.insert((*it)[1]);
    // The player's own name is the real one: a saved match is read with it.
    if (key.starts_with("language.") || key == "platform.offline_me") {
      out << key << " = " << text << "\n";
      continue;
    }
    out << key << " = " << key;
    for (auto const& name : names) out << " " << name << "={" << name << "}";
    out << "\n";
  }
  return out.str();
}

}  // namespace

ArcheryTest::ArcheryTest() {
  writeFile(app / "Lang" / "en.txt", keyedPhrases());
  lang.load("en");
  ctx.storage = &storage;
  settings.vibration = true;
  ctx.vibrateHost = [this](Haptic kind) { vibrations.push_back(kind); };
}

bool ArcheryTest::heard(double seconds) {
  for (double t = 0; t < seconds; t += 0.05) {
    speech.update(0.05);
    if (peak(2400) > 0.1f) return true;
  }
  return false;
}

long ArcheryTest::saidStarting(std::string const& start) {
  auto const all = spoken();
  return std::count_if(all.begin(), all.end(), [&](std::string const& s) { return s.starts_with(start); });
}

}  // namespace orv::test
