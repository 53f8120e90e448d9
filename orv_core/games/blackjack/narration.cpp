// What the local table tells: the hands, the bots, the dealer, single cards
// on demand and the balances as far as the narration has reported them;
// and its recurring sounds.

#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/paths.h"
#include "frame/context.h"
#include "games/action_names.h"
#include "games/blackjack/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

// Sound files up to this size are decoded when the table opens.

std::string joined(std::vector<std::string> const& parts) {
  // Empty parts leave no gap behind: "A", "" and "B" become "A B". A list with nothing in it gives
  // an empty string, which callers can test with empty().
  std::string out;
  for (auto const& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

// The texts of the player's hands, one per hand.
std::vector<std::string> handTexts(BlackjackGame const& table, Context& ctx) {
  std::vector<std::string> out;
  // A lone hand gets the full sentence, and its total is asked for as an unsplit hand. Two or more
  // hands each get their label and their own split flag. With no hands the list stays empty.
  if (table.hands.size() == 1) {
    auto const& cards = table.hands[0].cards;
    out.push_back(ctx.lang->format(
        "blackjack.your_hand", {Arg("cards", table.cards(ctx, cards)), Arg("total", table.total(ctx, cards, false, false))}));
    return out;
  }
  for (std::size_t i = 0; i < table.hands.size(); ++i) {
    auto const& h = table.hands[i];
    out.push_back(table.handLabel(ctx, i) + table.cards(ctx, h.cards) + ". " + table.total(ctx, h.cards, false, h.split) +
                  ".");
  }
  return out;
}

}  // namespace

std::string BlackjackGame::handLabel(Context& ctx, std::size_t hand) const {
  // Empty for a single hand, so callers can prepend the label without asking. Otherwise it ends in
  // a space, and index 0 is spoken as 1.
  if (hands.size() < 2) return {};
  return ctx.lang->format("blackjack.hand_label", {Arg("n", static_cast<long long>(hand) + 1)}) + " ";
}

void BlackjackGame::sayHands(Context& ctx) {
  // Each hand is queued as a line of its own, while handsText joins the same texts into one
  // string.
  for (auto const& text : handTexts(*this, ctx)) voice(ctx).say(text);
}

std::string BlackjackGame::handsText(Context& ctx) const { return joined(handTexts(*this, ctx)); }

std::string BlackjackGame::botsText(Context& ctx) const {
  std::vector<std::string> parts;
  for (auto const& bot : bots) {
    // A bot that has split contributes one entry per hand, with the hand's index passed to
    // botName; a bot without hands contributes nothing.
    for (std::size_t j = 0; j < bot.hands.size(); ++j) {
      BotHand const& h = bot.hands[j];
      parts.push_back(ctx.lang->format("blackjack.seat_hand", {Arg("name", botName(ctx, bot, j)),
                                                                Arg("cards", cards(ctx, h.cards)),
                                                                Arg("total", botTotal(ctx, h.cards, h.split))}));
    }
  }
  return joined(parts);
}

std::string BlackjackGame::dealerText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  if (dealerCards.empty()) return lang.get("blackjack.dealer_none");
  // The hole card can already lie in dealerCards before it is turned, so holeShown, not the number
  // of cards, decides whether it may be told.
  if (holeShown) {
    return lang.format("blackjack.dealer_hand", {Arg("cards", cards(ctx, dealerCards)),
                                                 Arg("total", total(ctx, dealerCards, true, false))});
  }
  return lang.format("blackjack.dealer_shows", {Arg("card", cardName(ctx, dealerCards[0]))});
}

