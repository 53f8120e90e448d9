/*
 * Runs the settings as a numbered dialogue: it tells the lines, asks for a number, changes that
 * line and asks again until the answer is empty or cancelled. Each round reads a new SettingsDraft
 * from the core, and linesOf decides from it which lines there are. A choice goes into the draft,
 * the draft is applied to the core, and the line told afterwards comes from another new draft.
 * Export and import go straight to the core with a file path instead.
 */
#include "settings_menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "settings_draft.h"

namespace orv::shell {

namespace {

using host::SettingsDraft;
using Volume = SettingsDraft::Volume;

// Volume and Privacy each stand for several lines; a Line says which of them is meant.
enum class Item { Language, Output, Volume, BorderSound, Binaural, ConfirmQuit, Privacy, Restore, Export, Import };

// The online privacy as the window's sheet names it: who may do what, and
// the four answers, in the order of the core's levels.
constexpr char const* kPrivacyKeys[5] = {"platform.privacy_messages", "platform.privacy_invites",
                                         "platform.privacy_joins", "platform.privacy_presence",
                                         "platform.privacy_tables"};
// The index is the stored level: 0 nobody, 1 everyone, 2 friends, 3 friends of friends. Putting
// them in another order would change what a choice sends.
constexpr char const* kLevelKeys[4] = {"platform.privacy_nobody", "platform.privacy_everyone",
                                       "platform.privacy_friends", "platform.privacy_friends_of_friends"};

// The volume counts only for Item::Volume and the privacy only for Item::Privacy; the defaults let
// the other lines be made from their item alone.
struct Line {
  Item item;
  Volume volume = Volume::Effects;
  int privacy = 0;  // which of the five privacy items
};

// A line's place plus one is the number the player types, so a line left out moves those after it:
// with V volumes, ConfirmQuit is number V + 5 when binaural is available and V + 4 when it is not.
std::vector<Line> linesOf(SettingsDraft const& d) {
  std::vector<Line> lines{{Item::Language}, {Item::Output}};
  // Relies on the Volume values running from 0 to kVolumes - 1 without a gap.
  for (int v = 0; v < SettingsDraft::kVolumes; ++v) lines.push_back({Item::Volume, static_cast<Volume>(v)});
  lines.push_back({Item::BorderSound});
  if (d.binauralAvailable) lines.push_back({Item::Binaural});
  lines.push_back({Item::ConfirmQuit});
  // Only signed in: the server keeps the privacy.
  if (d.privacy)
    for (int i = 0; i < 5; ++i) lines.push_back({Item::Privacy, Volume::Effects, i});
  for (Item i : {Item::Restore, Item::Export, Item::Import}) lines.push_back({i});
  return lines;
}

// A whole number from 1 to `count` typed alone, or from `low` to `count`.
std::optional<int> numberIn(std::string const& answer, int low, int high) {
  // Six digits at most keep std::stoi within an int, so a long row of digits is refused and does
  // not throw. "007" gives 7, while "+3", "-1" and " 4" give nothing.
  if (answer.empty() || answer.size() > 6 || !std::all_of(answer.begin(), answer.end(), ::isdigit))
    return std::nullopt;
  int const n = std::stoi(answer);
  if (n < low || n > high) return std::nullopt;
  return n;
}

// One run of the menu. The core is borrowed and must outlive it; the io is the menu's own, as its
// yes and no words are replaced when the language changes.
class Menu {
 public:
  Menu(orv_handle* core, FormIo io, std::filesystem::path const& exportFolder, std::string const& systemLanguage)
      : core_(core), io_(std::move(io)), exportFolder_(exportFolder), systemLanguage_(systemLanguage) {}

