#pragma once
// The one client of the game server. It runs on the core thread only: the
// frame calls update() once per frame before any screen, which takes the
// transport's queued events within the frame's budget, handles the server's messages into the casino
// state and the three queues, and runs the timers (15 s for "welcome", 60 s
// of silence, a ping every 20 s, friends asked again at most every 2 s), all
// on the client's own clock of summed frame steps. Screens read the public
// state directly and call the request methods; nothing here takes a lock
// except the transport's own queue.

#include <any>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/player_list.h"
#include "net/records.h"
#include "net/seat_placement.h"
#include "net/status.h"
#include "net/transport.h"

namespace orv::net {

// What the transport's reading thread makes of a message ahead of its
// handler: a table list's records, read up to the list's bound, the table
// the player sits at, the friends lists, the list of all accounts and the
// casino's snapshot.
Transport::Prepared prepareMessage(nlohmann::json const& message);
// The friends lists' and all accounts' part of it (friends_messages.cpp).
Transport::Prepared prepareFriends(nlohmann::json const& message);

class OnlineClient {
 public:
  // Caps of the queues: past them the oldest item is dropped (logged once
  // each time a cap is reached).
  static constexpr std::size_t kMaxEvents = 1000;
  static constexpr std::size_t kMaxReplies = 1000;
  static constexpr std::size_t kMaxGameEvents = 5000;
  static constexpr std::size_t kMaxCasinoChat = 50;
  static constexpr std::size_t kMaxTableChat = 50;
  static constexpr std::size_t kMaxConversation = 200;
  // Partners in the list of conversations, and partners whose lines are kept.
  static constexpr std::size_t kMaxConversations = 500;
  // The bytes the kept lines of all partners, and the game messages waiting,
  // may hold (see kept_bytes.h).
  static constexpr std::size_t kMaxConversationBytes = 4 * 1024 * 1024;
  static constexpr std::size_t kMaxGameEventBytes = 4 * 1024 * 1024;
  // What one frame takes of the server's messages: at least one, then until
  // frameBytes of text have been handled or kFrameSeconds have gone by
  // frameClock. The rest waits in the transport for the next frame, so the
  // player's keys never wait behind a flood.
  static constexpr std::size_t kFrameBytes = 256 * 1024;
  static constexpr double kFrameSeconds = 0.004;

  // Builds the client offline; reads and sends nothing.
  explicit OnlineClient(Transport& transport);
  // Disconnects first.
  ~OnlineClient();
  OnlineClient(OnlineClient const&) = delete;
  OnlineClient& operator=(OnlineClient const&) = delete;

  // ---- Connection -------------------------------------------------------
  // (Re)connects to the game server; `language` goes into "hello". The
  // remembered session is read on the first call of the client's life.
  void connect(std::string const& language);
  // Leaves on the player's wish ("bye" when connected), then drops the
  // casino state.
  void disconnect();
  // One frame step of `dt` seconds. It takes first what keepAlive held.
  void update(double dt);
  // A step of `dt` seconds between frames, while the host holds the
  // screens back (a form of its own is open): only the connection is kept,
  // so that the server never takes the client for gone. Once connected,
  // the clock moves on, a ping goes out when due and a ping of the server's
  // is answered; every other event is held, in order, for the next update,
  // which also tells a loss or a silent server. Does nothing unless
  // connected. True while the socket's end is among what is held: the
  // host is to run a frame soon, so that the loss is told, not kept behind
  // the form.
  bool keepAlive(double dt);
  // Seconds on a steady clock, read by the frame's budget, and the budget's
  // bytes. The program gives the real clock; without one only the bytes
  // count, so that what a frame takes never depends on the machine's speed.
  std::function<double()> frameClock;
  std::size_t frameBytes = kFrameBytes;
  // Ends the connection with a resting status and a logged reason.
  void end(Status status, std::string const& reason);
  // Handles one text frame. A message is read whole before anything
  // changes: one that fails anywhere is logged with the place and the
  // reason and changes nothing.
  void receive(std::string const& text);
  // Drops the casino state after a connection ends.
  void leaveCasino();

