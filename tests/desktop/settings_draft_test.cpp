// The settings draft alone, over the fake core: what it reads at opening,
// what a restore puts in it, and exactly what OK writes back.

#include <gtest/gtest.h>

#include "fake_core.h"
#include "settings_draft.h"

namespace orv::test {
namespace {

using host::SettingsDraft;
using Volume = SettingsDraft::Volume;
using Strings = std::vector<std::string>;

// Every test builds a draft from the fake core's state, changes one or the other, and judges OK by
// the list of calls that apply leaves behind. The core is reset before each test because it is
// shared by all of them.
class SettingsDraftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakeCore();
    FakeCore& f = fakeCore();
    // The keys are the core's volume numbers: Effects is 1, Music 3 and VoiceChat 5 in the calls
    // checked below.
    f.volumes = {{1, 90}, {2, 80}, {3, 35}, {4, 100}, {5, 150}, {6, 100}, {7, 70}, {8, 60}};
    // In the draft, output 0 is the default device, so these two become 1 and 2.
    f.outputs = {"Speakers", "Headset"};
  }
  // The calls of apply, without the getters.
  Strings applied(SettingsDraft const& draft) {
    // Drops what building the draft or an earlier apply recorded; the result is a copy, so a later
    // clear does not empty it.
    fakeCore().clearCalls();
    draft.apply(fakeHandle());
    return fakeCore().calls;
  }
  // Matches the whole call, arguments included: "orv_set_output " with its trailing space is found
  // only when the name written is empty.
  static bool has(Strings const& calls, std::string const& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // Matches the start only, so it counts a call whatever its arguments.
  static std::size_t countOf(Strings const& calls, std::string const& prefix) {
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](std::string const& c) {
      return c.compare(0, prefix.size(), prefix) == 0;
    }));
  }
};

TEST_F(SettingsDraftTest, TheLanguageChoiceKeepsWhatThePlayerStoredUntilItIsChanged) {
  struct Case {
    char const* stored;  // the core's setting
    char const* loaded;  // the language file the core has loaded
    int shown;           // the entry the sheet shows
    char const* written;
  };
  Case const cases[] = {
      {"", "Français", 1, ""},      // following the system: the loaded language, and "" again
      {"fr", "Français", 1, "fr"},
      {"de", "English", 0, "de"},   // a code not in the list: entry 0, the code kept
  };
  // The draft is applied untouched, so the stored code must come back as it was, even where the
  // entry shown stands for another language.
  for (Case const& c : cases) {
    fakeCore().language = c.stored;
    fakeCore().phrases["language.name"] = c.loaded;
    SettingsDraft const draft(fakeHandle(), "en_GB");
    EXPECT_EQ(draft.language, c.shown) << c.stored;
    EXPECT_TRUE(has(applied(draft), std::string("orv_set_language ") + c.written)) << c.stored;
  }

  // The last case left "English" as the loaded name, so entry 0 is shown and choosing 1 is a real
  // change. With "Français" loaded, 1 would be no change and "" would be written, as in the first
  // case.
  fakeCore().language = "";  // English loaded
  SettingsDraft chosen(fakeHandle(), "fr");
  chosen.language = 1;
  EXPECT_TRUE(has(applied(chosen), "orv_set_language fr"));
  EXPECT_EQ(chosen.systemLanguage, 1);
  EXPECT_EQ(SettingsDraft(fakeHandle(), "").systemLanguage, 0) << "no system language: English";
  EXPECT_EQ(SettingsDraft(fakeHandle(), "pt-BR").systemLanguage, 0) << "a language not offered: English";
}