  void run() {
    io_.tell(phrase("platform.settings"));
    // True when all lines are to be told before the next question: at the start, after a number
    // that was not taken, and when change() asks for it.
    bool list = true;
    for (;;) {
      SettingsDraft draft = current();
      std::vector<Line> const lines = linesOf(draft);
      if (list) {
        for (std::size_t i = 0; i < lines.size(); ++i) io_.tell(std::to_string(i + 1) + ". " + text(draft, lines[i]));
        list = false;
      }
      std::optional<std::string> const answer =
          io_.ask(promptText(io_, phrase("platform.settings_choose"), std::pair{1, static_cast<int>(lines.size())}, {}), false);
      if (!answer || answer->empty()) return;
      std::optional<int> const n = numberIn(*answer, 1, static_cast<int>(lines.size()));
      if (!n) {
        refuse(notInRangeText(io_, *answer, 1, static_cast<int>(lines.size())));
        list = true;
        continue;
      }
      // numberIn has kept the number between 1 and lines.size(), so taking one off gives a valid
      // index.
      list = change(draft, lines[static_cast<std::size_t>(*n - 1)]);
    }
  }

 private:
  std::string phrase(char const* key) const { return orv_phrase(core_, key); }

  // The settings as they are now. The core is not updated while the menu
  // is open, so the server's answer to a privacy change is not read yet:
  // the values this menu sent stand for it.
  SettingsDraft current() const {
    SettingsDraft d(core_, systemLanguage_);
    // Only while the draft has privacy at all. The initial levels are set too, so that both are
    // equal until the player picks another level.
    if (d.privacy && privacySent_) d.privacy = d.initialPrivacy = privacySent_;
    return d;
  }

  // Why a typed answer was not taken, before its prompt comes again.
  void refuse(std::string const& why) const {
    if (!why.empty()) io_.tell(why);
  }

  std::string word(bool on) const { return on ? io_.yes : io_.no; }

  std::string text(SettingsDraft const& d, Line line) const {
    switch (line.item) {
      case Item::Language: {
        // An index outside the list, such as -1, leaves the name empty after the colon.
        bool const known = d.language >= 0 && d.language < static_cast<int>(d.languages.size());
        return phrase("platform.language") + ": " + (known ? d.languages[static_cast<std::size_t>(d.language)].name : "");
      }
      case Item::Output:
        // Output 0 is the default one, so device n is outputs[n - 1]: 1 names outputs[0]. A number
        // past the list is told as the default too.
        return phrase("platform.output") + ": " +
               (d.output >= 1 && d.output <= static_cast<int>(d.outputs.size())
                    ? d.outputs[static_cast<std::size_t>(d.output) - 1]
                    : phrase("platform.default_output"));
      case Item::Volume:
        // Rounded, since only whole numbers can be typed back: 79.6 is told as 80.
        return phrase(SettingsDraft::volumeLabel(line.volume)) + ": " +
               std::to_string(std::lround(d.volume(line.volume)));
      case Item::BorderSound: return phrase("platform.border_sound") + ": " + word(d.borderSound);
      case Item::Binaural: return phrase("platform.binaural") + ": " + word(d.binaural);
      case Item::ConfirmQuit: return phrase("platform.confirm_quit") + ": " + word(d.confirmQuit);
      case Item::Privacy: {
        int const level = d.privacy ? (*d.privacy)[static_cast<std::size_t>(line.privacy)] : 0;
        // A level outside the four is told as the nearest one, so 7 reads as level 3 and the index
        // stays inside the array.
        return phrase(kPrivacyKeys[line.privacy]) + ": " + phrase(kLevelKeys[std::clamp(level, 0, 3)]);
      }
      case Item::Restore: return phrase("platform.restore_defaults");
      case Item::Export: return phrase("platform.settings_export");
      case Item::Import: return phrase("platform.settings_import");
    }
    return "";
  }

