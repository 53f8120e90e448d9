/*
 * Runs whole forms through runForm against a scripted player and compares the complete transcript
 * of told lines and prompts. makeFormRequest first turns the parallel C arrays into a FormRequest
 * that owns its data. runForm then goes through the fields by way of the FormIo callbacks, and the
 * result holds one text and one number for each field. The tests rely on the order of calls: one
 * answer is taken per prompt, so an extra or missing prompt shows up in the transcript or in the
 * answers left over.
 */
#include "form_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace orv::shell {
namespace {

// A player who answers from a script and a record of what was shown.
struct Player {
  // Taken from the front, one per prompt. A nullopt entry is the player cancelling at that prompt.
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> shown;  // told lines and prompts, prompts marked "? "
  // One entry per prompt, in step with the "? " lines of `shown`.
  std::vector<bool> secret;

  // The callbacks hold `this`, so the Player must outlive the FormIo and stay where it is. The
  // hint, the refusal texts and the check are left unset, and a test that needs one adds it.
  FormIo io() {
    FormIo io;
    io.tell = [this](std::string const& line) { shown.push_back(line); };
    io.ask = [this](std::string const& prompt, bool s) -> std::optional<std::string> {
      shown.push_back("? " + prompt);
      secret.push_back(s);
      // A script that runs out cancels, so a form that asks too often ends with ok false instead
      // of looping forever.
      if (answers.empty()) return std::nullopt;
      auto a = answers.front();
      answers.pop_front();
      return a;
    };
    io.yes = "Yes";
    io.no = "No";
    io.now = "{label}, now {value}";
    io.yesOrNo = "{label}, {yes} or {no}";
    io.range = "{label}, {n} to {max}";
    return io;
  }
};

// One field of each kind: text, password, yes or no, and choice. The arrays are gone when this
// returns, so the request has to own copies. The choice's number counts from zero: 1 is "Large",
// which the prompt shows as 2.
FormRequest sampleForm() {
  char const* labels[] = {"Name", "Password", "Remember me", "Table"};
  int const kinds[] = {0, 1, 2, 3};
  char const* values[] = {"ann", "", "", "Small\nLarge\nHuge"};
  int const numbers[] = {0, 0, 1, 1};
  return makeFormRequest("Sign in", 4, labels, kinds, values, numbers, reinterpret_cast<void*>(7));
}

TEST(FormPrompt, CopiesTheCoresFormAndSplitsTheChoices) {
  FormRequest const f = sampleForm();
  EXPECT_EQ(f.title, "Sign in");
  EXPECT_EQ(f.token, reinterpret_cast<void*>(7));
  ASSERT_EQ(f.fields.size(), 4u);
  EXPECT_EQ(f.fields[0].text, "ann");
  EXPECT_EQ(f.fields[3].options, (std::vector<std::string>{"Small", "Large", "Huge"}));
  EXPECT_EQ(f.fields[3].number, 1);

  // Missing arrays and entries, and an unknown kind, read as empty text fields.
  char const* labels[] = {nullptr, "B"};
  int const kinds[] = {3, 9};
  FormRequest const bare = makeFormRequest(nullptr, 2, labels, kinds, nullptr, nullptr, nullptr);
  EXPECT_EQ(bare.title, "");
  ASSERT_EQ(bare.fields.size(), 2u);
  EXPECT_EQ(bare.fields[0].label, "");
  // A choice without a value still has one option, the empty string, because splitting empty text
  // at line ends gives one empty piece.
  EXPECT_EQ(bare.fields[0].options, std::vector<std::string>{""});
  EXPECT_EQ(bare.fields[1].kind, 0);
  EXPECT_EQ(bare.fields[1].number, 0);
}

TEST(FormPrompt, AsksEveryFieldInTurnAndAnswersWithTheValues) {
  Player p;
  p.answers = {"bob", "secret", "n", "3"};
  FormAnswer const a = runForm(sampleForm(), p.io());
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.texts, (std::vector<std::string>{"bob", "secret", "", ""}));
  // "n" turns the held 1 into 0, and "3" counts from one, so it is stored as 2. Fields that are
  // not text keep an empty text, so both vectors can be indexed by field.
  EXPECT_EQ(a.numbers, (std::vector<int>{0, 0, 0, 2}));
  EXPECT_EQ(p.shown, (std::vector<std::string>{"Sign in", "? Name, now ann: ", "? Password: ",
                                               "? Remember me, Yes or No, now Yes: ", "1. Small", "2. Large",
                                               "3. Huge", "? Table, 1 to 3, now 2: "}));
  EXPECT_EQ(p.secret, (std::vector<bool>{false, true, false, false}));
}

TEST(FormPrompt, AnEmptyAnswerKeepsWhatTheFieldHeld) {
  Player p;
  p.answers = {"", "", "", ""};
  FormAnswer const a = runForm(sampleForm(), p.io());
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.texts[0], "ann");
  EXPECT_EQ(a.texts[1], "");  // a password is never kept from before
  EXPECT_EQ(a.numbers, (std::vector<int>{0, 0, 1, 1}));
}