TEST_F(SettingsDraftTest, OkWritesRoundedVolumesFlagsChangedPrivacyAndAChangedOutputOnly) {
  fakeCore().output = "Headset";
  fakeCore().privacyKnown = 1;
  fakeCore().privacy = {0, 1, -1, 3, 0};
  SettingsDraft draft(fakeHandle(), "en");
  EXPECT_EQ(draft.output, 2);
  EXPECT_EQ(draft.volume(Volume::VoiceChat), 150);
  ASSERT_TRUE(draft.privacy);
  EXPECT_EQ(*draft.privacy, (SettingsDraft::Privacy{0, 1, 0, 3, 0})) << "an unknown level reads as 0";

  // The level read as 0 from -1 also counts as unchanged, so no privacy call is made for it.
  Strings calls = applied(draft);
  EXPECT_EQ(countOf(calls, "orv_set_volume"), 8u) << "every volume, changed or not";
  EXPECT_EQ(countOf(calls, "orv_set_output"), 0u) << "the devices are not switched for nothing";
  EXPECT_EQ(countOf(calls, "orv_set_privacy"), 0u);
  EXPECT_FALSE(has(calls, "orv_restore_defaults"));

  // Volumes go out as the nearest whole number: 37.5 becomes 38 and 32.4 becomes 32.
  draft.volume(Volume::Effects) = 37.5;
  draft.volume(Volume::Music) = 32.4;
  // Against the {0, 1, 0, 3, 0} read above, only levels 0 and 3 differ, hence two calls.
  draft.privacy = SettingsDraft::Privacy{2, 1, 0, 0, 0};
  draft.output = 0;
  draft.borderSound = true;
  calls = applied(draft);
  EXPECT_TRUE(has(calls, "orv_set_volume 1 38"));
  EXPECT_TRUE(has(calls, "orv_set_volume 3 32"));
  EXPECT_EQ(countOf(calls, "orv_set_privacy"), 2u);
  EXPECT_TRUE(has(calls, "orv_set_privacy 0 2"));
  EXPECT_TRUE(has(calls, "orv_set_privacy 3 0"));
  EXPECT_TRUE(has(calls, "orv_set_output ")) << "the default device";
  EXPECT_TRUE(has(calls, "orv_set_border_sound 1"));
  EXPECT_TRUE(has(calls, "orv_set_confirm_quit 1"));

  // The draft still holds its changed levels; whether they can be sent is decided when it is
  // applied.
  fakeCore().privacyKnown = 0;  // signed out meanwhile
  EXPECT_EQ(countOf(applied(draft), "orv_set_privacy"), 0u);
}

TEST_F(SettingsDraftTest, AStoredDeviceThatIsGoneShowsAndWritesTheDefault) {
  fakeCore().output = "USB box";
  SettingsDraft const draft(fakeHandle(), "en");
  EXPECT_EQ(draft.output, 0);
  // Written though the player touched nothing: the stored "USB box" differs from the empty name
  // that entry 0 stands for.
  EXPECT_TRUE(has(applied(draft), "orv_set_output "));
}

TEST_F(SettingsDraftTest, RestoringFillsTheDraftAndResetsTheCoreOnlyWhenApplied) {
  fakeCore().language = "fr";
  fakeCore().output = "Headset";
  SettingsDraft draft(fakeHandle(), "en");
  draft.restoreDefaults();
  EXPECT_FALSE(draft.privacy) << "signed out: no privacy to restore";
  EXPECT_TRUE(draft.vibration && draft.binaural) << "also the ones the sheet does not show";
  EXPECT_EQ(draft.volume(Volume::Music), 35);
  EXPECT_EQ(draft.volume(Volume::Dealer), 60);

  Strings const calls = applied(draft);
  ASSERT_FALSE(calls.empty());
  // The reset has to come first, or it would undo the values written after it.
  EXPECT_EQ(calls.front(), "orv_restore_defaults");
  EXPECT_TRUE(has(calls, "orv_set_language ")) << "the system's language: followed again";
  EXPECT_TRUE(has(calls, "orv_set_output "));
  EXPECT_TRUE(has(calls, "orv_set_volume 2 80"));
  EXPECT_TRUE(has(calls, "orv_set_vibration 1"));
  EXPECT_EQ(countOf(calls, "orv_set_privacy"), 0u);

  // The first draft was read while signed out and holds no levels, so a new one is made once they
  // are known.
  fakeCore().privacyKnown = 1;
  SettingsDraft online(fakeHandle(), "en");
  online.restoreDefaults();
  EXPECT_EQ(online.privacy, (SettingsDraft::Privacy{1, 1, 1, 2, 2}));
  EXPECT_EQ(countOf(applied(online), "orv_set_privacy"), 4u) << "all but the one already at its default";
}

// A reload replaces the values shown but not the device remembered from the opening. If it
// replaced that too, Headset would look unchanged and OK would never switch to it.
TEST_F(SettingsDraftTest, AReloadTakesTheImportedValuesAndStillComparesWithTheOpening) {
  fakeCore().output = "Speakers";
  SettingsDraft draft(fakeHandle(), "en");
  fakeCore().output = "Headset";
  fakeCore().volumes[1] = 20;
  fakeCore().maximize = 1;
  draft.reload(fakeHandle());
  EXPECT_EQ(draft.output, 2);
  EXPECT_EQ(draft.volume(Volume::Effects), 20);
  EXPECT_TRUE(draft.maximize);
  EXPECT_EQ(draft.initialOutput, "Speakers");
  Strings const calls = applied(draft);
  EXPECT_TRUE(has(calls, "orv_set_output Headset")) << "compared with the device at opening";
  EXPECT_TRUE(has(calls, "orv_set_maximize 1"));
}

}  // namespace
}  // namespace orv::test
