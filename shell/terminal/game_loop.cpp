#include "game_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "form_prompt.h"
#include "host_callbacks.h"
#include "host_prompt.h"
#include "host_speech_log.h"
#include "key_actions.h"
#include "key_input.h"
#include "printed_line.h"
#include "settings_menu.h"
#include "side_views.h"
#include "side_lists.h"
#include "speech_out.h"
#include "stream_play.h"
#include "stream_prompt.h"
#include "system_repeat.h"
#include "terminal.h"
#include "voice_view.h"

namespace orv::shell {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(10);

class GameLoop {
 public:
  GameLoop(orv_handle* core, HostState& state, Terminal& terminal, int input, int quitSignal, LoopSystem& system)
      : system_(system),
        core_(core),
        state_(state),
        terminal_(terminal),
        input_(input),
        quitSignal_(quitSignal),
        views_(core, SideViews::Io{[this](std::string const& prompt) { return askLine(prompt); },
                                   [this](std::string const& question) { return confirm(question); }}) {
    terminal_.setLineTick([this] { keepConnection(); });
  }
  ~GameLoop() { terminal_.setLineTick({}); }
  GameLoop(GameLoop const&) = delete;
  GameLoop& operator=(GameLoop const&) = delete;

  void run() {
    keys_.setLineFeedIsCtrlJ(terminal_.isTerminal());
    keys_.setTimed(terminal_.isTerminal());
    if (terminal_.isTerminal()) keys_.setRepeatSource(system_.repeatSource(input_));
    last_ = system_.now();
    auto next = last_ + kTick;
    while (!done()) {
      auto wake = std::min(next, keys_.due().value_or(next));
      pollfd fds[2] = {{input_, POLLIN, 0}, {quitSignal_, POLLIN, 0}};
      if (system_.wait(fds, 2, wake) < 0 && errno != EINTR) return;
      if (fds[1].revents != 0) return;
      // The input is known empty (or read empty) as of now: what the time
      // settles is judged by this moment, not by when the handling ends,
      // so that a slow frame never ends a held key whose repeats wait.
      auto const checked = system_.now();
      bool more = false;
      if (fds[0].revents != 0) {
        char bytes[512];
        ssize_t const n = ::read(input_, bytes, sizeof bytes);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          // The end of input: a tap still waiting is acted on.
          handle(keys_.letGo(checked));
          return;
        }
        if (n > 0) handle(keys_.feed({bytes, static_cast<std::size_t>(n)}, checked));
        more = n == static_cast<ssize_t>(sizeof bytes);
      }
      if (!more) handle(keys_.expire(checked));

      auto const now = system_.now();
      if (unsigned const c = Terminal::continuedCount(); c != continued_) {
        // Stopped from outside and continued: the game goes on from where it
        // stood, as after a pause, instead of counting the stop in one frame.
        continued_ = c;
        last_ = now - kTick;
      }
      if (!done() && now >= next) {
        orv_update(core_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
        next += kTick;
        if (next <= now) next = now + kTick;  // late: no burst of ticks to catch up
        views_.refresh();
        afterCoreCall();
        checkSpeech();
      }
      reapChildren(state_);
    }
  }

 private:
  bool done() const { return stop_ || state_.quitRequested; }