  // One choice among `options`; nullopt when cancelled.
  std::optional<int> choose(std::string const& label, std::vector<std::string> options, int current) {
    // A form of one field, with the present choice handed in beside its options.
    FormRequest form;
    form.fields.push_back({label, 3, "", std::move(options), current});
    // The hint is cleared in a copy, so that the menu's own questions keep theirs.
    FormIo io = io_;
    io.cancelHint.clear();
    FormAnswer const answer = runForm(form, io);
    if (!answer.ok || answer.numbers.empty()) return std::nullopt;
    // The single field's answer comes first; the callers use it as an index into the options they
    // gave.
    return answer.numbers[0];
  }

  // Changes what the line names and says the outcome; true when the whole
  // list should be told again.
  bool change(SettingsDraft& draft, Line line) {
    // Set by the cases that share the apply and the telling at the end. A new language, a restore,
    // an export and an import finish by themselves.
    bool changed = false;
    switch (line.item) {
      case Item::Language: {
        std::vector<std::string> names;
        for (SettingsDraft::Language const& l : draft.languages) names.push_back(l.name);
        if (auto const i = choose(phrase("platform.language"), names, draft.language); i && *i != draft.language) {
          draft.language = *i;
          apply(draft);
          // Every line in the new language at once, under the menu's name.
          io_.tell(text(current(), line));
          io_.tell(phrase("platform.settings"));
          return true;
        }
        break;
      }
      case Item::Output: {
        // The default goes first, so that the index chosen is the output number itself: 0 for the
        // default, 1 for the first device.
        std::vector<std::string> names{phrase("platform.default_output")};
        names.insert(names.end(), draft.outputs.begin(), draft.outputs.end());
        if (auto const i = choose(phrase("platform.output"), names, draft.output); i && *i != draft.output) {
          draft.output = *i;
          changed = true;
        }
        break;
      }
      case Item::Volume: {
        int const maximum = SettingsDraft::volumeMaximum(line.volume);
        std::string const prompt = promptText(io_, phrase(SettingsDraft::volumeLabel(line.volume)),
                                              std::pair{0, maximum},
                                              std::to_string(std::lround(draft.volume(line.volume))));
        // Asks until a number fits. With a maximum of 100, "101" is refused and asked again, "0"
        // is taken, and an empty or cancelled answer keeps the volume.
        for (;;) {
          std::optional<std::string> const answer = io_.ask(prompt, false);
          if (!answer || answer->empty()) break;
          if (auto const n = numberIn(*answer, 0, maximum)) {
            draft.volume(line.volume) = *n;
            changed = true;
            break;
          }
          refuse(notInRangeText(io_, *answer, 0, maximum));
        }
        break;
      }
      case Item::BorderSound:
        // A switch needs no question: choosing its line flips it, and the line told below gives
        // the new state.
        draft.borderSound = !draft.borderSound;
        changed = true;
        break;
      case Item::Binaural:
        draft.binaural = !draft.binaural;
        changed = true;
        break;
      case Item::ConfirmQuit:
        draft.confirmQuit = !draft.confirmQuit;
        changed = true;
        break;
      case Item::Privacy: {
        // linesOf offers these lines only with privacy present; this guards the dereference below
        // and has the list told again.
        if (!draft.privacy) return true;
        // A reference into the draft, so that assigning to it changes what apply() sends.
        int& level = (*draft.privacy)[static_cast<std::size_t>(line.privacy)];
        std::vector<std::string> names;
        for (char const* key : kLevelKeys) names.push_back(phrase(key));
        if (auto const i = choose(phrase(kPrivacyKeys[line.privacy]), names, level); i && *i != level) {
          level = *i;
          changed = true;
        }
        break;
      }
      case Item::Restore: {
        std::optional<std::string> const answer =
            io_.ask(yesNoPrompt(io_, phrase("platform.restore_confirm")), false);
        // Only an answer read as 1 goes on; a cancel, a no and an answer yesNo cannot read all
        // leave the settings alone.
        if (!answer || yesNo(*answer, io_).value_or(0) != 1) return false;
        draft.restoreDefaults();
        apply(draft);
        return true;
      }
      case Item::Export: {
        std::filesystem::path const suggested = exportFolder_ / phrase("platform.settings_file");
        std::optional<std::filesystem::path> const path = askPath(suggested);
        if (!path) return false;
        std::error_code error;
        // symlink_status does not follow a link, so a link whose target is gone still counts as
        // something there and is asked about.
        if (std::filesystem::exists(std::filesystem::symlink_status(*path, error))) {
          std::optional<std::string> const answer =
              io_.ask(yesNoPrompt(io_, SettingsDraft::aboutFile(phrase("platform.settings_replace"), path->string())), false);
          if (!answer || yesNo(*answer, io_).value_or(0) != 1) return false;
        }
        // The error is not looked at: what the player hears depends on the export alone.
        std::filesystem::create_directories(path->parent_path(), error);
        bool const written = orv_settings_export(core_, path->c_str()) != 0;
        // The core is asked for its reason only after a failure; where it gives none, the general
        // failure phrase is told.
        std::string const refusal = written ? std::string() : std::string(orv_settings_export_refusal(core_));
        io_.tell(written            ? SettingsDraft::aboutFile(phrase("platform.settings_exported"), path->string())
                 : refusal.empty() ? phrase("platform.settings_export_failed")
                                   : refusal);
        return false;
      }
      case Item::Import: {
        std::optional<std::filesystem::path> const path = askPath(exportFolder_ / phrase("platform.settings_file"));
        if (!path) return false;
        bool const imported = orv_settings_import(core_, path->c_str()) != 0;
        // An import does not pass through apply(), so the yes and no words are fetched here.
        refreshWords();
        // A refusal says why: not a settings file, no file at all, too large.
        io_.tell(imported ? SettingsDraft::aboutFile(phrase("platform.settings_imported"), path->string())
                          : std::string(orv_settings_import_refusal(core_)));
        // Imported settings may change many lines, so the whole list follows; after a refusal only
        // the question comes again.
        return imported;
      }
    }
    if (!changed) return false;
    apply(draft);
    // Read back from the core through a new draft, so that the line tells what is in force and not
    // merely what was typed.
    io_.tell(text(current(), line));
    return false;
  }