// An answer that fits no option is told why, with what would fit, before
// the prompt comes again.
TEST(FormPrompt, AsksAgainUntilAnAnswerFitsSayingWhy) {
  char const* labels[] = {"Sound", "Level"};
  int const kinds[] = {2, 3};
  char const* values[] = {"", "Easy\nHard"};
  int const numbers[] = {0, 0};
  Player p;
  // "maybe" is refused and "YES" fits whatever its case. Of the options 1 to 2, "0" and "3" lie
  // outside and "x" is no number; "2" is stored as 1.
  p.answers = {"maybe", "YES", "0", "x", "3", "2"};
  FormIo io = p.io();
  io.notYesNo = "{text}: not {yes} or {no}.";
  io.notInRange = "{text}: not from {n} to {max}.";
  FormAnswer const a = runForm(makeFormRequest("", 2, labels, kinds, values, numbers, nullptr), io);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.numbers, (std::vector<int>{1, 1}));
  EXPECT_TRUE(p.answers.empty());
  // Every new try at a choice lists its options again before the prompt, not just the prompt
  // alone.
  EXPECT_EQ(p.shown, (std::vector<std::string>{
                         "? Sound, Yes or No, now No: ", "maybe: not Yes or No.", "? Sound, Yes or No, now No: ",
                         "1. Easy", "2. Hard", "? Level, 1 to 2, now 1: ", "0: not from 1 to 2.",
                         "1. Easy", "2. Hard", "? Level, 1 to 2, now 1: ", "x: not from 1 to 2.",
                         "1. Easy", "2. Hard", "? Level, 1 to 2, now 1: ", "3: not from 1 to 2.",
                         "1. Easy", "2. Hard", "? Level, 1 to 2, now 1: "}));
}

TEST(FormPrompt, TakesTheFirstLetterOnlyWhenYesAndNoStartDifferently) {
  char const* labels[] = {"Sound"};
  int const kinds[] = {2};
  int const numbers[] = {0};
  FormRequest const form = makeFormRequest("", 1, labels, kinds, nullptr, numbers, nullptr);

  Player p;
  p.answers = {"y"};
  EXPECT_EQ(runForm(form, p.io()).numbers, std::vector<int>{1});

  Player same;  // "Non" and "Nein" both start with n: only the whole word counts
  FormIo io = same.io();
  io.yes = "Nein";
  io.no = "Non";
  same.answers = {"n", "non"};
  EXPECT_EQ(runForm(form, io).numbers, std::vector<int>{0});
  // This tells the two readings apart: had "n" been taken as "Non", the number would be 0 as well,
  // but "non" would still be waiting.
  EXPECT_TRUE(same.answers.empty());
}

TEST(FormPrompt, TellsHowToCancelOnceBeforeTheFirstPrompt) {
  Player p;
  p.answers = {"", "", "", ""};
  FormIo io = p.io();
  io.cancelHint = "Escape cancels.";
  ASSERT_TRUE(runForm(sampleForm(), io).ok);
  ASSERT_GE(p.shown.size(), 3u);
  EXPECT_EQ(p.shown[0], "Sign in");
  EXPECT_EQ(p.shown[1], "Escape cancels.");
  EXPECT_EQ(p.shown[2], "? Name, now ann: ");
  EXPECT_EQ(std::count(p.shown.begin(), p.shown.end(), "Escape cancels."), 1);
}

// Each answer is checked as it is given: a refused one is told why and its
// field asked again at once, or the earlier field it must match; the
// answers before it stay.
TEST(FormPrompt, ARefusedAnswerIsAskedAgainAtItsField) {
  FormRequest form;
  form.fields = {{"Name", 0, "", {}, 0}, {"Password", 1, "", {}, 0}, {"Confirm", 1, "", {}, 0}};
  Player p;
  // "N" and "short" are refused at their own fields. "password2" differs from "password1", which
  // leads back to Password, so both passwords are given anew as "password3".
  p.answers = {"N", "Ned", "short", "password1", "password2", "password3", "password3"};
  FormIo io = p.io();
  std::vector<std::size_t> checked;
  // Called after each answer with the texts up to and including that field, hence field + 1 of
  // them. The number in a Refusal is the field to go on from, which may be an earlier one.
  io.check = [&](std::size_t field, std::vector<std::string> const& texts) -> std::optional<FormIo::Refusal> {
    checked.push_back(field);
    EXPECT_EQ(texts.size(), field + 1);
    if (field == 0 && texts[0].size() < 3) return FormIo::Refusal{"Too short a name.", 0};
    if (field == 1 && texts[1].size() < 8) return FormIo::Refusal{"Too short a password.", 1};
    if (field == 2 && texts[2] != texts[1]) return FormIo::Refusal{"They differ.", 1};
    return std::nullopt;
  };
  FormAnswer const a = runForm(form, io);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.texts, (std::vector<std::string>{"Ned", "password3", "password3"}));
  // A refused name becomes what the field holds, so the next prompt offers "N". A refused password
  // is not shown.
  EXPECT_EQ(p.shown, (std::vector<std::string>{"? Name: ", "Too short a name.", "? Name, now N: ", "? Password: ",
                                               "Too short a password.", "? Password: ", "? Confirm: ", "They differ.",
                                               "? Password: ", "? Confirm: "}));
  // Going back from Confirm to Password checks field 1 again and then field 2, while the accepted
  // name at field 0 is not asked or checked again.
  EXPECT_EQ(checked, (std::vector<std::size_t>{0, 0, 1, 1, 2, 1, 2}));
}

TEST(FormPrompt, CancellingAnyPromptCancelsTheForm) {
  Player p;
  p.answers = {"bob", std::nullopt};
  FormAnswer const a = runForm(sampleForm(), p.io());
  EXPECT_FALSE(a.ok);
  // "bob" was already accepted, yet a cancelled form hands back none of its answers.
  EXPECT_TRUE(a.texts.empty());
  EXPECT_TRUE(a.numbers.empty());
}

}  // namespace
}  // namespace orv::shell
