#pragma once
// The one queue through which the core talks to the player: texts for the
// screen reader, pauses, sounds and callbacks, each begun when the one before
// it is over. A text is over when the output reports it spoken or, for an
// output that cannot report, after an estimate of its speaking time; a
// callback runs exactly when everything queued before it is over. Main
// thread only, apart from the completion flags that outputs set.
//
// Every item is queued on someone's account, named when it is queued: a
// screen or game, the host, or the program itself. Callers speak through a
// Voice, a small handle that carries its owner (`speech.as(owner)`, or a
// screen's `voice(ctx)`), so no call site passes the owner by hand and no
// state decides it behind the caller's back. A callback queued through a
// voice runs as that voice's owner simply because it captured it.

#include <atomic>
#include <compare>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "speech/history.h"
#include "speech/speech_output.h"

namespace orv {

class Speech {
 public:
  // Who queued an item: the host, the program (notices that belong to no
  // screen, such as a failed save, and that no screen's entry, exit or
  // interruption drops), or one screen or game. A screen's owner is made for
  // it and never given to another, so what it left behind can never be
  // taken for a later screen's.
  class Owner {
   public:
    static Owner host() { return Owner(0); }
    static Owner program() { return Owner(1); }
    // A new owner, never handed out before.
    static Owner make();
    // Made for one speaker (a screen, a game, a help), not the host or the
    // program.
    bool made() const { return id > 1; }
    auto operator<=>(Owner const&) const = default;

   private:
    explicit Owner(std::uint64_t id) : id(id) {}
    std::uint64_t id;
  };

  // Queues items on its owner's account.
  class Voice {
   public:
    Voice(Speech& speech, Owner owner) : speech(&speech), who(owner) {}
    Owner owner() const { return who; }

    // Queues a text and records it in the history.
    void say(std::string const& text) const;
    // Queues a text that must never reach the debug log (a recovery key); the
    // history records `recorded` in its place (nothing when it is empty).
    void sayPrivate(std::string const& text, std::string const& recorded) const;
    // Queues a text without recording it (menu titles).
    void sayTitle(std::string const& text) const;
    // Queues a menu line: offered to the output's line display, not recorded,
    // not a subtitle.
    void line(std::string const& text) const;
    void pause(double seconds) const;
    // Queues a sound file (already resolved to a path); with a pan it is placed.
    void sound(std::filesystem::path const& path, std::optional<float> pan, float volume, float distance,
               Bus bus) const;
    // Queues code to run once everything queued before it is over.
    void then(std::function<void()> fn) const;
    // Interrupts, then speaks text before whatever was kept. Not recorded.
    void sayNow(std::string const& text) const;
    // As sayNow, for a private text: interrupts, never logged, not recorded.
    void sayNowPrivate(std::string const& text) const;

    // The queue's own state and controls, for code that holds only a voice.
    Speech& queue() const { return *speech; }
    bool idle() const { return speech->idle(); }
    void interrupt() const { speech->interrupt(); }
    void stop() const { speech->stop(); }
    History& history() const { return speech->history; }

   private:
    Speech* speech;
    Owner who;
  };

  struct Item {
    enum class Kind : std::int32_t { None = 0, Text = 1, Pause = 2, Sound = 3, Callback = 4 };

    Kind kind = Kind::None;
    std::string text;
    std::filesystem::path path;
    std::optional<float> pan;  // present: the sound is placed through a panner
    float volume = 1.0f;
    float distance = 1.0f;
    Bus bus = Bus::Effects;
    double duration = 0;  // a pause's length; a text's estimated speaking time
    std::function<void()> callback;
    std::unique_ptr<orv::Sound> sound;  // made when the item begins
    double elapsed = 0;                 // time the item has been current
    std::shared_ptr<std::atomic<bool>> done;  // set when the output promised a completion
    bool line = false;                        // queued as a menu line
    bool secret = false;                      // its text never goes to the debug log
    Owner owner = Owner::host();
  };

  Speech(AudioEngine& engine, SpeechOutput& output);
  ~Speech();
  Speech(Speech const&) = delete;
  Speech& operator=(Speech const&) = delete;

  Voice as(Owner owner) { return Voice(*this, owner); }
  // Shows a line at once without speaking it.
  void lineQuietly(std::string const& text);

  // Whether the last item that is not a callback (queued, else current) is a
  // sound on bus.
  bool endsWithSound(Bus bus) const;
  // Nothing is being said or waits to be: the queue is empty.
  bool idle() const;
  // The items waiting behind the current one, oldest first.
  std::deque<Item> const& queued() const { return queue; }
  // This text is the one being said now.
  bool saying(std::string const& text) const { return current.kind == Item::Kind::Text && current.text == text; }

  // Drops everything but the program's notices; queued callbacks never run.
  void stop();
  // Drops everything but the queued callbacks (the player's own key).
  void silence();
  // Stops the current item and drops queued texts and sounds other than
  // Effects; pauses (but trailing ones), callbacks, Effects sounds and the
  // program's notices stay.
  void interrupt();

  // Drops everything the screens queued (a screen's entry); what the host
  // and the program queued stays, the text being said included.
  void stopScreens();
  // Hands `from`'s queued items to `to` (help said over a game is not what
  // the game was saying).
  void handOver(Owner from, Owner to);

  // Takes `owner`'s items out of the queue and keeps them, callbacks
  // included, in their order: an item cut while current (a text, a sound,
  // a pause) is kept to begin again from its start. Held items wait until
  // release; a second hold adds to the first.
  void hold(Owner owner);
  // Queues what is held for `owner` after whatever is queued now.
  void release(Owner owner);
  // Forgets what is held for `owner` (its screen is gone): held callbacks
  // never run.
  void forget(Owner owner);
  // Something is held for `owner`.
  bool holding(Owner owner) const { return kept.contains(owner); }

  // Once per frame with the frame's elapsed seconds.
  void update(double dt);
  // Between frames (the host holds them back): texts, pauses and sounds move
  // on, but no callback runs, since no screen may run until the next frame.
  void updateBetweenFrames(double dt);

  // Texts queued so far: a caller tells from it whether a call spoke.
  std::uint64_t textsQueued = 0;
  std::deque<std::string> recent;  // last three texts begun that were not lines, oldest first
  bool allAsLines = false;         // offer every text to the line display first
  History history;

 private:
  void queueText(Owner owner, std::string const& text, bool line, bool secret);
  void sayNow(Owner owner, std::string const& text, bool secret);
  void begin(Item& item);
  void beginText(Item& item);
  void step(double dt, bool callbacks);
  void stopCurrent();

  AudioEngine& engine;
  SpeechOutput& output;
  void push(Owner owner, Item item);

  std::deque<Item> queue;
  Item current;
  std::map<Owner, std::deque<Item>> kept;  // lines kept under a cover, per owner
  std::vector<std::unique_ptr<orv::Sound>> fading;  // stopped Effects sounds playing out
};

}  // namespace orv
