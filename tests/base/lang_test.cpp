/*
 * Checks how language files are parsed, chosen, looked up and formatted. Each test first makes a
 * LangDir, which points the program-wide paths at a temporary folder, because Lang finds its files
 * through those paths. A lookup tries the loaded language, then English, and at last returns the
 * key itself. Formatting starts from that lookup, so it accepts a key or a literal text, and then
 * fills the placeholders. The last tests copy the shipped files into such a folder and check their
 * wording and plurals.
 */
#include "base/lang.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;
using orv::Arg;
using orv::Lang;
using orv::test::TempDir;
using orv::test::writeFile;

namespace {

// A resource folder of its own, with the given language files.
struct LangDir {
  TempDir dir;
  // The folder is a member, so it exists before this body hands its path to configure. The
  // language folder itself appears only once a file is written.
  LangDir() { orv::paths::configure(dir.path(), dir / "data", "en"); }
  void file(std::string const& name, std::string const& text) {
    writeFile(orv::paths::langDir() / name, text);
  }
};

}  // namespace

TEST(LangParse, LineRules) {
  struct Case {
    char const* what;
    std::string text;
    Lang::Table expected;
  };
  // A section name is put before each later key with a dot, until the next section line. Spaces,
  // tabs and carriage returns around keys and values are dropped, so "\ta\t=\t1\r" gives a = 1. A
  // lone "[" opens no section, which is why the k after it keeps its bare name.
  std::vector<Case> const cases = {
      {"byte-order mark before a comment", "\xEF\xBB\xBF# some words\nk=v\n", {{"k", "v"}}},
      {"byte-order mark before a key", "\xEF\xBB\xBFk=v", {{"k", "v"}}},
      {"a mark past the start is kept",
       "a=1\n\xEF\xBB\xBFk=v\n",
       {{"a", "1"}, {"\xEF\xBB\xBFk", "v"}}},
      {"section prefix, later = signs in the value",
       "[platform]\nquit = Quit = now\n",
       {{"platform.quit", "Quit = now"}}},
      {"quotes and escapes kept, blank value empty",
       "q = \"Hi\"\ne = a\\nb\nblank =  \n",
       {{"q", "\"Hi\""}, {"e", "a\\nb"}, {"blank", ""}}},
      {"section name trimmed, empty section ends prefixing",
       "[ menu ]\ntitle=Main\n[]\ntitle=Top\n",
       {{"menu.title", "Main"}, {"title", "Top"}}},
      {"carriage returns, tabs, indented comment", "\ta\t=\t1\r\n  # c = d\r\n", {{"a", "1"}}},
      {"no =, empty key, bracket alone", "no equals\n = v\n[\nk=v", {{"k", "v"}}},
      {"later line wins", "k=1\nk=2\n", {{"k", "2"}}},
  };
  LangDir d;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    d.file("x.txt", c.text);
    // A fresh table for each case, since parse adds to what it is given and earlier keys would
    // spoil the comparison.
    Lang::Table table;
    ASSERT_TRUE(Lang::parse(orv::paths::langDir() / "x.txt", table));
    EXPECT_EQ(table, c.expected);
  }
}

TEST(LangParse, AddsToTableAndFailsOnMissingFile) {
  LangDir d;
  d.file("x.txt", "a=new\nb=2\n");
  Lang::Table table{{"a", "old"}, {"c", "3"}};
  EXPECT_TRUE(Lang::parse(orv::paths::langDir() / "x.txt", table));
  // Keys in the file replace those in the table and the others stay. The two failing calls below
  // must leave these three entries as they are.
  EXPECT_EQ(table, (Lang::Table{{"a", "new"}, {"b", "2"}, {"c", "3"}}));
  EXPECT_FALSE(Lang::parse(orv::paths::langDir() / "none.txt", table));
  EXPECT_FALSE(Lang::parse(orv::paths::langDir(), table)) << "a folder is no file";
  EXPECT_EQ(table.size(), 3u);
}

TEST(LangLoad, ChosenLanguageOrEnglish) {
  LangDir d;
  d.file("en.txt", "language.name=English\nhello=Hello\nbye=Bye\n");
  d.file("fr.txt", "language.name=Français\nhello=Bonjour\n");
  d.file("nl.txt", "hello=Hallo\n");
  // Lands beside the language folder, exactly where the code "../secret" would lead if it were
  // joined to the path unchecked. Loading that code below must give English, not "outside".
  d.file("../secret.txt", "hello=outside\n");

  Lang lang;
  EXPECT_TRUE(lang.load("fr"));
  EXPECT_EQ(lang.code, "fr");
  EXPECT_EQ(lang.info, (std::pair<std::string, std::string>{"fr", "Français"}));
  EXPECT_EQ(lang.get("hello"), "Bonjour");
  EXPECT_EQ(lang.get("bye"), "Bye");
  EXPECT_EQ(lang.get("nowhere.key"), "nowhere.key");

  EXPECT_TRUE(lang.load("nl"));
  EXPECT_EQ(lang.info, (std::pair<std::string, std::string>{"nl", "nl"})) << "no own name";

  // No file, English itself, a path and an empty code all end in English. The phrases table is
  // then empty, as English texts are kept apart from those of the chosen language.
  for (std::string code : {"de", "en", "../secret", ""}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(lang.load(code));
    EXPECT_EQ(lang.code, "en");
    EXPECT_EQ(lang.info, (std::pair<std::string, std::string>{"en", "English"}));
    EXPECT_TRUE(lang.phrases.empty());
    EXPECT_EQ(lang.get("hello"), "Hello");
  }
}

