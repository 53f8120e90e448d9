#pragma once
// The one object that every screen, menu and game receives. It reaches the
// core's services and the host's functions, owns the screen stack with its
// retired screens and the music, and runs the frame. Main thread only.
//
// The host interface builds it and sets every field; the pointers refer to
// objects the core handle owns. A host function member is empty when the
// host lacks the feature.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "frame/deadline.h"
#include "frame/haptic.h"
#include "frame/input.h"
#include "frame/screen.h"
#include "speech/speech.h"

namespace orv {

class AudioEngine;
struct Lang;
struct Settings;
struct Storage;
struct FormField;
class StreamPlayer;
class StreamHistory;
namespace net {
class OnlineClient;
}

struct Context {
  // Deletes the music, then the retired screens and the stack, newest first.
  ~Context();

  AudioEngine* audio = nullptr;
  Speech* speech = nullptr;
  Lang* lang = nullptr;
  Settings* settings = nullptr;
  Storage* storage = nullptr;

  std::function<void()> openSettings;
  std::function<void()> openStreamDialog;
  std::function<void()> quit;
  std::function<void()> settingsChanged;
  std::function<void(std::string const& title, std::vector<FormField>,
                     std::function<void(bool, std::vector<FormField>)>)>
      showForm;
  std::function<void(std::string const&)> copyText;
  std::function<bool(std::filesystem::path const&)> openFile;
  // Saves a text file under a suggested name. `done` gets the name the file
  // really got (the host may number it, or the player choose another), or
  // nothing when it was not saved; it runs once, inside the call or later,
  // when the host lets the player choose after the frame: whoever asks
  // checks that it is still there.
  using SavedAs = std::function<void(std::optional<std::string> const& savedName)>;
  std::function<void(std::string const& name, std::string const& text, SavedAs done)> saveTextFile;
  // Saves the spoken-history page; that it was saved is said once the host
  // answers so.
  std::function<void(std::string const& name, std::string const& html)> saveHistory;
  std::function<void(Haptic)> vibrateHost;

  // Null when the host gave no socket callbacks.
  net::OnlineClient* online = nullptr;
  // The radio player and its remembered stations; null when the host gave
  // no download callbacks.
  StreamPlayer* streams = nullptr;
  StreamHistory* streamHistory = nullptr;
  // The playing stream was started for the table (shared by its host).
  bool tableStreamPlaying = false;
  // Shares of the table's station close together are one burst, announced
  // once: seconds left until a share is announced again, and the address
  // to play when the burst is over.
  double shareBurstLeft = 0;
  std::string heldShare;
  bool windowActive = true;
  // One of the host's side views (not the game view) has the keys.
  bool sideView = false;
  // The side view's help phrase: a page that is only read has no line to act on.
  std::string sideViewHelp = "platform.side_view_help";
  // The host reports key releases as they happen; without them a held key
  // cannot be told from a press.
  bool keyReleases = true;
  // The host presents menu lines itself.
  bool nativeMenus = false;
  // The cover of the side view over the game, while one has the keys.
  Speech::Cover viewCover;
  // The one turn timer all games share; stepped right after speech.
  Deadline deadline;

  std::chrono::steady_clock::time_point lastUpdate = std::chrono::steady_clock::now();
  // The online session was up at the last frame: others' news ends with it.
  bool sessionUp = false;
  // A request of the player's in the casino awaited its reply at the last
  // frame: nothing of others begins meanwhile (a second at most).
  bool requestOwed = false;
  // Bottom first; the last element is the top screen.
  std::vector<std::unique_ptr<Screen>> screens;
  // Taken off the stack, deleted at the next deletion point.
  std::vector<std::unique_ptr<Screen>> retired;
  std::unique_ptr<Sound> music;
  std::string musicName;
  // Chosen with the mixer's channel keys; used modulo 8.
  std::int32_t mixerChannel = 0;

  // Stack operations. Screens call them freely from their own calls; a
  // removed screen lives on until the next deletion point (the end of the
  // input event or of the frame).
  void push(std::unique_ptr<Screen> s);
  void pop();
  void replace(std::unique_ptr<Screen> s);
  // Removes screens until target is on top; a target not on the stack
  // empties it.
  void popTo(Screen const* target);
  // Takes `screen` off the stack: on top like pop(); beneath another screen
  // it is retired without disturbing the one on top. Nothing when it is
  // null or not on the stack.
  void remove(Screen const* screen);

  // The host switched to a view: the game view (side false) or one of its
  // side views, named `name`. A side view covers the game on top (see
  // Speech::Cover) until the game view is back, where what the game said
  // meanwhile is said after the name (or, when it said nothing, where the
  // player is).
  void viewEntered(bool side, std::string const& name);
  // Back at the game from something of the host's that covered it (a sheet,
  // a typed line): a game on top in the game view with nothing left to say
  // says where the player stands, as back from a side view.
  void backAtTheGame();
  // Help over a screen with a voice of its own covers it until the help has
  // been said or cut: what the game was saying is said after the help. A key
  // the game takes meanwhile ends the help first, so that its answer comes
  // at once.
  void helpOver(Screen& top);
  // The help over the game is being said.
  bool helpUp() const;
  // For the answers of global keys and menu choices: the voice of the screen
  // on top; the host's over a game and when nothing is on the stack, the
  // side view's while one has the keys, never the game's.
  Speech::Voice topVoice();
  // The topmost screen with a voice of its own (a game), or null.
  Screen* game() const;
  // What is still true of the game that speaks as `owner` (see
  // Screen::stillTrue); none when no screen on the stack does.
  std::vector<std::string> stillTrue(Speech::Owner owner);
  // The owner of help said over a game.
  Speech::Owner const helpOwner = Speech::Owner::make();
  // The cover of the help over the game, held by the help's last item.
  std::weak_ptr<Speech::Cover> helpCover;
  // The owner of what is said in a side view; dropped when the view changes.
  Speech::Owner const viewOwner = Speech::Owner::make();

  // The music of the topmost screen that is not a dialog; the same name
  // keeps the loop playing without a restart.
  void refreshMusic();
  // A screen that is not a menu has every spoken text shown as the host's
  // current line, and its title shown at once.
  void titleAsLine();
  // Haptic feedback, when the player allows it and the host has it.
  void vibrate(Haptic kind);
  // When the key event being handled was made, in seconds since the start
  // of the last frame (a second at most): its age before now, however long
  // the frame took; below 0 for one older than the frame.
  double sinceUpdate() const;
  // How long before its input() call the key event being handled was made.
  double inputAge = 0;

  // One frame of the core.
  void update(double seconds);
  // One key event: the global actions take their keys, every other event
  // goes to the top screen.
  void input(Input const& in);
  // The spoken mixer: next and previous channel, the channel's volume down
  // and up (saved and applied at once).
  void mixer(Action action);
  // Opens the manual at the page of the nearest screen that names one, or at
  // the page of changes.
  void openManual(bool changes);

 private:
  // Takes the top screen off; the cover it opened closes when the caller
  // lets the result go.
  Speech::Cover retireTop();
  void deleteRetired();
  // `top` is on top again after the screen above it went.
  void uncover(Screen& top, bool afterDialog);
};

}  // namespace orv
