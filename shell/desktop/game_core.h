#pragma once
// GameCore: the one owner of the core handle in the desktop shell. It
// creates and starts the core, answers the callbacks that reach the window
// (speech, lines, forms, files, the clipboard, quitting), ticks the core
// every 10 ms, keeps a copy of the display model for the views, and carries
// the keyboard's actions, the view choice and the list movements to the
// core. Main thread only.
//
// Every orv_ call goes through CoreCalls, which counts it: while one is in
// progress (a callback may run a loop of its own, which goes on ticking)
// a tick is dropped and whatever else wants the core waits for the next
// turn of the event loop. The callbacks that open something (a form, a
// save dialog) only set their state: their orv_ calls and the views'
// reactions come a turn later.
//
// Three objects hold a rule each, and every path goes through them: the
// forms (FormQueue), the window's own sheets (Sheets) and the page's name
// (PageTitle). At most one sheet is open at a time (a form, the settings,
// the radio stations); while one is, the core is not updated and the time
// is dropped: only its speech moves on, so that what the sheet does is said
// at once, and its connection, so that the server never drops a player who
// takes their time. A file the core hands over to be saved is answered
// later in the same way: its dialog opens after the core's call. The side
// views read their lists here, each in one go, and act through here, so
// that every orv_ call is counted.
//
// Each section below names the file that holds its part.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/orv.h"
#include "core_calls.h"
#include "form_queue.h"
#include "list_edge.h"
#include "page_title.h"
#include "picture.h"
#include "platform_view.h"
#include "side_lists.h"
#include "sheets.h"
#include "window_services.h"

namespace orv::desktop {

class GameCore : public QObject {
  Q_OBJECT

 public:
  // What the callbacks reach outside the core.
  using Services = WindowServices;

  struct StartOptions {
    std::string resources;
    std::string data;
    // The system's language, which the core starts in unless the player
    // chose another.
    std::string language = "en";
    // A screen reader runs: menus are shown as lists it reads, unspoken.
    bool nativeMenus = false;
    // Slots that do not reach the window (sockets, radio, secure store),
    // filled by the caller; GameCore fills in its own.
    orv_host table{};
  };

  // Seconds of a monotonic clock; the steady clock when empty.
  using Clock = std::function<double()>;

  explicit GameCore(Services services, Clock clock = {}, QObject* parent = nullptr);
  ~GameCore() override;

  // Creates and starts the core once; false when it gave no handle or was
  // already started.
  bool start(StartOptions options);
  orv_handle* handle() const { return calls_.handle(); }
  // True while an orv_ call is in progress (for the tests).
  bool inCore() const { return calls_.busy(); }

  // The rules' objects.
  FormQueue& forms() { return forms_; }
  Sheets& sheets() { return sheets_; }
  PageTitle const& pageTitle() const { return title_; }

  // ---- Tick and display (game_core.cpp) -------------------------------------
  void tick();
  void refreshPicture();
  void updateWindowTitle();
  Picture const& picture() const { return picture_; }
  std::string const& currentLine() const { return currentLine_; }
  std::string const& windowTitle() const { return title_.title(); }
  // Whether the page's name (its title) may still be to be said: the page
  // came without it, and other words of the program's came with it or
  // follow within a few frames (a session's end before the account's
  // menu), which the core says before the name.
  bool pageNameAwaited() const { return nameAwaited_ != NameAwaited::No; }
  bool nativeMenus() const { return nativeMenus_; }
  // A screen reader started or stopped.
  void setNativeMenus(bool on);
  // The main window took or lost the keyboard focus (to a sheet or a dialog
  // over it, or to another application).
  void setMainWindowActive(bool active);

  // ---- Actions (game_core_input.cpp) ---------------------------------------
  void sendAction(int action, bool down, bool repeat);
  // A key of the player's in the window, whatever takes it (the core, a
  // side view's own text or list): the title follows the page again.
  void playerActed();
  // A command the player gave the screen reader itself, which the window
  // may never see: the title names the page for the reader's reading.
  void readerAsked();
  void pressAction(int action);
  void silenceSpeech();
  void releaseHeldKeys();
  bool isHeld(int action) const { return held_.count(action) != 0; }

  // ---- Views ----------------------------------------------------------------
  PlatformView view() const { return view_; }
  void selectView(PlatformView view);
  std::optional<std::string> viewName(PlatformView view);
  int focusRequest() const { return focusRequest_; }