TEST(LangLoad, WithoutEnglishKeysComeBackAsThemselves) {
  LangDir d;
  d.file("fr.txt", "hello=Bonjour\n");
  Lang lang;
  // The result tells whether English was found, not the chosen language: French is loaded and
  // usable even though load answers false.
  EXPECT_FALSE(lang.load("fr"));
  EXPECT_EQ(lang.code, "fr");
  EXPECT_EQ(lang.get("hello"), "Bonjour");
  EXPECT_EQ(lang.get("bye"), "bye");
  EXPECT_EQ(lang.format("x {n:a|b}", {Arg("n", 1)}), "x a") << "no rule: English";
}

TEST(LangGet, VariantsPreferredWithinOneLanguage) {
  LangDir d;
  d.file("en.txt", "key=Plain\nkey_mac=Mac\nonly=Only\n");
  d.file("fr.txt", "key=Simple\n");
  d.file("de.txt", "only=Nur\n");
  d.file("it.txt", "key_mac=Mela\n");

  struct Case {
    char const* code;
    char const* key;
    char const* expected;
  };
  // The language comes before the variant: French has only the plain key, yet "Simple" wins over
  // the English key_mac. German has neither form, so the lookup moves on to English and prefers
  // "Mac" there.
  Case const cases[] = {
      {"en", "key", "Mac"},      {"en", "only", "Only"}, {"fr", "key", "Simple"},
      {"de", "key", "Mac"},      {"de", "only", "Nur"},  {"it", "key", "Mela"},
      {"it", "key_mac", "Mela"}, {"en", "none", "none"},
  };
  Lang lang;
  lang.variants = {"mac"};
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.key);
    lang.load(c.code);
    EXPECT_EQ(lang.get(c.key), c.expected);
  }
  lang.variants.clear();
  lang.load("en");
  EXPECT_EQ(lang.get("key"), "Plain");
}

TEST(LangFormat, PlaceholdersAndPluralRules) {
  LangDir d;
  d.file("en.txt", "language.plural=en\n");
  d.file("fr.txt", "language.plural=fr\n");
  d.file("xx.txt", "language.plural=FR\n");

  struct Case {
    char const* text;
    long long n;
    char const* en;
    char const* fr;
  };
  // The English rule takes the first form for 1 and -1, the French one also for 0. Only the first
  // bar separates the forms, so "{n:a|b|c}" with 3 gives "b|c"; without a bar the one form serves
  // every number.
  Case const plural[] = {
      {"{n} {n:one|other}", 0, "0 other", "0 one"},
      {"{n:one|other}", 1, "one", "one"},
      {"{n:one|other}", -1, "one", "one"},
      {"{n:one|other}", 2, "other", "other"},
      {"{n:one|other}", -2, "other", "other"},
      {"{n:item}", 5, "item", "item"},
      {"{n:a|b|c}", 3, "b|c", "b|c"},
      {"{n:|s}", 1, "", ""},
      {"{n}", -12, "-12", "-12"},
      {"{n:one|other}", 4'000'000'000, "other", "other"},
  };
  Lang lang;
  for (auto const& c : plural) {
    SCOPED_TRACE(c.text + (" n=" + std::to_string(c.n)));
    lang.load("en");
    EXPECT_EQ(lang.format(c.text, {Arg("n", c.n)}), c.en);
    lang.load("fr");
    EXPECT_EQ(lang.format(c.text, {Arg("n", c.n)}), c.fr);
  }
  lang.load("xx");
  EXPECT_EQ(lang.format("{n:one|other}", {Arg("n", 0)}), "other") << "only \"fr\" is French";

  lang.load("en");
  struct Plain {
    char const* text;
    char const* expected;
  };
  Plain const plain[] = {
      {"Hi {name}, {x}!", "Hi Ann, {x}!"},
      {"{name:one|other}", "other"},  // a text argument takes the plural form
      {"a {name", "a {name"},         // unclosed brace: rest copied
      {"{", "{"},
      {"} {name}}", "} Ann}"},  // stray closing braces are text
      {"{{name}", "{{name}"},   // the inner "{name" names no argument
      {"{n}{n}", "7777"},       // the last argument of a name counts
      {"{braces}", "{name}"},   // inserted text is not formatted again
  };
  // None of these texts is a key in en.txt, so the lookup hands each one back unchanged and format
  // works on it directly.
  for (auto const& c : plain) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lang.format(c.text, {Arg("name", std::string("Ann")), Arg("n", 3), Arg("n", 77),
                                   Arg("braces", std::string("{name}"))}),
              c.expected);
  }
}