  // ---- Requests (sent only under their rule: connected, signed in, or
  // reply, which also sets replyAwaited) ----------------------------------
  void registerAccount(std::string const& name, std::string const& password, bool remember);
  void login(std::string const& name, std::string const& password, bool remember);
  void recover(std::string const& name, std::string const& recovery, std::string const& password,
               bool remember);
  void resume();
  void logout();
  void changePassword(std::string const& oldPassword, std::string const& newPassword);
  void deleteAccount(std::string const& password);
  void rename(std::string const& name);

  void say(std::string const& text);
  void tableSay(std::string const& text);
  void ignore(std::string const& name, bool on);
  void report(std::string const& name, std::string const& reason);
  void invite(std::string const& name);
  void requestAllPlayers();
  void requestFriends();
  void friendAction(std::string const& type, std::string const& name);
  void setPrivacy(Privacy const& privacy);

  void warn(std::string const& name, std::string const& text);
  void mute(std::string const& name, long long minutes);
  void kick(std::string const& name);
  void ban(std::string const& name, long long days);
  void unban(std::string const& name);
  void requestReports();

  void createTable(std::string const& game, int max, bool isPrivate);
  void joinTable(int id, std::string const& code);
  // Joins the pending invitation's table; false when none is pending or the
  // client is not connected.
  bool joinInvitation();
  void leaveTable();
  void startTable();
  void addBot();
  void removeBot();
  void callTester();
  void toggleSpectator();
  void setTablePrivate(bool isPrivate);
  void banFromTable(std::string const& name);
  void shareStream(std::string const& url);
  void stopTableStream();

  void saveGame();
  void requestSavedGames();
  void deleteSavedGame(long long id);
  void openSavedGame(long long id);
  void requestLeaderboard(std::string const& game, std::string const& period);

  // A game's own message object, sent as built.
  void sendGame(nlohmann::json const& message);
  // "bj_bet" carries "amount", "bj_insure" carries "yes", others nothing.
  void blackjack(std::string const& type, long long amount, bool yes);
  void archeryDraw(bool cancel);
  void archeryAim();
  void archeryShoot(double elapsed);
  void archeryQuit();

  // ---- Conversations ----------------------------------------------------
  void tell(std::string const& name, std::string const& text);
  // "" opens the casino chat and "#table" the table's, without a request.
  void openConversation(std::string const& name);
  std::vector<Contact> contacts() const;
  std::vector<ChatLine> messagesWith(std::string const& name) const;
  bool conversationLoaded(std::string const& name) const;
  bool ignores(std::string const& name) const;

  // ---- Friends ----------------------------------------------------------
  FriendInfo const* friendInfo(std::string const& name) const;
  bool hasIncomingRequest(std::string const& name) const;
  bool hasOutgoingRequest(std::string const& name) const;

  // ---- Queues -----------------------------------------------------------
  bool nextEvent(CasinoEvent& out);
  bool nextReply(Reply& out);
  bool nextGameEvent(GameEvent& out);

  // ---- Seats ------------------------------------------------------------
  // Where a person at the table is heard from the player's seat, and how far.
  float seatPan(std::string const& name) const;
  float seatDistance(std::string const& name) const;
  // Everybody at the table but the player (players, then spectators), each
  // placed as seatPan and seatDistance place them, in time that grows with
  // the table, not with its square.
  std::vector<SeatPlace> seatPlaces() const;

  // ---- Remembered session -----------------------------------------------
  // The session kept in the file (moved into the store when it takes it).
  std::string readStored();
  void saveSession();
  void eraseStored();
  void forgetSession();
  // dataDir()/"account.json".
  static std::filesystem::path accountPath();

