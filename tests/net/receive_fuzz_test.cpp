// Random mutation of the server's messages, fed through the transport: no
// input may throw out of the client, crash it, or grow a queue past its cap.
// Bounded in count and time; the seed is printed for a failing run.

#include <chrono>
#include <random>

#include <gmock/gmock.h>

#include "net_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

// One message of every type the client knows.
std::vector<std::string> const kSeeds = {
    R"({"t":"welcome","server":"s"})",
    R"({"t":"update_required","minimum":"2"})",
    R"({"t":"ping","id":4})",
    R"({"t":"error","code":"x"})",
    R"({"t":"kicked","reason":"banned","days":3})",
    R"({"t":"casino","players":[{"name":"Ann","admin":true},{"name":"Bob"}],"accounts":9,"history":[{"from":"Bob","text":"hi","admin":false}]})",
    R"({"t":"joined","name":"Cy","admin":false,"quiet":false})",
    R"({"t":"left","name":"Cy","quiet":true})",
    R"({"t":"said","from":"Bob","text":"yo","admin":true})",
    R"({"t":"told","from":"Bob","to":"Ann","text":"psst"})",
    R"({"t":"tables","items":[{"id":1,"game":"poker","host":"Bob","players":["Bob"],"max":6,"private":false,"playing":true,"saved":true,"round":2,"waiting":["Ann"]}]})",
    R"({"t":"table","id":2,"game":"blackjack","host":"Ann","players":["Ann","Bob"],"spectators":["Cy"],"max":8,"private":true,"playing":false,"code":"K","saved":false,"round":0,"waiting":[],"options":{"a":1},"stream":{"by":"Bob","url":"http://x"},"chat":[{"from":"Bob","text":"t"}]})",
    R"({"t":"table_left"})",
    R"({"t":"privacy","messages":0,"invites":1,"joins":2,"presence":3,"tables":1})",
    R"({"t":"table_stream","by":"Bob","url":"http://y"})",
    R"({"t":"table_stream_stop","by":"Bob"})",
    R"({"t":"table_host","name":"Ann"})",
    R"({"t":"table_spectator","name":"Ann","spectator":true,"next":false})",
    R"({"t":"table_banned","by":"Bob","spectator":false,"next":true})",
    R"({"t":"table_privacy","name":"Bob","private":true})",
    R"({"t":"table_created","name":"Bob","game":"poker"})",
    R"({"t":"table_away","name":"Bob","seconds":30})",
    R"({"t":"table_back","name":"Bob","seconds":2})",
    R"({"t":"table_joined","name":"Bob","text":"x","spectator":false,"admin":true})",
    R"({"t":"table_parted","name":"Bob","text":"x","spectator":true})",
    R"({"t":"table_said","from":"Bob","text":"gg","spectator":false})",
    R"({"t":"friends","items":[{"name":"Bob","where":"lobby","days_ago":1,"table":2,"game":"poker","players":2,"max":6,"private":false}],"incoming":["Cy"],"outgoing":["Dee"]})",
    R"({"t":"all_players","items":[{"name":"Bob","online":true}],"accounts":4})",
    R"({"t":"friend_requested","from":"Bob"})",
    R"({"t":"friend_accepted","name":"Bob"})",
    R"({"t":"friend_request_sent","name":"Bob"})",
    R"({"t":"friend_added","name":"Bob"})",
    R"({"t":"friend_refused","name":"Bob"})",
    R"({"t":"friend_cancelled","name":"Bob"})",
    R"({"t":"friend_removed","name":"Bob"})",
    R"({"t":"renamed_self","name":"Anna"})",
    R"({"t":"renamed","old":"Bob","name":"Rob"})",
    R"({"t":"invited","from":"Bob","game":"poker","table":2})",
    R"({"t":"invite_sent","name":"Bob","game":"poker"})",
    R"({"t":"leaderboard","game":"poker","period":"week","items":[{"rank":1,"name":"Bob","score":5}],"mine":{"rank":2,"name":"Ann","score":1}})",
    R"({"t":"poker_options","options":{"blinds":2}})",
    R"({"t":"president_options","options":{}})",
    R"({"t":"hangman_options","options":{"lang":"fr"}})",
    R"({"t":"bj_options","options":{"think_seconds":30}})",
    R"({"t":"poker_view","seats":[1,2]})",
    R"({"t":"president_end"})",
    R"({"t":"hangman_view","word":"___"})",
    R"({"t":"bj_turn","player":"Bob"})",
    R"({"t":"archery_start","players":["Ann","Bob"],"resumed":false,"standings":[{"name":"Ann","total":1,"round_score":0,"alive":true}]})",
    R"({"t":"archery_round","round":1,"requirement":10,"order":["Bob","Ann"]})",
    R"({"t":"archery_turn","player":"Bob","arrow":1,"start":0.5,"direction":-1})",
    R"({"t":"archery_drawing","player":"Bob","cancel":false})",
    R"({"t":"archery_shot","player":"Bob","arrow":1,"points":9,"comic":false,"round_score":9,"total":9,"timeout":false})",
    R"({"t":"archery_out","player":"Bob","gave_up":true,"left":false})",
    R"({"t":"archery_saved","by":"Ann"})",
    R"({"t":"archery_end","winners":["Ann"],"ranking":[{"name":"Ann","total":30}]})",
    R"({"t":"archery_place","score":30,"best":40,"week":2,"all":10})",
    R"({"t":"conversations","items":[{"name":"Bob","unread":2}]})",
    R"({"t":"conversation","name":"Bob","messages":[{"from":"Bob","text":"a"}]})",
    R"({"t":"warned","by":"Mod","name":"Bob","text":"x","minutes":1})",
    R"({"t":"muted","by":"Mod","name":"Bob","text":"x","minutes":5})",
    R"({"t":"report_received","from":"Ann","name":"Bob","reason":"r","minutes":0})",
    R"({"t":"registered","name":"Ann","login":"ann","token":"t","admin":false,"ignored":["Bob"],"recovery":"K"})",
    R"({"t":"logged_in","name":"Ann","token":"t","admin":true,"ignored":[]})",
    R"({"t":"logged_out"})",
    R"({"t":"password_changed","token":"t2"})",
    R"({"t":"account_deleted"})",
    R"({"t":"account_error","code":"session_expired"})",
    R"({"t":"ignored","name":"Bob"})",
    R"({"t":"unignored","name":"Bob","names":["Cy"]})",
    R"({"t":"reported","name":"Bob"})",
    R"({"t":"moderated","what":"ban","days":2,"minutes":3,"n":4})",
    R"({"t":"reports","items":[{"from":"Ann","name":"Bob","reason":"r","days_ago":1}]})",
    R"({"t":"saved_games","items":[{"id":5,"game":"poker","round":3,"players":["Ann"],"days_ago":0}]})",
    R"({"t":"saved_deleted","n":1})",
};