TEST(LangFormat, FillsTheTextOfAKey) {
  LangDir d;
  d.file("en.txt", "chips=You have {n} {n:chip|chips}, {who}.\n");
  Lang lang;
  lang.load("en");
  // This en.txt names no plural rule, so the English one applies: 1 gives "chip" and 0 gives
  // "chips".
  EXPECT_EQ(lang.format("chips", {Arg("n", 1), Arg("who", std::string("Ann"))}),
            "You have 1 chip, Ann.");
  // Arguments can be written as bare pairs, and the literal 0 must be taken as a number, not as a
  // null text pointer.
  EXPECT_EQ(lang.format("chips", {{"n", 0}, {"who", "Bo"}}), "You have 0 chips, Bo.");
}

TEST(LangArg, Constructors) {
  Arg const i("a", -5);
  EXPECT_EQ(i.text, "-5");
  EXPECT_EQ(i.number, -5);
  EXPECT_TRUE(i.hasNumber);
  Arg const big("b", 9'000'000'000LL);
  EXPECT_EQ(big.text, "9000000000");
  EXPECT_EQ(big.number, 9'000'000'000LL);
  // Digits in a text do not make it a number: hasNumber stays false.
  Arg const t("c", std::string("12"));
  EXPECT_EQ(t.text, "12");
  EXPECT_EQ(t.number, 0);
  EXPECT_FALSE(t.hasNumber);
}

TEST(LangAvailable, ListsTextFilesSortedByCode) {
  LangDir d;
  EXPECT_TRUE(Lang::available().empty()) << "no folder";
  d.file("fr.txt", "language.name=Français\n");
  d.file("en.txt", "language.name=English\n");
  d.file("nl.txt", "hello=Hallo\n");
  // The ending is matched by case, so "de.TXT" is left out of the list. The folder "old.txt" below
  // is left out as well, despite its name.
  d.file("de.TXT", "language.name=Deutsch\n");
  d.file("notes.md", "language.name=Notes\n");
  fs::create_directories(orv::paths::langDir() / "old.txt");
  // Names that are no language code: load and the settings refuse them.
  for (char const* name : {"en copy.txt", "fr.old.txt", "pt_BR-with-a-long-name.txt", "é.txt"})
    d.file(name, "language.name=Copy\n");
  using List = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Lang::available(), (List{{"en", "English"}, {"fr", "Français"}, {"nl", "nl"}}));
}

// The shipped files with one extra English phrase: French falls back to it
// and counts with its own rule.
TEST(LangResources, FrenchFallsBackToEnglishWithFrenchPlurals) {
  LangDir d;
  fs::path const shipped = fs::path(ORV_SOURCE_DIR) / "resources" / "Lang";
  // The leading line break keeps the phrase off the file's last line. The key is found as
  // "test.items" only while en.txt ends outside a named section, since a section would put its
  // name before it.
  d.file("en.txt", orv::test::readFile(shipped / "en.txt") + "\ntest.items = {n} {n:item|items}\n");
  d.file("fr.txt", orv::test::readFile(shipped / "fr.txt"));

  using List = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Lang::available(), (List{{"en", "English"}, {"fr", "Français"}}));
  Lang lang;
  ASSERT_TRUE(lang.load("fr"));
  // The text comes from English but the count follows the rule of fr.txt, where 0 is singular.
  EXPECT_EQ(lang.format("test.items", {Arg("n", 0)}), "0 item");
  ASSERT_TRUE(lang.load("en"));
  EXPECT_EQ(lang.format("test.items", {Arg("n", 0)}), "0 items");
}

// A game's stop question reads the same in every game that stops a game
// (poker stops a tournament), in every shipped language.
TEST(LangResources, TheGamesAskToStopInOneWording) {
  LangDir d;
  fs::path const shipped = fs::path(ORV_SOURCE_DIR) / "resources" / "Lang";
  // Both files are in place before either is loaded, so English is there for French to fall back
  // on.
  for (std::string const code : {"en", "fr"}) d.file(code + ".txt", orv::test::readFile(shipped / (code + ".txt")));
  for (std::string const code : {"en", "fr"}) {
    SCOPED_TRACE(code);
    Lang lang;
    ASSERT_TRUE(lang.load(code));
    // A key found nowhere comes back as itself, and these two keys differ, so equal texts also
    // show that neither is missing from both files.
    EXPECT_EQ(lang.get("president.ask_stop"), lang.get("hangman.ask_stop"));
  }
}
