/*
 * Reads language files into flat key-to-text tables and answers lookups from them. Loading fills
 * the English table first and then, for another language, its own; until that has happened a
 * lookup only returns its key. Formatting starts from a lookup and fills the placeholders of the
 * text found, going back to the tables for the plural rule when a count needs it. Listing the
 * installed languages parses into separate tables and leaves the loaded ones untouched.
 */
#include "base/lang.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "base/language_code.h"
#include "base/paths.h"
#include "base/regular_file.h"
#include "base/text.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A language file holds a few thousand phrases (about 70 KB); one far larger
// is no language file, and reading it would hold the start.
constexpr std::size_t kMaxLanguageFileBytes = std::size_t{8} << 20;

// An entry whose text is empty still counts as found.
std::string const* find(Lang::Table const& table, std::string const& key) {
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

std::string ownName(Lang::Table const& table, std::string const& code) {
  auto const* name = find(table, "language.name");
  return name ? *name : code;
}

// Whether a count takes the singular form. French counts zero as singular;
// English, and every language without a rule of its own, only one.
bool singular(std::int64_t n, std::string const& rule) {
  if (n == 1 || n == -1) return true;
  return n == 0 && rule == "fr";
}

}  // namespace

Arg::Arg(std::string name, int value) : Arg(std::move(name), static_cast<long long>(value)) {}

Arg::Arg(std::string name, long long value)
    : name(std::move(name)), text(std::to_string(value)), number(value), hasNumber(true) {}

// Leaves hasNumber false, so even the text "1" picks the plural form.
Arg::Arg(std::string name, std::string text) : name(std::move(name)), text(std::move(text)) {}

// Entries are added over what the table holds: a key met again takes the later text, and an
// unreadable file leaves the table as it was.
bool Lang::parse(fs::path const& path, Table& table) {
  std::optional<std::string> const read = readRegularFile(path, kMaxLanguageFileBytes);
  if (!read) return false;
  std::string const& content = *read;

  std::string_view rest = content;
  // A byte order mark would otherwise stick to the first line and spoil its key or section.
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::string section;
  while (!rest.empty()) {
    auto const end = rest.find('\n');
    std::string_view const line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);

    if (line.empty() || line.front() == '#') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = trimmed(line.substr(1, line.size() - 2));
      continue;
    }
    auto const eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view const key = trimmed(line.substr(0, eq));
    if (key.empty()) continue;
    // Under [platform], the key quit_game is stored as "platform.quit_game"; before any section
    // the key stands alone.
    std::string stored = section.empty() ? std::string(key) : section + "." + std::string(key);
    table[std::move(stored)] = trimmed(line.substr(eq + 1));
  }
  return true;
}

bool Lang::load(std::string const& wanted) {
  english.clear();
  phrases.clear();
  fs::path const dir = paths::langDir();
  parse(dir / "en.txt", english);

  code = "en";
  // The code may come from a hand-edited settings file; one that could
  // leave the language folder names no language and gives English.
  if (wanted != "en" && isValidLanguageCode(wanted) && parse(dir / (wanted + ".txt"), phrases)) {
    code = wanted;
  }
  // A language file that does not name itself shows its code, not the English file's name.
  info = {code, ownName(code == "en" ? english : phrases, code)};
  return !english.empty();
}

std::string Lang::get(std::string const& key) const {
  auto const* own = find(phrases, key);
  // With the suffix "mac", the loaded language's "key_mac" wins; the English "key_mac" is tried
  // only if the loaded language lacks the plain key, so a translated general phrase beats an
  // English special one.
  for (auto const& suffix : variants) {
    std::string const k = key + "_" + suffix;
    if (auto const* text = find(phrases, k)) return *text;
    if (!own) {
      if (auto const* text = find(english, k)) return *text;
    }
  }
  if (own) return *own;
  if (auto const* text = find(english, key)) return *text;
  return key;
}

std::string Lang::format(std::string const& key, std::initializer_list<Arg> args) const {
  std::string const text = get(key);
  std::string result;
  result.reserve(text.size());
  std::string rule;
  bool ruleKnown = false;

  std::size_t pos = 0;
  while (pos < text.size()) {
    auto const open = text.find('{', pos);
    if (open == std::string::npos) break;
    result.append(text, pos, open - pos);
    auto const close = text.find('}', open + 1);
    if (close == std::string::npos) {
      // An unclosed brace stays in the text as written, with all that follows it.
      pos = open;
      break;
    }
    pos = close + 1;
    std::string_view const inner = std::string_view(text).substr(open + 1, close - open - 1);
    auto const colon = inner.find(':');
    std::string_view const name = inner.substr(0, colon);

    Arg const* arg = nullptr;
    for (auto const& a : args) {
      if (a.name == name) arg = &a;  // the last one of a name counts
    }
    if (!arg) {
      result.append(text, open, close - open + 1);
    } else if (colon == std::string_view::npos) {
      result += arg->text;
    } else {
      // For "{n:game|games}", 1 gives "game" and 5 gives "games"; without a bar the one form
      // serves every count.
      std::string_view const forms = inner.substr(colon + 1);
      auto const bar = forms.find('|');
      std::string_view const one = forms.substr(0, bar);
      std::string_view const other = bar == std::string_view::npos ? one : forms.substr(bar + 1);
      bool useOne = false;
      if (arg->hasNumber) {
        if (!ruleKnown) {
          // Fetched at most once per call. When no table has the rule, get returns the key itself,
          // which leaves 1 and -1 as the only singulars.
          rule = get("language.plural");
          ruleKnown = true;
        }
        useOne = singular(arg->number, rule);
      }
      result += useOne ? one : other;
    }
  }
  if (pos < text.size()) result.append(text, pos);
  return result;
}

std::vector<std::pair<std::string, std::string>> Lang::available() {
  std::vector<std::pair<std::string, std::string>> list;
  std::error_code ec;
  fs::directory_iterator it(paths::langDir(), ec);
  // A folder that cannot be read gives an empty list; an error midway ends the list with what was
  // found.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    fs::path const& file = it->path();
    if (file.extension() != ".txt") continue;
    std::string code = file.stem().string();
    // A file whose name load and the settings would refuse is no choice.
    if (!isValidLanguageCode(code)) continue;
    Table table;
    if (!parse(file, table)) continue;
    std::string name = ownName(table, code);
    list.emplace_back(std::move(code), std::move(name));
  }
  std::sort(list.begin(), list.end(),
            [](auto const& a, auto const& b) { return a.first < b.first; });
  return list;
}

}  // namespace orv