  // ---- State ------------------------------------------------------------
  Transport& transport;
  Status status = Status::Offline;
  std::string language;
  std::string kickReason;
  std::int64_t kickDays = 0;
  double clock = 0;
  double connectStartedAt = 0;
  double lastMessageAt = 0;
  double nextPingAt = 0;
  std::int64_t pingCounter = 0;
  bool replyAwaited = false;
  // A resume or sign-in was sent and its answer not yet taken.
  bool sessionAwaited = false;
  // The request awaited is a resume; then, that it was answered with the
  // session: a second answer to it (a resume answered twice, the second
  // time refused as used already) is left aside, once.
  bool resuming = false;
  bool resumeAnswered = false;
  // The player's own game moves sent, and how many of them a game message
  // of the server's has answered: the first message naming the player
  // after a move is its answer (GameEvent::answersMove).
  std::uint64_t movesSent = 0;
  std::uint64_t movesAnswered = 0;
  // The same for the player's requests at the table: the first change of
  // the table's people or privacy after one is its answer.
  std::uint64_t requestsSent = 0;
  std::uint64_t requestsAnswered = 0;
  bool loggedIn = false;
  bool admin = false;
  std::uint64_t revision = 0;
  // Messages refused whole (logged, nothing changed), counted.
  std::uint64_t refused = 0;
  // Text of the server's messages handled so far, in bytes.
  std::uint64_t receivedBytes = 0;
  // The bytes the client's records of the server's messages hold (see
  // kept_bytes.h).
  std::size_t keptBytes() const;
  bool friendsRefreshWanted = false;
  double friendsRequestedAt = -10.0;

  // The remembered session.
  std::string ownName;
  std::string token;
  bool remember = false;
  bool sessionLoaded = false;
  // The host's secure store, when it has one: read ("" for none, nothing
  // while its answer is pending) and write ("" erases; 1 when kept, 0 when
  // refused, kStorePending while pending). A pending call is answered later,
  // in order, through storeAnswered.
  static constexpr int kStorePending = 2;
  std::function<std::optional<std::string>()> loadSession;
  std::function<int(std::string const&)> storeSession;
  // The store's late answer to its oldest pending call: for a read the value
  // ("" for none), for a write whether it kept it.
  void storeAnswered(bool kept, std::string const& value);
  // The store has not answered the read of the session yet: whether there
  // is one is not known, and no session may be used.
  bool sessionPending() const;

  // The casino state.
  std::string loginName;
  PlayerList players;
  std::int64_t accounts = 0;
  std::deque<ChatLine> casinoChat;
  std::set<std::string> ignored;  // folded names
  std::vector<ReportInfo> reports;
  std::vector<ConversationInfo> conversationList;     // most recent first
  std::map<std::string, std::vector<ChatLine>> conversations;  // by folded partner
  std::string openPartner;                             // folded
  std::vector<TableInfo> tables;
  TableInfo table;
  bool atTable = false;
  // The table the player sat at when the connection was lost (0: none);
  // the first list of tables after the next sign-in tells whether it is
  // still there.
  std::int32_t tableAtLoss = 0;
  std::vector<ChatLine> tableChat;
  std::string tableStream;
  std::deque<GameEvent> gameEvents;
  std::string turnPlayer;
  std::int32_t turnArrow = 0;
  std::vector<std::string> archeryLine;
  std::vector<SavedGameInfo> savedGames;
  Leaderboard leaderboard;
  Invitation invitation;
  std::vector<FriendInfo> friends;
  std::vector<std::string> incoming;
  std::vector<std::string> outgoing;
  bool friendsLoaded = false;
  bool requestsAnnounced = false;
  std::vector<AccountInfo> allPlayers;
  bool allPlayersLoaded = false;
  Privacy privacy;
  bool privacyLoaded = false;
  // The list of tables came since signing in.
  bool tablesLoaded = false;
  // The record last sent and not yet answered: a second change made before
  // the server's answer builds on it, so that both take effect.
  std::optional<Privacy> privacySent;
  std::deque<Reply> replies;
  Reply heldReply;
  bool replyHeld = false;
  std::deque<CasinoEvent> events;