  // A file, the suggested one when the answer is empty.
  std::optional<std::filesystem::path> askPath(std::filesystem::path const& suggested) {
    std::optional<std::string> const answer =
        io_.ask(phrase("platform.settings_path") + " [" + suggested.string() + "]: ", false);
    if (!answer) return std::nullopt;
    // A typed path is taken as it stands; a relative one counts from the working directory.
    return answer->empty() ? suggested : std::filesystem::path(*answer);
  }

  void apply(SettingsDraft const& draft) {
    draft.apply(core_);
    // Kept at each apply while the core knows the privacy, even when another setting was changed,
    // and laid over later drafts by current().
    if (draft.privacy && orv_privacy_known(core_) != 0) privacySent_ = draft.privacy;
    refreshWords();
  }

  // The language may have changed.
  void refreshWords() {
    // The io holds these words as text of its own, so they would stay in the old language in
    // switch lines if not fetched again.
    io_.yes = phrase("platform.yes");
    io_.no = phrase("platform.no");
  }

  orv_handle* core_;
  FormIo io_;
  std::filesystem::path exportFolder_;
  std::string systemLanguage_;
  // Empty until an apply finds the privacy known; until then current() shows the core's own
  // levels.
  std::optional<SettingsDraft::Privacy> privacySent_;
};

}  // namespace

// Returns when the player leaves the menu. The levels kept in the Menu go with it, so the next run
// starts from what the core reports.
void runSettingsMenu(orv_handle* core, FormIo io, std::filesystem::path const& exportFolder,
                     std::string const& systemLanguage) {
  Menu(core, std::move(io), exportFolder, systemLanguage).run();
}

}  // namespace orv::shell