void BlackjackGame::sayCard(Context& ctx, Action action) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  using namespace actions;
  // Plain digits ask for the player's cards and shifted digits for the dealer's; the two total
  // keys share the same paths.
  bool const ofPlayer = (action >= Digit1 && action <= Digit9) || action == blackjack::keys::HandTotal;
  bool const wantsTotal = action == blackjack::keys::HandTotal || action == blackjack::keys::DealerTotal;
  // Counts from one: Digit3 gives 3 and ShiftDigit1 gives 1. For the total keys the number means
  // nothing, which is why wantsTotal is tested first in both branches below.
  long long const n = action <= Digit9 ? action - Digit1 + 1 : action - ShiftDigit1 + 1;

  if (ofPlayer) {
    if (hands.empty()) {
      speech.sayNow(lang.get("blackjack.no_hand"));
      return;
    }
    // The hand in play is meant while it is still open. Outside play, or once that hand is done,
    // the keys fall back to the first hand.
    std::size_t const i =
        phase == Phase::Playing && current < hands.size() && !hands[current].done ? current : std::size_t{0};
    Hand const& h = hands[i];
    std::string text = handLabel(ctx, i);
    if (wantsTotal) {
      text += total(ctx, h.cards, false, h.split);
    } else if (static_cast<std::size_t>(n) <= h.cards.size()) {
      text += cardName(ctx, h.cards[static_cast<std::size_t>(n - 1)]);
    } else {
      text += lang.format("blackjack.no_card", {Arg("n", n)});
    }
    speech.sayNow(text);
    return;
  }

  if (dealerCards.empty()) {
    speech.sayNow(lang.get("blackjack.dealer_none"));
    return;
  }
  if (wantsTotal) {
    // While the hole card is hidden the total covers the up card alone, since the full sum would
    // give the hidden card away.
    std::vector<Card> const shown = holeShown ? dealerCards : std::vector<Card>{dealerCards[0]};
    speech.sayNow(total(ctx, shown, true, false));
  } else if (static_cast<std::size_t>(n) > dealerCards.size()) {
    speech.sayNow(lang.format("blackjack.dealer_no_card", {Arg("n", n)}));
  } else if (n == 2 && !holeShown) {
    // The size test above comes first, so this answer means that a second card exists but is still
    // face down.
    speech.sayNow(lang.get("blackjack.hole_hidden"));
  } else {
    speech.sayNow(cardName(ctx, dealerCards[static_cast<std::size_t>(n - 1)]));
  }
}

void BlackjackGame::sayBalances(Context& ctx) {
  Lang const& lang = *ctx.lang;
  // Tells heardBalance, not balance: the money may already have changed for a result that the
  // narration has yet to reach, and this key must not announce it early.
  std::string text = lang.format("blackjack.online_balance_of",
                                 {Arg("name", lang.get("blackjack.online_you")), Arg("n", heardBalance)});
  for (auto const& bot : bots)
    text += ". " + lang.format("blackjack.online_balance_of", {Arg("name", bot.name), Arg("n", bot.heardBalance)});
  voice(ctx).sayNow(text + ".");
}

void BlackjackGame::noteBalances(Context& ctx) {
  // The balances are copied now and published only when the queue gets here, because the live
  // values may have moved on by then.
  std::vector<long long> seen;
  seen.reserve(bots.size());
  for (auto const& bot : bots) seen.push_back(bot.balance);
  later(ctx, [this, mine = balance, seen] {
    heardBalance = mine;
    // The list of bots may have grown or shrunk while this waited, so both sizes bound the loop.
    for (std::size_t i = 0; i < bots.size() && i < seen.size(); ++i) bots[i].heardBalance = seen[i];
  });
}

void BlackjackGame::loadSounds(Context& ctx) {
  ctx.audio->preloadFolder(paths::soundsDir() / "Blackjack");
  // Read as it plays: the table's first words never wait for its decoding.
  playAmbience(ctx.audio->load(soundPath("ambience"), Bus::Ambience, true));
}

std::filesystem::path BlackjackGame::soundPath(std::string const& name) { return paths::sound("Blackjack/" + name); }

// Cards to the dealer sound from further off than the player's, 1.5 against 1.0, and both from the
// middle.
void BlackjackGame::dealSound(Context& ctx, bool toDealer) { dealSoundAt(ctx, 0.0f, toDealer ? 1.5f : 1.0f); }

void BlackjackGame::dealSoundAt(Context& ctx, float pan, float distance) {
  // The two recordings take turns: count 0 plays deal_01, count 1 deal_02, count 2 deal_01 again.
  std::string const name = dealSounds % 2 == 0 ? "deal_01" : "deal_02";
  ++dealSounds;
  voice(ctx).sound(soundPath(name), pan, 1.0f, distance, Bus::Effects);
  // Queued behind the sound, so cards dealt in a row are heard one after the other.
  voice(ctx).pause(0.15);
}

}  // namespace orv