  // ---- Lists ----------------------------------------------------------------
  bool moveInList(bool backward, bool toEdge, bool stepping, ListEdge const* list = nullptr);
  // A key that would move past an end of a list, a choice or a slider: the
  // edge sound, and "Top" or "Bottom" said with the line or value there
  // (`named`), or the value alone (a slider's end).
  void sayAtEdge(bool last, std::string const& line, bool named = true);
  // Chooses / focuses a line of the game view's menu.
  void choose(int index);
  void focusLine(int index);
  std::optional<ListEdge> const& activeList() const { return activeList_; }
  void publishList(ListEdge list);
  // Clears the active list when it still holds these labels.
  void withdrawList(std::vector<std::string> const& labels);

  // The accessible choices on screen, by label, and the one with the focus.
  void setChoice(std::string const& label, ListEdge edge);
  void removeChoice(std::string const& label);
  ListEdge const* choice(std::string const& label) const;
  std::optional<std::string> const& focusedChoice() const { return focusedChoice_; }
  // Focus came to (true) or left (false) the choice with this label.
  void choiceFocus(std::string const& label, bool focused);

  // What the socket's thread calls when the server ends a connection: a
  // form open then is answered as cancelled at the next tick, and the core
  // runs in that tick whatever sheet stays open, so that it tells the loss
  // at once and the player is left on the page it falls back to.
  std::function<void()> connectionEndedNotice() const {
    return [ended = connectionEnded_] { ended->store(true); };
  }

  // True while a sheet is open (a form, the settings, the radio stations),
  // or the save dialog of a file the core handed over, from its asking
  // until its answer: the core waits for them alike.
  bool sheetOpen() const { return forms_.open() || sheets_.open() || saveDialog_; }

  // ---- Side views (game_core_side_views.cpp) --------------------------------
  std::uint64_t messagesRevision() const { return messagesRevision_; }
  std::uint64_t historyCount() const { return historyCount_; }
  int voiceRevision() const { return voiceRevision_; }
  int friendsEnterRequest() const { return friendsEnterRequest_; }
  void raiseFriendsEnter();

  std::vector<std::string> friendSections();
  std::vector<host::FriendLine> friendLines(int section);
  std::vector<host::FriendAction> friendActions(std::string const& name);
  std::vector<host::MessageContact> contacts();
  std::vector<host::MessageLine> messages(std::string const& name);
  std::vector<host::LeaderboardGame> leaderboardGames();
  std::vector<std::string> leaderboardLines();
  std::vector<std::string> voiceLines();
  // The spoken history as a page, and its count.
  std::string historyHtml();
  std::uint64_t historyCountNow();

  void friendsOpen();
  std::string friendRemoveQuestion(std::string const& name);
  // Action `index` of the player's actions now; a join shows the game view.
  void friendAct(int index, std::string const& name);
  std::optional<std::string> const& messagesContact() const { return messagesContact_; }
  void openConversation(std::string const& name);
  void sendMessage(std::string const& to, std::string const& text);
  bool online();

  // The leaderboard's choices, kept for the whole run.
  std::string const& leaderboardMode() const { return leaderboardMode_; }
  std::string const& leaderboardGame() const { return leaderboardGame_; }
  std::string const& leaderboardPeriod() const { return leaderboardPeriod_; }
  void setLeaderboardMode(std::string mode);
  void setLeaderboardGame(std::string game);
  void setLeaderboardPeriod(std::string period);
  void requestLeaderboard();
  std::string leaderboardModeName(std::string const& mode);
  std::string leaderboardPeriodName(std::string const& period);

  // A voice-panel action on a line: kind 0 the previous or next parameter
  // (value -1 or 1), 1 the parameter up or down by value percent, 2 mute
  // (value 0), unmute everyone (1) or act on the line (2).
  void voiceAct(int value, int kind, int index);
  void toggleMicrophone();

  // ---- Window (game_core.cpp) -----------------------------------------------
  void setWindowActive(bool active);
  bool wantsMaximized();
  bool wantsQuitConfirmed();
  bool quitRequested() const { return quitRequested_; }
  // The core's phrase; empty without a handle.
  std::string phrase(char const* key) { return calls_.phrase(key); }
  std::string phraseN(char const* key, long long n, long long max) { return calls_.phraseN(key, n, max); }
  // The secure store's late answer to one of the core's calls, handed on
  // once the core is free.
  void storeAnswered(std::string const& name, bool kept, std::string const& value);
  // flags as orv_say_with's (0: at once, interrupting).
  void say(std::string const& text, int flags = 0) { calls_.say(text, flags); }
  void log(std::string const& line);
  // Answers every form still open as cancelled; the application ends.
  void shutdown();
  // Closes the window on the next turn, without a word (a quit signal).
  void quitAtOnce();

  // ---- Callbacks (game_core_callbacks.cpp; the orv_host slots lead here) ---
  int hostSpeak(char const* text, void* token);
  void hostStopSpeech();
  void hostQuit();
  void hostShowForm(FormRequest form);
  void hostOpenSettings();
  void hostOpenStreamWindow();
  void hostCopyText(char const* text);
  int hostSaveTextFile(char const* name, char const* text, char* savedName, int capacity);
  int hostSaveHistory(char const* name, char const* html);
  void hostShowLine(char const* text);
  int hostOpenFile(char const* path);