// Everything it yields is drawn from one generator, so a printed seed can be used to run the same
// build through the same inputs again. Each input starts from one of the messages above and is
// damaged in one of three ways: loose bytes, a join of two messages, or a change to the parsed
// tree.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : rng_(seed) {}

  // Draws 0 and 1 give one quarter each to byte damage and splicing; 2 and 3 both fall to the
  // default, so half of the inputs are structural. Those remain valid JSON and get past the parser
  // to the code that reads the members, while the other two mostly try the parser itself.
  std::string next() {
    std::string const& seed = kSeeds[pick(kSeeds.size())];
    switch (pick(4)) {
      case 0:
        return bytes(seed);
      case 1:
        return splice(seed);
      default:
        return structural(seed);
    }
  }

 private:
  // Both bounds are inclusive, so the result runs from 0 to n - 1. n must be at least 1: for 0 the
  // upper bound would wrap round to the largest size_t. Callers therefore test for emptiness first
  // or pass a size plus one.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  std::string bytes(std::string text) {
    // One to four edits. An erase can empty the text, and the loop then stops early because there
    // is no position left to pick.
    for (std::size_t n = 1 + pick(4); n > 0 && !text.empty(); --n) {
      std::size_t const at = pick(text.size());
      switch (pick(4)) {
        // Covers all 256 byte values, so a zero byte or a byte that is not valid UTF-8 can land in
        // the middle of a message.
        case 0: text[at] = static_cast<char>(pick(256)); break;
        // The literal holds exactly 12 characters that matter to a JSON parser, and pick(12)
        // reaches each of them but not the terminating zero. Keep the number in step with the
        // literal.
        case 1: text.insert(at, 1, "{}[]\",:0-e.\\"[pick(12)]); break;
        // Removes one to eight bytes; erase cuts the count at the end of the text, so a position
        // near the end is fine.
        case 2: text.erase(at, 1 + pick(8)); break;
        // Repeats a run of up to 16 bytes in front of itself: at position 0 with length 2, "abc"
        // becomes "ababc". This yields doubled quotes, brackets, digits and members.
        default: text.insert(at, text.substr(at, 1 + pick(16))); break;
      }
    }
    return text;
  }

  std::string splice(std::string const& text) {
    std::string const& other = kSeeds[pick(kSeeds.size())];
    // The + 1 lets each cut fall at the very end, so the head can be a whole message and the tail
    // can be empty. Both may be empty too, which feeds the client an empty text. The second
    // message may be the same as the first.
    return text.substr(0, pick(text.size() + 1)) + other.substr(pick(other.size() + 1));
  }

  json randomValue(int depth = 0) {
    // Cases 9 and 10 are the containers. Below depth 3 they can be drawn; from depth 3 on only the
    // nine plain values remain, which ends the recursion. With at most three children each, a
    // value holds no more than 3 + 9 + 27 = 39 others.
    switch (pick(depth > 2 ? 9 : 11)) {
      case 0: return nullptr;
      case 1: return pick(2) == 0;
      // Gives -1000 to 999. The cast comes before the subtraction because pick returns an unsigned
      // type, where 0 - 1000 would wrap to a huge number.
      case 2: return static_cast<std::int64_t>(pick(2000)) - 1000;
      // Finite, so it can be written as JSON, but far outside the range of every integer type; a
      // reader has to check it before converting.
      case 3: return 1e300 * (pick(2) ? 1 : -1);
      // Kept by the library as an unsigned number; it does not fit a signed 64-bit integer.
      case 4: return std::numeric_limits<std::uint64_t>::max();
      case 5: return 2.75;
      case 6: return "Bob";
      // A non-ASCII capital in valid UTF-8, for code that folds names. It has to be valid, since
      // dump() throws on broken UTF-8.
      case 7: return std::string("\xC3\x89VE");
      case 8: return "";
      case 9: {
        json a = json::array();
        for (std::size_t n = pick(4); n > 0; --n) a.push_back(randomValue(depth + 1));
        return a;
      }
      default: {
        json o = json::object();
        // A key drawn twice overwrites the earlier value, so the object may end up with fewer
        // members than n.
        for (std::size_t n = pick(4); n > 0; --n) o[randomKey()] = randomValue(depth + 1);
        return o;
      }
    }
  }

  // The names are all taken from the seed messages, so a random value often lands where a reader
  // looks for a member and not under a key that nobody reads.
  std::string randomKey() {
    static char const* const keys[] = {"t",     "name",  "from", "to",    "text",  "id",      "players", "items",
                                       "admin", "token", "days", "chat",  "stream", "options", "arrow",   "round",
                                       "old",   "names", "mine", "quiet", "incoming", "standings", "ranking"};
    return keys[pick(std::size(keys))];
  }

  // Replaces or adds a member somewhere in the message's tree.
  std::string structural(std::string const& text) {
    // Parsing throws on malformed text, so each entry of kSeeds must itself be valid JSON.
    json m = json::parse(text);
    for (std::size_t n = 1 + pick(3); n > 0; --n) {
      json* at = &m;
      // Walks down from the root, going on with a chance of two in three at each level. It moves
      // only into objects and arrays, so the place reached is always a container that can be
      // changed. Emptiness is tested before pick sees the size.
      while ((at->is_object() || at->is_array()) && !at->empty() && pick(3) != 0) {
        auto it = at->begin();
        std::advance(it, static_cast<std::ptrdiff_t>(pick(at->size())));
        // A plain value was picked: stay at its parent, which is then the container that gets
        // changed.
        if (!(it->is_object() || it->is_array())) break;
        at = &*it;
      }
      if (at->is_object()) {
        // Half of the time an existing member gets a new value; otherwise, or when the object is
        // empty, a random key is set. That key may already exist, in which case its value is
        // replaced.
        if (!at->empty() && pick(2) == 0) {
          auto it = at->begin();
          std::advance(it, static_cast<std::ptrdiff_t>(pick(at->size())));
          // Skipping still uses up one of the one to three changes, so a message can come out
          // unaltered. Without this, many inputs would lose their type and exercise little beyond
          // the type lookup.
          if (it.key() == "t" && pick(4) != 0) continue;  // mostly keep the type
          *it = randomValue();
        } else {
          (*at)[randomKey()] = randomValue();
        }
      } else if (at->is_array()) {
        // Puts an element of another kind into a list, such as a number among player names.
        at->push_back(randomValue());
      }
    }
    return m.dump();
  }

  // The sequence depends on the order of the draws, so adding or moving a pick call gives old
  // seeds a different meaning.
  std::mt19937 rng_;
};

