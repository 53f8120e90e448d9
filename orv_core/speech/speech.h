#pragma once
// The one queue through which the core talks to the player: texts for the
// screen reader, pauses, sounds and callbacks, each begun when the one before
// it is over. A text is over when the output reports it spoken or, for an
// output that cannot report, after an estimate of its speaking time; a
// callback runs exactly when everything queued before it is over. Main
// thread only, apart from the completion flags that outputs set.

#include <atomic>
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
  // Who queued an item: a screen (by address), or the host (null). A covered
  // screen's items are held for it and given back when it is uncovered.
  using Owner = void const*;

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
    Owner owner = nullptr;                    // the speaker when it was queued
  };

  Speech(AudioEngine& engine, SpeechOutput& output);
  ~Speech();
  Speech(Speech const&) = delete;
  Speech& operator=(Speech const&) = delete;

  // Queues a text and records it in the history.
  void say(std::string const& text);
  // Queues a text that must never reach the debug log (a recovery key); the
  // history records `recorded` in its place (nothing when it is empty).
  void sayPrivate(std::string const& text, std::string const& recorded);
  // As sayNow, for such a text: interrupts, never logged, not recorded.
  void sayNowPrivate(std::string const& text);
  // Queues a text without recording it (menu titles).
  void sayTitle(std::string const& text);
  // Queues a menu line: offered to the output's line display, not recorded,
  // not a subtitle.
  void line(std::string const& text);
  // Shows a line at once without speaking it.
  void lineQuietly(std::string const& text);
  void pause(double seconds);
  // Queues a sound file (already resolved to a path); with a pan it is placed.
  void sound(std::filesystem::path const& path, std::optional<float> pan, float volume, float distance,
             Bus bus);
  // Queues code to run once everything queued before it is over.
  void then(std::function<void()> fn);

  // Whether the last item that is not a callback (queued, else current) is a
  // sound on bus.
  bool endsWithSound(Bus bus) const;
  // Nothing is being said or waits to be: the queue is empty.
  bool idle() const;
  // The items waiting behind the current one, oldest first.
  std::deque<Item> const& queued() const { return queue; }
  // This text is the one being said now.
  bool saying(std::string const& text) const { return current.kind == Item::Kind::Text && current.text == text; }

  // Drops everything; queued callbacks never run.
  void stop();
  // Drops everything but the queued callbacks.
  void silence();
  // Stops the current item and drops queued texts and sounds other than
  // Effects; pauses (but trailing ones), callbacks and Effects sounds stay.
  void interrupt();
  // Interrupts, then speaks text before whatever was kept. Not recorded.
  void sayNow(std::string const& text);

  // Drops everything the screens queued (a screen's entry); what the host
  // queued stays, the text being said included.
  void stopScreens();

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
  bool holding(Owner owner) const { return held.contains(owner); }

  // Once per frame with the frame's elapsed seconds.
  void update(double dt);

  // Texts queued so far: a caller tells from it whether a call spoke.
  std::uint64_t textsQueued = 0;
  std::deque<std::string> recent;  // last three texts begun that were not lines, oldest first
  bool allAsLines = false;         // offer every text to the line display first
  History history;
  // Whose items are queued now; a callback runs as the one that queued it.
  Owner speaker = nullptr;

 private:
  void queueText(std::string const& text, bool line, bool secret);
  void begin(Item& item);
  void beginText(Item& item);
  void step(double dt);
  void stopCurrent();

  AudioEngine& engine;
  SpeechOutput& output;
  void push(Item item);

  std::deque<Item> queue;
  Item current;
  std::map<Owner, std::deque<Item>> held;
  std::vector<std::unique_ptr<orv::Sound>> fading;  // stopped Effects sounds playing out
};

}  // namespace orv
