#pragma once
// Phrases: every text the player hears or sees is looked up by a dotted key
// ("platform.quit_game") in the language files of the "Lang" folder. The
// player's language is tried first, English second, and a key no table knows
// comes back as the key itself, so a missing translation is audible but
// harmless. Lookups and loads run on the host's main thread only.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv {

// One named value for Lang::format: the text of a plain placeholder, and for
// numbers also the count that picks a singular or plural form.
struct Arg {
  Arg(std::string name, int value);
  Arg(std::string name, long long value);
  Arg(std::string name, std::string text);

  std::string name;
  std::string text;
  std::int64_t number = 0;
  bool hasNumber = false;
};

struct Lang {
  using Table = std::map<std::string, std::string>;

  // The language actually loaded: the code asked for, or "en" when its file
  // could not be opened.
  std::string code;
  // Suffixes tried before a plain key ("mac" tries "key_mac" first).
  std::vector<std::string> variants;
  // (code, the language's own name).
  std::pair<std::string, std::string> info;
  // The loaded language's table; empty when that language is English.
  Table phrases;
  // The table of "en.txt", the fallback for every language.
  Table english;

  // Adds the entries of one language file to table; false when the file
  // cannot be opened.
  static bool parse(std::filesystem::path const& path, Table& table);
  // Replaces both tables; true when the English table is not empty.
  bool load(std::string const& code);
  std::string get(std::string const& key) const;
  // The text of key with "{name}" and "{name:singular|plural}" filled.
  std::string format(std::string const& key, std::initializer_list<Arg> args) const;
  // (code, display name) of every installed language, sorted by code.
  static std::vector<std::pair<std::string, std::string>> available();
};

}  // namespace orv
