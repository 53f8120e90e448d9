// The public header names the action numbers for the hosts in C; the core
// below this layer must not include it and keeps its own list in
// frame/input.h and games/action_names.h. This file holds no code:
// it only fails the build when the two lists disagree.

#include "api/orv.h"
#include "frame/input.h"
#include "games/action_names.h"

namespace orv {
namespace {

// Compares the two lists pair by pair while compiling: same() turns a header constant into the
// core's Action type and tests it for equality with the core's constant, and each static_assert
// joins the pairs of one group with &&. One unequal pair makes its whole group false, and a name
// removed or renamed on either side stops the build as well. Only the pairs written here are
// compared, so an action added to both lists stays unchecked until its pair is added to a group.
constexpr bool same(orv_action named, Action core) { return static_cast<Action>(named) == core; }

namespace a = actions;
// Each core constant is passed as an Action parameter, so it must convert to Action without a cast
// and be known at compile time. If the header gave Up the number 12 and the core 13, same() would
// return false and the build would stop here.
static_assert(same(ORV_ACTION_UP, a::Up) && same(ORV_ACTION_DOWN, a::Down) && same(ORV_ACTION_LEFT, a::Left) &&
              same(ORV_ACTION_RIGHT, a::Right) && same(ORV_ACTION_FIRST, a::First) && same(ORV_ACTION_LAST, a::Last) &&
              same(ORV_ACTION_ACTIVATE, a::Activate) && same(ORV_ACTION_SELECT, a::Select) &&
              same(ORV_ACTION_BACK, a::Back));
// The order of the pairs carries no meaning: PreviousChannel stands far from NextChannel, and
// nothing here asks for neighbouring numbers. Header values are compiled into a host, so
// renumbering an action on both sides passes this check, yet a host built earlier keeps using the
// old number.
static_assert(same(ORV_ACTION_HELP, a::Help) && same(ORV_ACTION_SHORTCUTS, a::Shortcuts) &&
              same(ORV_ACTION_SILENCE, a::Silence) && same(ORV_ACTION_NEXT_CHANNEL, a::NextChannel) &&
              same(ORV_ACTION_VOLUME_DOWN, a::VolumeDown) && same(ORV_ACTION_VOLUME_UP, a::VolumeUp) &&
              same(ORV_ACTION_INVITE, a::Invite) && same(ORV_ACTION_JOIN_INVITATION, a::JoinInvitation) &&
              same(ORV_ACTION_TABLE_PRIVACY, a::TablePrivacy) && same(ORV_ACTION_SPECTATOR, a::Spectator) &&
              same(ORV_ACTION_WHO_HOSTS, a::WhoHosts) && same(ORV_ACTION_STREAM_STOP, a::StreamStop) &&
              same(ORV_ACTION_STREAM_TITLE, a::StreamTitle) && same(ORV_ACTION_TABLE_KEY, a::TableKey) &&
              same(ORV_ACTION_MANUAL, a::Manual) && same(ORV_ACTION_CHANGES, a::Changes) &&
              same(ORV_ACTION_PREVIOUS_CHANNEL, a::PreviousChannel));
// The two Shift actions are pairs of their own, apart from the shifted keys and digits in the next
// group.
static_assert(same(ORV_ACTION_LEFT_SHIFT, a::LeftShift) && same(ORV_ACTION_RIGHT_SHIFT, a::RightShift) &&
              same(ORV_ACTION_ADD_BOT, a::AddBot) && same(ORV_ACTION_REMOVE_BOT, a::RemoveBot) &&
              same(ORV_ACTION_WHOSE_TURN, a::WhoseTurn) && same(ORV_ACTION_SCORE, a::Score) &&
              same(ORV_ACTION_SAVE, a::Save) && same(ORV_ACTION_DELETE, a::Delete) &&
              same(ORV_ACTION_CALL_TESTER, a::CallTester) && same(ORV_ACTION_ROUND, a::Round) &&
              same(ORV_ACTION_STEP_UP, a::StepUp) && same(ORV_ACTION_STEP_DOWN, a::StepDown));
// Of the digits only 1 and 9 are compared, plain and shifted. Agreement at both ends covers 2 to 8
// only where both lists count up by one in between, so keep each run consecutive when renumbering.
static_assert(same(ORV_ACTION_KEY_D, a::KeyD) && same(ORV_ACTION_KEY_P, a::KeyP) && same(ORV_ACTION_KEY_A, a::KeyA) &&
              same(ORV_ACTION_KEY_V, a::KeyV) && same(ORV_ACTION_KEY_SHIFT_T, a::KeyShiftT) &&
              same(ORV_ACTION_DIGIT_1, a::Digit1) && same(ORV_ACTION_DIGIT_9, a::Digit9) &&
              same(ORV_ACTION_SHIFT_DIGIT_1, a::ShiftDigit1) && same(ORV_ACTION_SHIFT_DIGIT_9, a::ShiftDigit9) &&
              same(ORV_ACTION_KEY_G, a::KeyG) && same(ORV_ACTION_KEY_SHIFT_G, a::KeyShiftG) &&
              same(ORV_ACTION_KEY_F, a::KeyF) && same(ORV_ACTION_KEY_C, a::KeyC) && same(ORV_ACTION_KEY_E, a::KeyE) &&
              same(ORV_ACTION_KEY_SHIFT_R, a::KeyShiftR) && same(ORV_ACTION_KEY_SHIFT_S, a::KeyShiftS) &&
              same(ORV_ACTION_KEY_SHIFT_W, a::KeyShiftW) && same(ORV_ACTION_KEY_I, a::KeyI) &&
              same(ORV_ACTION_KEY_L, a::KeyL) && same(ORV_ACTION_KEY_X, a::KeyX) &&
              same(ORV_ACTION_KEY_CTRL_RETURN, a::KeyCtrlReturn));

namespace bj = blackjack::keys;
// From here on each game has its own key namespace, and the alias keeps its names apart from the
// shared actions above.
static_assert(same(ORV_ACTION_BLACKJACK_BET_UP, bj::BetUp) && same(ORV_ACTION_BLACKJACK_BET_DOWN, bj::BetDown) &&
              same(ORV_ACTION_BLACKJACK_DOUBLE, bj::Double) && same(ORV_ACTION_BLACKJACK_SPLIT, bj::Split) &&
              same(ORV_ACTION_BLACKJACK_SURRENDER, bj::Surrender) && same(ORV_ACTION_BLACKJACK_MY_HANDS, bj::MyHands) &&
              same(ORV_ACTION_BLACKJACK_DEALER_CARDS, bj::DealerCards) &&
              same(ORV_ACTION_BLACKJACK_BALANCE_STAKE, bj::BalanceStake) &&
              same(ORV_ACTION_BLACKJACK_WHOLE_TABLE, bj::WholeTable) &&
              same(ORV_ACTION_BLACKJACK_HAND_TOTAL, bj::HandTotal) &&
              same(ORV_ACTION_BLACKJACK_DEALER_TOTAL, bj::DealerTotal));

namespace pk = poker::keys;
// Equality is tested between the header and the core, not between actions: two actions with the
// same number would still pass if both lists agreed on it.
static_assert(same(ORV_ACTION_POKER_HAND, pk::Hand) && same(ORV_ACTION_POKER_POT, pk::Pot) &&
              same(ORV_ACTION_POKER_ALL_IN, pk::AllIn) && same(ORV_ACTION_POKER_TO_CALL, pk::ToCall) &&
              same(ORV_ACTION_POKER_TABLE, pk::Table) && same(ORV_ACTION_POKER_BEST, pk::Best) &&
              same(ORV_ACTION_POKER_FOLD, pk::Fold) && same(ORV_ACTION_POKER_CHECK_CALL, pk::CheckCall) &&
              same(ORV_ACTION_POKER_RAISE, pk::Raise) && same(ORV_ACTION_POKER_BOARD, pk::Board) &&
              same(ORV_ACTION_POKER_RULES, pk::Rules) && same(ORV_ACTION_POKER_CHIPS, pk::Chips) &&
              same(ORV_ACTION_POKER_SEATED, pk::Seated) && same(ORV_ACTION_POKER_INVESTED, pk::Invested) &&
              same(ORV_ACTION_POKER_BLIND_TIMER, pk::BlindTimer) && same(ORV_ACTION_POKER_STOP, pk::Stop));

namespace pr = president::keys;
// Hand, Table, Rules, Seated and Stop also exist in the poker keys, so the prefix on both sides of
// a pair has to name the same game.
static_assert(same(ORV_ACTION_PRESIDENT_LAY, pr::Lay) && same(ORV_ACTION_PRESIDENT_HAND, pr::Hand) &&
              same(ORV_ACTION_PRESIDENT_PASS, pr::Pass) && same(ORV_ACTION_PRESIDENT_CARDS_LEFT, pr::CardsLeft) &&
              same(ORV_ACTION_PRESIDENT_TABLE, pr::Table) && same(ORV_ACTION_PRESIDENT_RULES, pr::Rules) &&
              same(ORV_ACTION_PRESIDENT_SCORES, pr::Scores) && same(ORV_ACTION_PRESIDENT_SEATED, pr::Seated) &&
              same(ORV_ACTION_PRESIDENT_STOP, pr::Stop));

namespace hm = hangman::keys;
// Rules, Seated and Stop recur here for a third time, each compared with this game's own constant.
// A further game needs its own alias and group like this one.
static_assert(same(ORV_ACTION_HANGMAN_LETTER, hm::Letter) && same(ORV_ACTION_HANGMAN_WORD, hm::Word) &&
              same(ORV_ACTION_HANGMAN_ERRORS_LEFT, hm::ErrorsLeft) && same(ORV_ACTION_HANGMAN_RULES, hm::Rules) &&
              same(ORV_ACTION_HANGMAN_ALL_POINTS, hm::AllPoints) && same(ORV_ACTION_HANGMAN_SEATED, hm::Seated) &&
              same(ORV_ACTION_HANGMAN_HINT, hm::Hint) && same(ORV_ACTION_HANGMAN_TRIED, hm::Tried) &&
              same(ORV_ACTION_HANGMAN_STOP, hm::Stop) && same(ORV_ACTION_HANGMAN_GUESS, hm::Guess));

}  // namespace
}  // namespace orv
