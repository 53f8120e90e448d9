// Forms: asked through the context, shown by the host, answered once through
// orv_form_done, in any order.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_instance.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "frame/screen.h"
#include "speech/speech.h"
#include "support/test_host.h"

namespace {

using orv::FormField;
using orv::test::HostCall;
using orv::test::TestHost;

// What a completion was given. After a cancel ok is false and the list of fields is empty.
struct Answer {
  bool ok = false;
  std::vector<FormField> fields;
};

// The kind is a plain number, so a test can also build a field of a kind the interface does not
// know, such as 7.
FormField field(std::int32_t kind, std::string value = {}, bool checked = false) {
  FormField f;
  f.label = "Label";
  f.kind = kind;
  f.value = std::move(value);
  f.checked = checked;
  return f;
}

// The value stays empty when asking; the text of the chosen option is filled in when the form is
// answered.
FormField choice(std::vector<std::string> options, std::int32_t selected) {
  FormField f = field(FormField::Choice);
  f.choices = std::move(options);
  f.selected = selected;
  return f;
}

// Asks one form and keeps its answers.
struct Asked {
  // Each call of the completion adds an entry, so a form answered twice would show as two.
  std::vector<Answer> answers;
  void* token = nullptr;
};

void ask(TestHost& host, Asked& asked, std::vector<FormField> fields, std::string const& title = "Title") {
  // The completion keeps a reference to the caller's record, which therefore has to outlive the
  // form.
  host.handle()->context->showForm(title, std::move(fields), [&asked](bool ok, std::vector<FormField> f) {
    asked.answers.push_back({ok, std::move(f)});
  });
  // The token names this form when it is answered. It is read from the latest show_form call, so
  // it must be fetched before another form is asked.
  asked.token = host.callsOf("show_form").back().token;
}

// The arrays go over without a length, so both need one entry for every field of the form, even
// where a kind reads only one of them.
void answer(TestHost& host, void* token, int ok, std::vector<char const*> texts, std::vector<int> numbers) {
  orv_form_done(host.handle(), token, ok, texts.data(), numbers.data());
}

TEST(Forms, ATextFieldAnsweredWithOk) {
  TestHost host;
  Asked asked;
  ask(host, asked, {field(FormField::Text, "start")}, "Sign in");
  HostCall const shown = host.callsOf("show_form").at(0);
  EXPECT_EQ(shown.texts, std::vector<std::string>{"Sign in"});
  EXPECT_EQ(shown.labels, std::vector<std::string>{"Label"});
  // Kinds reach the host as numbers; a text field is 0.
  EXPECT_EQ(shown.kinds, std::vector<int>{0});
  EXPECT_EQ(shown.values, std::vector<std::string>{"start"});
  EXPECT_EQ(shown.numbers, std::vector<int>{0});

  answer(host, asked.token, 1, {"abc"}, {0});
  ASSERT_EQ(asked.answers.size(), 1u);
  EXPECT_TRUE(asked.answers[0].ok);
  ASSERT_EQ(asked.answers[0].fields.size(), 1u);
  EXPECT_EQ(asked.answers[0].fields[0].value, "abc");
  // An answered form leaves the pending list, and its token is of no further use.
  EXPECT_TRUE(host.handle()->pendingForms.empty());
}

// A refused form asked again marks the field to change: its number is 1,
// every other text or password field's 0 (a check box's stays its state).
TEST(Forms, TheFieldToChangeIsMarkedByItsNumber) {
  TestHost host;
  Asked asked;
  FormField name = field(FormField::Text, "taken");
  name.focus = true;
  FormField box = field(FormField::CheckBox);
  box.checked = true;
  ask(host, asked, {field(FormField::Text), name, field(FormField::Password), box}, "Register");
  // The two ones differ in meaning: the second field has the focus, while the fourth is a check
  // box that is checked.
  EXPECT_EQ(host.callsOf("show_form").at(0).numbers, (std::vector<int>{0, 1, 0, 1}));
}

// The one repair of every text the host passes in: each byte that starts no
// valid sequence is a replacement character.
TEST(Forms, ATextThatIsNoUtf8IsAnsweredRepairedAsEveryTextOfTheHost) {
  TestHost host;
  Asked asked;
  ask(host, asked, {field(FormField::Text), field(FormField::Password)}, "Sign in");
  // Latin-1 bytes, a cut-off sequence and a surrogate among UTF-8 letters.
  answer(host, asked.token, 1, {"caf\xe9 \xc3\xa9t\xc3", "pw\xed\xa0\x80!"}, {0, 0});
  ASSERT_EQ(asked.answers.size(), 1u);
  EXPECT_TRUE(asked.answers[0].ok);
  ASSERT_EQ(asked.answers[0].fields.size(), 2u);
  // The lone e9 and the c3 at the end become one replacement character each, while the valid pair
  // c3 a9 between them stays as it was.
  EXPECT_EQ(asked.answers[0].fields[0].value, "caf\uFFFD \xc3\xa9t\uFFFD");
  // A surrogate is not valid UTF-8 even when its three bytes are complete, so ed, a0 and 80 are
  // each replaced, giving three characters.
  EXPECT_EQ(asked.answers[0].fields[1].value, "pw\uFFFD\uFFFD\uFFFD!");
}

TEST(Forms, CancelOrAMissingArrayCancels) {
  struct Case {
    int ok;
    bool texts;
    bool numbers;
  };
  TestHost host;
  // ok alone is not enough: with either array missing the form counts as cancelled, since its
  // fields could not all be read.
  for (Case c : {Case{0, true, true}, Case{1, true, false}, Case{1, false, true}}) {
    Asked asked;
    ask(host, asked, {field(FormField::Text, "x")});
    char const* texts[] = {"abc"};
    int numbers[] = {0};
    orv_form_done(host.handle(), asked.token, c.ok, c.texts ? texts : nullptr, c.numbers ? numbers : nullptr);
    ASSERT_EQ(asked.answers.size(), 1u);
    EXPECT_FALSE(asked.answers[0].ok);
    // The asker gets no fields at all on a cancel, not even the values it asked with, so a
    // completion must look at ok before it reads one.
    EXPECT_TRUE(asked.answers[0].fields.empty());
  }
}

// A cancelled form whose asker says nothing (a game's letter or word form)
// leaves the player hearing where they are; one whose asker answers the
// cancel, and an answered form, add nothing.
TEST(Forms, ACancelAnsweredWithSilenceSaysWhereThePlayerIs) {
  struct Here : orv::Screen {
    void enter(orv::Context&, bool) override {}
    void input(orv::Context&, orv::Input const&) override {}
    // This is the only place where the screen speaks, so hearing the text proves that the form's
    // cancel asked for it.
    void where(orv::Context& ctx) override { voice(ctx).say("At the table"); }
  };
  struct Case {
    int ok;
    char const* reply;  // what the asker says to the answer; null for nothing
    std::vector<std::string> heard;
  };
  TestHost host({.speech = orv::test::SpeechMode::AtOnce});
  host.handle()->context->push(std::make_unique<Here>());
  // The three cases are a cancel met with silence, a cancel the asker replies to, and an answer
  // met with silence. Only the first should name the place.
  for (Case const& c : {Case{0, nullptr, {"At the table"}}, Case{0, "Cancelled. It is still your turn.",
                                                                    {"Cancelled. It is still your turn."}},
                        Case{1, nullptr, {}}}) {
    // Speech left over from the case before is let out first and then cleared, so each case hears
    // only its own.
    host.tick(0.01, 5);
    host.clearCalls();
    orv::Context& ctx = *host.handle()->context;
    // The reply is copied into the completion, while the context is held by reference and outlives
    // the form.
    ctx.showForm("Letter", {field(FormField::Text)}, [&ctx, reply = c.reply](bool, std::vector<FormField>) {
      if (reply) ctx.topVoice().sayNow(reply);
    });
    answer(host, host.callsOf("show_form").back().token, c.ok, {"a"}, {0});
    // The place is checked after a few frames, so that speech following the answer a little later
    // is caught too.
    host.tick(0.01, 5);
    EXPECT_EQ(host.textsOf("speak"), c.heard) << c.ok << " " << (c.reply ? c.reply : "");
  }
}

TEST(Forms, ChoiceFields) {
  TestHost host;
  struct Case {
    int number;
    std::string value;
  };
  // The form starts on 1, so each answer is a change. With three options, 2 and 0 are valid, while
  // 3 is just past the end and -1 before the start.
  for (Case c : {Case{2, "c"}, Case{0, "a"}, Case{3, ""}, Case{-1, ""}}) {
    Asked asked;
    ask(host, asked, {choice({"a", "b", "c"}, 1)});
    HostCall const shown = host.callsOf("show_form").back();
    EXPECT_EQ(shown.kinds, std::vector<int>{3});
    // The options travel as one text with a line break between them, and the number carries the
    // selected index.
    EXPECT_EQ(shown.values, std::vector<std::string>{"a\nb\nc"});
    EXPECT_EQ(shown.numbers, std::vector<int>{1});
    answer(host, asked.token, 1, {"ignored"}, {c.number});
    ASSERT_EQ(asked.answers.size(), 1u);
    // An index out of range is passed on as it came and only the value is left empty, so a
    // completion must not use it as an index unchecked.
    EXPECT_EQ(asked.answers[0].fields[0].selected, c.number);
    EXPECT_EQ(asked.answers[0].fields[0].value, c.value) << c.number;
  }
  // With no options there is nothing to join, so the host gets an empty text.
  Asked empty;
  ask(host, empty, {choice({}, 0)});
  EXPECT_EQ(host.callsOf("show_form").back().values, std::vector<std::string>{""});
}

TEST(Forms, CheckBoxesPasswordsAndUnknownKinds) {
  TestHost host;
  Asked asked;
  ask(host, asked, {field(FormField::CheckBox, "v", true), field(FormField::CheckBox, "", false),
                    field(FormField::Password, "pw"), field(7, "seven")});
  HostCall const shown = host.callsOf("show_form").back();
  // The unknown kind 7 is shown to the host as a plain text field, 0.
  EXPECT_EQ(shown.kinds, (std::vector<int>{2, 2, 1, 0}));
  EXPECT_EQ(shown.values, (std::vector<std::string>{"v", "", "pw", "seven"}));
  EXPECT_EQ(shown.numbers, (std::vector<int>{1, 0, 0, 0}));

  char const* texts[] = {"not read", "not read", "secret", nullptr};
  // For a check box any number but zero means checked, so 5 ticks the second box and 0 clears the
  // first, which started checked.
  int numbers[] = {0, 5, 9, 9};
  orv_form_done(host.handle(), asked.token, 1, texts, numbers);
  ASSERT_EQ(asked.answers.size(), 1u);
  auto const& f = asked.answers[0].fields;
  EXPECT_FALSE(f[0].checked);
  // The text given for a check box is ignored and the value it was asked with stays.
  EXPECT_EQ(f[0].value, "v");
  EXPECT_TRUE(f[1].checked);
  EXPECT_EQ(f[2].value, "secret");
  EXPECT_EQ(f[3].value, "");  // a NULL text is an empty one
  EXPECT_EQ(f[3].kind, 7);
}

TEST(Forms, EachFormIsAnsweredOnceInAnyOrder) {
  TestHost host;
  Asked first, second;
  ask(host, first, {field(FormField::Text)});
  ask(host, second, {field(FormField::Text)});
  // Two forms can be open with the same title and fields, so only the token tells their answers
  // apart.
  EXPECT_NE(first.token, second.token);

  // The later form is answered first: answers are matched by token and not by the order of asking.
  answer(host, second.token, 1, {"two"}, {0});
  EXPECT_TRUE(first.answers.empty());
  ASSERT_EQ(second.answers.size(), 1u);
  EXPECT_EQ(host.handle()->pendingForms.size(), 1u);

  answer(host, second.token, 1, {"again"}, {0});  // already answered
  EXPECT_EQ(second.answers.size(), 1u);
  // A token that belongs to no pending form is ignored, and the first form is still open for its
  // own answer.
  answer(host, nullptr, 1, {"none"}, {0});  // never given
  answer(host, first.token, 1, {"one"}, {0});
  ASSERT_EQ(first.answers.size(), 1u);
  EXPECT_EQ(first.answers[0].fields[0].value, "one");
  EXPECT_TRUE(host.handle()->pendingForms.empty());
}

TEST(Forms, ACompletionMayAskForTheNextForm) {
  TestHost host;
  std::vector<std::string> got;
  orv::Context& ctx = *host.handle()->context;
  ctx.showForm("First", {field(FormField::Text)}, [&](bool, std::vector<FormField> f) {
    got.push_back(f.at(0).value);
    // This asks for a form while orv_form_done is still running for the first one, so the list of
    // pending forms changes in the middle of an answer.
    ctx.showForm("Second", {field(FormField::Text)},
                 [&](bool, std::vector<FormField> g) { got.push_back(g.at(0).value); });
  });
  answer(host, host.callsOf("show_form").back().token, 1, {"a"}, {0});
  // The second form is shown before the answer to the first returns; no tick is needed in between.
  ASSERT_EQ(host.callsOf("show_form").size(), 2u);
  EXPECT_EQ(host.callsOf("show_form").back().texts.at(0), "Second");
  answer(host, host.callsOf("show_form").back().token, 1, {"b"}, {0});
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
}

TEST(Forms, AnAnswerFromInsideShowFormWorksLikeALaterOne) {
  TestHost host;
  // The host answers before its show_form callback has returned. The form must therefore already
  // be pending under its token when the host is called, or this answer would be lost.
  host.onForm = [&](void* token, HostCall const& call) {
    // Sized by the labels, as the host has to hand back one text and one number per field.
    std::vector<char const*> texts(call.labels.size(), "typed");
    std::vector<int> numbers(call.labels.size(), 0);
    orv_form_done(host.handle(), token, 1, texts.data(), numbers.data());
    // The arrays the host was given are still readable after answering.
    EXPECT_EQ(call.labels.at(0), "Label");
  };
  Asked asked;
  ask(host, asked, {field(FormField::Text)});
  ASSERT_EQ(asked.answers.size(), 1u);
  EXPECT_TRUE(asked.answers[0].ok);
  EXPECT_EQ(asked.answers[0].fields[0].value, "typed");
  // The pending entry is gone even though the answer came before showForm had finished.
  EXPECT_TRUE(host.handle()->pendingForms.empty());
}

TEST(Forms, AFailingCompletionIsLoggedAndTheFormIsGone) {
  TestHost host;
  // The exception must not leave through the C interface to the host; it is caught there and its
  // message logged with the name of the entry point.
  host.handle()->context->showForm("T", {field(FormField::Text)},
                                   [](bool, std::vector<FormField>) { throw std::runtime_error("no table"); });
  answer(host, host.callsOf("show_form").back().token, 1, {"a"}, {0});
  EXPECT_NE(host.log().find("api: orv_form_done failed: no table"), std::string::npos);
  // A form whose completion threw is not kept for another try, so a second answer with its token
  // would find nothing.
  EXPECT_TRUE(host.handle()->pendingForms.empty());
}

TEST(Forms, WithoutShowFormTheContextHasNoFormFunction) {
  // The context's function is left empty when the host has no forms, so code that wants to ask
  // must test it before calling.
  TestHost host({.edit = [](orv_host& h) { h.show_form = nullptr; }});
  EXPECT_FALSE(host.handle()->context->showForm);
}

TEST(Forms, TheBuilderLabelsFromAPhrase) {
  TestHost host({.resourceFiles = {{"Lang/en.txt", "[platform]\nname = Name\n"}}, .projectLanguages = false});
  // The label comes from the phrase in the language file, and the last argument becomes the
  // starting value.
  FormField const text = orv::formField(host.handle()->lang, "platform.name", FormField::Text, "Ann");
  EXPECT_EQ(text.label, "Name");
  EXPECT_EQ(text.value, "Ann");
  EXPECT_FALSE(text.checked);
  EXPECT_TRUE(text.choices.empty());
  EXPECT_EQ(text.selected, 0);
  // A check box built without a further argument starts checked, while the text field above starts
  // unchecked.
  EXPECT_TRUE(orv::formField(host.handle()->lang, "platform.name", FormField::CheckBox).checked);
}

}  // namespace