 signals:
  void pictureChanged();
  // The name awaited has been said (or left to the reader), or the player
  // acted meanwhile.
  void pageNamedLater();
  // Whether the window's title names the page for the reader changed.
  void titleNamesPageChanged();
  // The last sheet closed onto a game's page without a menu.
  void sheetClosedOntoPage();
  void currentLineChanged();
  void viewChanged();
  void windowTitleChanged();
  void focusRequested();
  void nativeMenusChanged();
  void messagesRevisionChanged();
  void historyCountChanged();
  void voiceRevisionChanged();
  void friendsEnterRequested();
  void leaderboardChoiceChanged();
  void messagesContactChanged();

 private:
  using InCore = CoreCalls::In;
  // The handle, when no orv_ call is in progress; else null.
  orv_handle* free() const { return calls_.free(); }
  template <class T, class Read>
  T readCore(Read read, T fallback = T{}) {
    return calls_.read<T>(std::move(read), std::move(fallback));
  }
  template <class Act>
  void useCore(Act act) {
    calls_.use(std::move(act));
  }
  template <class Again>
  bool deferIfBusy(Again again) {
    return calls_.deferIfBusy(std::move(again));
  }
  void whenFree(std::function<void()> work) { calls_.whenFree(std::move(work)); }
  // A file the core hands over (a recovery key, the history page): the
  // core's call returns at once, and the dialog opens once it is over, its
  // loop keeping the connection as a sheet does; the answer goes to the
  // core in a call of its own, then what the window says of the file.
  void askSave(bool history, std::string name, std::string content);
  void answerSave(SaveOutcome const& outcome, bool history);
  void afterSave(SaveOutcome const& outcome);
  // A line of the core's on its way to the speech, unless left to the reader.
  int speakLine(std::string const& line, void* token);
  // A line said (or left to the reader): whether it names the page.
  void noteSaid(std::string const& line);
  static constexpr std::size_t kSaidKept = 32;
  // Tells of a change of the title's naming the page for the reader.
  void followTitleNaming();

  Services services_;
  Clock clock_;
  CoreCalls calls_{this};
  PageTitle title_;
  FormQueue forms_{calls_, title_};
  Sheets sheets_;

  double lastTick_ = 0;
  int titleTicks_ = 0;
  std::uint64_t pictureRevision_ = ~std::uint64_t{0};
  Picture picture_;
  std::string currentLine_;
  // The lines said in this frame (and by the keys since the last): a
  // page's name is often said in the frame that shows the page, before the
  // picture is read.
  std::vector<std::string> saidThisFrame_;
  std::vector<std::string> spokenThisFrame_;  // those of them spoken, not left to the reader
  enum class NameAwaited { No, WordsMayCome, AfterWords };
  NameAwaited nameAwaited_ = NameAwaited::No;
  int nameGrace_ = 0;  // frames left for the first words of a page come in silence
  static constexpr int kNameGraceFrames = 5;
  // No name is awaited any more: the page's name said, or none to come.
  void nameNoLongerAwaited();
  // A menu gone back to (Escape, a table left, No to a question) is read by
  // the reader from its row alone: unless its name is said within these
  // frames, the program says it.
  int backUnnamed_ = 0;
  bool onStop() const;  // a game's page, no menu, the player on it
  bool titleNamesPage_ = false;
  bool nativeMenus_ = false;

  std::set<int> held_;
  PlatformView view_ = PlatformView::Game;
  int focusRequest_ = 0;
  std::optional<ListEdge> activeList_;

  std::shared_ptr<std::atomic<bool>> const connectionEnded_ = std::make_shared<std::atomic<bool>>(false);

  std::uint64_t messagesRevision_ = 0;
  std::uint64_t historyCount_ = 0;
  int voiceRevision_ = 0;
  int friendsEnterRequest_ = 0;
  std::optional<std::string> messagesContact_;
  std::string leaderboardMode_;
  std::string leaderboardGame_ = "archery";
  std::string leaderboardPeriod_ = "week";
  std::map<std::string, ListEdge> choices_;
  std::optional<std::string> focusedChoice_;

  bool quitRequested_ = false;
  // The player quit: the window closes once the goodbye had this long (on
  // the core's clock) to be heard, ticking on meanwhile so it is spoken.
  static constexpr double kGoodbyeHold = 1.5;
  std::optional<double> closeAt_;
  bool saveDialog_ = false;  // a save asked by the core and not yet answered
  bool ending_ = false;      // shutdown: no dialog opens any more
};

}  // namespace orv::desktop