  // Keys go out of this terminal's sight (`e` says how): what waits to be
  // told from a repeat comes before `e`, which is handled again after it.
  // False where nothing waited.
  bool letGoKeys(TermEvent const& e) {
    std::vector<TermEvent> events = keys_.letGo(system_.now());
    if (events.empty()) return false;
    batch_.push_front(e);
    batch_.insert(batch_.begin(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    return true;
  }

  void handle(std::vector<TermEvent> const& events) {
    // A line a key opens takes the keys read with it that follow it.
    batch_.assign(events.begin(), events.end());
    while (!batch_.empty()) {
      TermEvent const e = std::move(batch_.front());
      batch_.pop_front();
      if (done()) return;
      switch (e.type) {
        case TermEvent::Type::KeyboardFlags:
          actions_.setKeyboardFlags(e.flags);
          orv_set_key_releases(core_, actions_.releasesReported() ? 1 : 0);
          break;
        case TermEvent::Type::FocusIn:
          orv_set_window_active(core_, 1);
          break;
        case TermEvent::Type::FocusOut:
          // Keys let go in another window never report their release here;
          // a tap still waiting to be told from a repeat is acted on first.
          if (letGoKeys(e)) break;
          send(actions_.releaseHeld());
          orv_set_window_active(core_, 0);
          break;
        case TermEvent::Type::Paste:
          // Pasted text is for a typed line; here its letters and line
          // breaks would be game keys.
          orv_say(core_, orv_phrase(core_, "platform.paste_ignored"));
          afterCoreCall();
          break;
        case TermEvent::Type::Key:
          if (endsProgram(e.key)) {
            stop_ = true;
          } else if (stopsProgram(e.key)) {
            if (e.key.kind == KeyKind::Press && terminal_.isTerminal()) {
              // Keys let go while it stands stopped never report it here.
              if (letGoKeys(e)) break;
              send(actions_.releaseHeld());
              terminal_.stop();
            }
          } else if (inVoiceView_) {
            if (!voiceView_.onKey(e.key)) leaveVoiceView(e.key);
            afterCoreCall();
          } else if (opensSettings(e.key)) {
            // The window's Ctrl+Comma: the settings from anywhere, and so
            // while signed in, when the online privacy is among them.
            if (e.key.kind == KeyKind::Press) {
              send(actions_.releaseHeld());
              settingsMenu();
            }
          } else if (VoiceView::opens(e.key)) {
            // The voice view is shown from the game or from a side view.
            if (views_.view() != 1) views_.select(1);
            openVoiceView();
          } else if (int const view = SideViews::shortcut(e.key); view >= 0) {
            if (e.key.kind == KeyKind::Press) {
              // Keys held in one view are let go when another is shown.
              send(actions_.releaseHeld());
              views_.select(view);
              afterCoreCall();
            }
          } else if (views_.view() != 1) {
            sideViewKey(e.key);
          } else if (!(e.key.kind == KeyKind::Release && e.key.key == leftWith_)) {
            send(actions_.onKey(e.key), e.at);
          }
          if (e.key.kind == KeyKind::Release && e.key.key == leftWith_) leftWith_ = Key::Unknown;
          break;
      }
    }
  }

  static bool opensSettings(KeyEvent const& key) {
    bool const commandKey = key.mods == mod::Alt || key.mods == mod::Ctrl;
    return key.key == Key::Char && commandKey && (key.code == ',' || key.base == ',');
  }

  // Events of a key made at `made` (unset: now), dated back by the time
  // the key input held them.
  void send(std::vector<ActionEvent> const& events, Clock::time_point made = {}) {
    for (ActionEvent const& a : events) {
      if (done()) return;
      double const age = made == Clock::time_point{} ? 0 : std::chrono::duration<double>(system_.now() - made).count();
      orv_input_late(core_, a.action, a.down, a.repeat, std::max(age, 0.0));
      afterCoreCall();
    }
  }

  // The voice view, when the core lets it open (signed in); keys held in
  // the game are let go first.
  void openVoiceView() {
    for (int i = 0, n = orv_view_count(); i < n; ++i) {
      if (orv_view_number(i) != kVoiceView) continue;
      std::string const refusal = orv_view_refusal(core_, i);
      if (!refusal.empty()) {
        orv_say(core_, refusal.c_str());  // printed as it is spoken
        afterCoreCall();
        return;
      }
    }
    send(actions_.releaseHeld());
    orv_view_entered(core_, kVoiceView);
    inVoiceView_ = true;
    voiceView_.show();
    afterCoreCall();
  }

  // Back to the game; the release of the Escape that left is not the
  // game's (Alt+1 means nothing there).
  void leaveVoiceView(KeyEvent const& key) {
    inVoiceView_ = false;
    leftWith_ = key.key == Key::Escape ? Key::Escape : Key::Unknown;
    orv_view_entered(core_, kGameView);
  }

  // In a side view the menu keys move in its list. The keys that work
  // everywhere reach the core as they are: help tells the view's keys, the
  // manual opens at the views, and silence, the mixer, the table and radio
  // keys act as in the game. Those that answer with one of the core's menus
  // or dialogs (the key list, the table key, inviting and joining) show the
  // game first, where that menu is read. Every other key does nothing.
  void sideViewKey(KeyEvent const& key) {
    if (key.kind == KeyKind::Release) return;
    int const action = actionFor(key);
    bool const repeat = key.kind == KeyKind::Repeat;
    // A held key keeps moving, but chooses and goes back once.
    if (repeat && (action == ORV_ACTION_ACTIVATE || action == ORV_ACTION_BACK)) return;
    if ((action >= ORV_ACTION_UP && action <= ORV_ACTION_ACTIVATE) || action == ORV_ACTION_BACK) {
      views_.act(action);
      afterCoreCall();
    } else if (action == ORV_ACTION_NEXT_CHANNEL || action == ORV_ACTION_VOLUME_DOWN || action == ORV_ACTION_VOLUME_UP ||
               action == ORV_ACTION_PREVIOUS_CHANNEL) {
      send({{action, true, repeat}, {action, false, false}});
    } else if (repeat) {
      return;
    } else if (action == ORV_ACTION_HELP || action == ORV_ACTION_SILENCE ||
               (action >= ORV_ACTION_TABLE_PRIVACY && action <= ORV_ACTION_STREAM_TITLE) || action == ORV_ACTION_MANUAL ||
               action == ORV_ACTION_CHANGES) {
      send({{action, true, false}, {action, false, false}});
    } else if (action == ORV_ACTION_SHORTCUTS || action == ORV_ACTION_INVITE || action == ORV_ACTION_JOIN_INVITATION ||
               action == ORV_ACTION_TABLE_KEY) {
      views_.select(1);
      afterCoreCall();
      send({{action, true, false}, {action, false, false}});
    }
  }

  std::optional<std::string> askLine(std::string const& prompt) {
    FormIo const io = lineIo();
    auto line = io.ask(prompt + ": ", false);
    last_ = system_.now();
    return line;
  }

  bool confirm(std::string const& question) {
    FormIo const io = lineIo();
    auto line = io.ask(yesNoPrompt(io, question), false);
    last_ = system_.now();
    return line && yesNo(*line, io).value_or(0) == 1;
  }

  // Speech that could not start or stopped answering is told once; the
  // texts go on being printed.
  void checkSpeech() {
    if (!state_.speech) return;
    switch (state_.speech->check()) {
      case SpeechOut::Trouble::None: return;
      case SpeechOut::Trouble::Unavailable:
        orv_log(core_, "shell: speech-dispatcher is not available, the texts are only printed");
        printLine(orv_phrase(core_, "platform.speech_unavailable"));
        return;
      case SpeechOut::Trouble::NotAnswering:
        orv_log(core_, "shell: speech-dispatcher stopped answering, the texts are only printed");
        printLine(orv_phrase(core_, "platform.speech_stopped"));
        return;
    }
  }

  // What the core's callbacks asked for and the terminal does once the
  // core's call has returned.
  void afterCoreCall() {
    // A note follows what the core is saying (the notice that holds a new
    // recovery key above all): it never cuts it off.
    for (Note const& note : std::exchange(state_.notes, {}))
      orv_say_with(core_, noteText(note, note.phraseKey ? orv_phrase(core_, note.text.c_str()) : "").c_str(),
                   ORV_SAY_QUEUED);
    while (!state_.forms.empty() && !done()) {
      FormRequest form = std::move(state_.forms.front());
      state_.forms.pop_front();
      answer(form);
    }
    if (std::exchange(state_.streamWindow, false) && !done()) chooseStation();
    if (std::exchange(state_.settingsMenu, false) && !done()) settingsMenu();
  }

  void settingsMenu() {
    {
      // Its lines cut what a game beneath was saying: the game keeps that
      // until the menu is gone, and says it then.
      host::HostPrompt const prompt(core_);
      runSettingsMenu(core_, lineIo(), state_.dataDir, state_.systemLanguage);
    }
    last_ = system_.now();
    // The menu that opened it says its line again, in the language now set
    // (a side view's list has the keys: the game's screen stays quiet).
    if (views_.view() == 1) orv_refresh(core_);
    afterCoreCall();
  }

  // Lines typed in the terminal, for a form or the radio window. Keys held
  // when it opens are let go (the key that opened it is still told by its
  // timing, so that its repeats never reach the line), and the core rests
  // while the player types: the time it was open is not made up later (the
  // caller resets `last_`).
  FormIo lineIo() {
    for (ActionEvent const& a : actions_.releaseHeld()) orv_input(core_, a.action, a.down, a.repeat);
    if (state_.speech) state_.speech->stop();
    FormIo io;
    io.tell = [this](std::string const& text) {
      printLine(text);
      host::logHostSpeech(core_, text);
      if (state_.speech) state_.speech->say(text);
    };
    // The character the cursor moves to, said over what was being said.
    terminal_.setLineVoice({[this](std::string const& text) {
                              if (!state_.speech) return;
                              state_.speech->stop();
                              state_.speech->say(text);
                            },
                            orv_phrase(core_, "platform.line_space"), orv_phrase(core_, "platform.line_end")});
    io.ask = [this](std::string const& prompt, bool secret) {
      keys_.unread({std::make_move_iterator(batch_.begin()), std::make_move_iterator(batch_.end())});
      batch_.clear();
      // Said as a sentence, without the colon that ends it on the screen.
      std::string spoken = prompt;
      while (!spoken.empty() && (spoken.back() == ' ' || spoken.back() == ':')) spoken.pop_back();
      host::logHostSpeech(core_, spoken);
      if (state_.speech) state_.speech->say(spoken);
      return terminal_.readLine(printable(prompt), secret, quitSignal_, keys_);
    };
    io.yes = orv_phrase(core_, "platform.yes");
    io.no = orv_phrase(core_, "platform.no");
    io.cancelHint = orv_phrase(core_, "platform.form_cancel_hint");
    io.notYesNo = orv_phrase(core_, "platform.answer_not_yes_no");
    io.notInRange = orv_phrase(core_, "platform.answer_not_in_range");
    io.now = orv_phrase(core_, "platform.form_prompt_now");
    io.yesOrNo = orv_phrase(core_, "platform.form_prompt_yes_no");
    io.range = orv_phrase(core_, "platform.form_prompt_range");
    return io;
  }

  // While a line is typed the game waits, but not its connection: the
  // server never takes a player filling in a form for a silent client.
  void keepConnection() {
    auto const now = system_.now();
    double step = std::chrono::duration<double>(now - last_).count();
    if (unsigned const c = Terminal::continuedCount(); c != continued_) {
      continued_ = c;
      step = 0;  // the time it stood stopped is no time it waited
    }
    // An end found meanwhile is told by the frame after the line.
    (void)orv_update_connection(core_, step);
    last_ = now;
  }

  void chooseStation() {
    // What the prompt says, and what is said of the choice, come before the
    // lines a game queued meanwhile.
    host::HostPrompt const prompt(core_);
    FormIo const io = lineIo();
    std::vector<RememberedStation> const remembered = host::rememberedStations(core_);
    StreamPromptTexts texts;
    texts.title = orv_phrase(core_, "platform.stream_window");
    texts.remembered = orv_phrase(core_, "platform.stream_remembered");
    texts.address = orv_phrase(core_, "platform.stream_address");
    texts.addressOrNumber = orv_phrase(core_, "platform.stream_address_number");

    StreamChoice const choice = chooseStream(remembered, texts, io);
    switch (choice.kind) {
      case StreamChoice::Kind::Cancelled:
        orv_say(core_, orv_phrase(core_, "platform.stream_cancelled"));
        break;
      case StreamChoice::Kind::NoSuchNumber:
        orv_say(core_, orv_phrase_n(core_, "platform.stream_number_unknown", static_cast<int64_t>(choice.number), 0));
        break;
      case StreamChoice::Kind::Address: {
        // The host of an online table may play the station for everyone there.
        int forWhom = 0;
        if (orv_stream_can_share(core_) != 0) {
          FormRequest listener;
          listener.title = orv_phrase(core_, "platform.stream_window");
          listener.fields.push_back({orv_phrase(core_, "platform.stream_for"), 3, "",
                                     {orv_phrase(core_, "platform.stream_for_me"),
                                      orv_phrase(core_, "platform.stream_for_table")},
                                     0});
          FormAnswer const answer = runForm(listener, io);
          if (!answer.ok) {
            orv_say(core_, orv_phrase(core_, "platform.stream_cancelled"));
            break;
          }
          forWhom = answer.numbers.empty() ? 0 : answer.numbers[0];
        }
        // Playing says itself that it is connecting.
        host::playStream(core_, choice.url, forWhom);
        break;
      }
    }
    last_ = system_.now();
  }

  void answer(FormRequest const& form) {
    FormIo io = lineIo();
    // Each answer checked by the core as it is given, not after the last.
    io.check = [this, token = form.token](std::size_t field,
                                          std::vector<std::string> const& sofar) -> std::optional<FormIo::Refusal> {
      std::vector<char const*> texts;
      for (std::string const& t : sofar) texts.push_back(t.c_str());
      int again = static_cast<int>(field);
      char const* const reason = orv_form_check(core_, token, static_cast<int>(field), texts.data(), &again);
      if (!reason) return std::nullopt;
      return FormIo::Refusal{reason, static_cast<std::size_t>(std::max(again, 0))};
    };
    // What the core said just before asking (why the last form was refused)
    // is said and printed ahead of the form's first line.
    orv_update_speech(core_, 0);
    FormAnswer result = runForm(form, io);
    std::vector<char const*> texts;
    for (std::string const& t : result.texts) texts.push_back(t.c_str());
    // One spare entry each: a form without fields still needs two arrays,
    // or its OK would read as a cancel.
    texts.push_back(nullptr);
    result.numbers.push_back(0);
    orv_form_done(core_, form.token, result.ok ? 1 : 0, texts.data(), result.numbers.data());
    last_ = system_.now();
  }

  LoopSystem& system_;
  orv_handle* core_;
  HostState& state_;
  Terminal& terminal_;
  unsigned continued_ = Terminal::continuedCount();
  int input_;
  int quitSignal_;
  static constexpr int kGameView = 1;
  static constexpr int kVoiceView = 3;

  KeyInput keys_;
  std::deque<TermEvent> batch_;  // the keys of the latest read not yet handled
  KeyActions actions_;
  std::unique_ptr<VoicePanel> voicePanel_ = corePanel(core_);
  VoiceView voiceView_{*voicePanel_};
  bool inVoiceView_ = false;
  Key leftWith_ = Key::Unknown;
  SideViews views_;
  Clock::time_point last_;
  bool stop_ = false;
};

}  // namespace

LoopSystem::Clock::time_point LoopSystem::now() { return Clock::now(); }

int LoopSystem::wait(pollfd* fds, int count, Clock::time_point until) {
  auto const wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  return ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::max<long long>(wait.count(), 0)));
}

std::unique_ptr<RepeatSource> LoopSystem::repeatSource(int fd) { return systemRepeat(fd); }

void runGameLoop(orv_handle* core, HostState& state, Terminal& terminal, int input, int quitSignal) {
  LoopSystem system;
  runGameLoop(core, state, terminal, input, quitSignal, system);
}

void runGameLoop(orv_handle* core, HostState& state, Terminal& terminal, int input, int quitSignal,
                 LoopSystem& system) {
  GameLoop(core, state, terminal, input, quitSignal, system).run();
}

}  // namespace orv::shell