 private:
  // One frame of `bytes` already parsed (`message`; `text` may be only its
  // start), or parsed here when null; a member of the wrong type leaves it
  // refused and logged.
  void receive(std::string const& text, nlohmann::json const* message, std::size_t bytes);
  // The dispatcher: handles one parsed frame by its type. Throws
  // MessageError for a member of the wrong type.
  void receiveUnguarded(nlohmann::json const& message);
  bool handleSession(std::string const& type, nlohmann::json const& m);
  bool handleCasino(std::string const& type, nlohmann::json const& m);
  bool handleTable(std::string const& type, nlohmann::json const& m);
  bool handleFriends(std::string const& type, nlohmann::json const& m);
  bool handleGame(std::string const& type, nlohmann::json const& m);
  bool handleConversation(std::string const& type, nlohmann::json const& m);
  bool handleNotice(std::string const& type, nlohmann::json const& m);
  bool handleReply(std::string const& type, nlohmann::json const& m);
  void handleTold(nlohmann::json const& m);
  void handleRenamed(nlohmann::json const& m);
  void keepConversation(std::string const& key, std::vector<ChatLine> lines);
  // Forgets other partners' lines (never the open one's, nor `keep`) while
  // the kept lines hold more than kMaxConversationBytes.
  void boundConversations(std::string const& keep);
  // What conversationBytes_ counts of one partner's lines.
  static std::size_t linesBytes(std::vector<ChatLine> const& lines);
  void dropGameEvents();
  void handleTableMessage(nlohmann::json const& m);
  // A message of a table while the player sits at none: refused, and
  // logged once for each kind.
  bool offTable(std::string const& type);

  void loadRemembered();
  void useRemembered(std::string const& text);
  // The store's calls not answered yet, oldest first.
  struct StoreWait {
    enum Kind { Read, Move, Save, Erase } kind;
    std::string text;  // what a Move or Save asked it to keep
  };
  std::deque<StoreWait> storeWaits;
  // Send rules.
  bool connected() const { return status == Status::Connected; }
  bool signedIn() const { return connected() && loggedIn; }
  void sendMessage(nlohmann::json const& message);
  void sendReplyRequest(nlohmann::json const& message);
  // Marks a session request sent now (here and to the transport).
  void awaitSession();
  void sendHello();
  // The next event: one keepAlive held, else one of the transport's.
  bool takeEvent(Transport::Event& out);
  // Sends the keep-alive ping when it is due.
  void pingWhenDue();
  // Drops the held events with the socket they came from.
  void dropHeld();
  // The socket's end is the last of what keepAlive held (it reads no
  // further).
  bool endHeld() const;

  // Queueing with the caps.
  void pushEvent(CasinoEvent event);
  void pushReply(Reply reply);
  void pushGameEvent(GameEvent event);
  bool mineName(std::string const& who) const;

  bool eventsCapped_ = false;
  bool repliesCapped_ = false;
  bool gameEventsCapped_ = false;
  bool playersCapped_ = false;
  unsigned offTableLogged_ = 0;  // a bit for each kind
  std::size_t conversationBytes_ = 0;  // of the lines in conversations
  std::size_t gameEventBytes_ = 0;     // of the game messages waiting
  // What keepAlive took from the transport for the next update, and its
  // text and read bytes: past the transport's own bound, the rest waits
  // there.
  std::deque<Transport::Event> held_;
  std::size_t heldBytes_ = 0;
  // What the reading thread made of the message being handled, or null.
  std::any* prepared_ = nullptr;
};

// The game server's host name, fixed in the build.
char const* gameServerHost();

}  // namespace orv::net