using ReceiveFuzz = NetTest;

// One client lives through all the rounds, so damage done to its state by one message is still
// there when later ones arrive.
TEST_F(ReceiveFuzz, MutatedMessagesNeverEscapeOrBreakTheCaps) {
  std::uint32_t const seed = std::random_device{}();
  // The trace is attached to any assertion that fails in this scope, which is how the seed gets
  // into the report.
  SCOPED_TRACE("seed " + std::to_string(seed));
  Mutator mutate(seed);
  int const rounds = ORV_SANITIZED ? 20000 : 200000;
  // Whichever comes first ends the loop, the count or the 20 seconds. A slow machine runs fewer
  // rounds and still passes. The steady clock is not moved by changes to the system time.
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);

  client.connect("en");
  for (int i = 0; i < rounds && std::chrono::steady_clock::now() < deadline; ++i) {
    // A message may have ended the connection; without a new connect the remaining rounds would no
    // longer reach a live client.
    if (client.status != net::Status::Connecting && client.status != net::Status::Connected) {
      client.connect("en");
    }
    // Only each third round offers a clean welcome, so mutated messages also meet a client that is
    // still waiting for one.
    if (client.status == net::Status::Connecting && i % 3 == 0) transport.text(R"({"t":"welcome"})");
    transport.text(mutate.next());
    ASSERT_NO_THROW(client.update(0.01)) << "round " << i;
    // The test itself does not drain these three queues, so they are free to fill up and the caps
    // have to hold under steady pressure.
    ASSERT_LE(client.events.size(), net::OnlineClient::kMaxEvents);
    ASSERT_LE(client.replies.size(), net::OnlineClient::kMaxReplies);
    ASSERT_LE(client.gameEvents.size(), net::OnlineClient::kMaxGameEvents);
    // The mutator can put -1000, 999 or 1e300 in these members, so values outside 0 to 3 must not
    // reach the state. One field is checked at the upper end and another at the lower.
    ASSERT_LE(client.privacy.messages, 3);
    ASSERT_GE(client.privacy.tables, 0);
    // The screens' readers must cope with whatever the state became.
    (void)client.contacts();
    (void)client.seatPan("Bob");
    (void)client.messagesWith("bob");
  }
}

}  // namespace
}  // namespace orv::test
