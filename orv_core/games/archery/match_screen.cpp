#include "games/archery/match_screen.h"

#include <algorithm>
#include <utility>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/paths.h"
#include "base/settings.h"
#include "frame/context.h"
#include "frame/display.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/archery/archery_table.h"
#include "games/archery/crowd.h"
#include "net/fold_name.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr float kAimingCrowd = 0.15f;

}  // namespace

ArcheryOnline::ArcheryOnline(Context& ctx, Screen* parent, std::unique_ptr<ArcheryHost> host)
    : parent(parent), host(std::move(host)), audio(ctx.audio), rng(std::random_device{}()) {
  manualPage = "archery";
  // The match is a game: its lines are its own.
  speakAs(Speech::Owner::makeGame());
  myName = this->host->myName();
  players = this->host->players();
  std::string const level = this->host->gameId();
  if (archeryLevel(level) >= 0) gameId = level;

  // Decoded ahead: a local match opens once they are ready, an online one
  // while the loader still works on them.
  archerySoundsReady(ctx);
  for (int i = 0; i < 4; ++i) {
    drawSounds[i] = audio->load(archerySound(archeryNumbered("bow_draw_", i + 1)), Bus::Effects, false);
    cancelSounds[i] = audio->load(archerySound(archeryNumbered("bow_cancel_", i + 1)), Bus::Effects, false);
  }
  target = audio->loadPlaced(archerySound("target"), Bus::EffectsDry);
  if (target) target->loopMiddleThird();
  archeryLoadStands(ctx, crowd, crowdSecond);
}

ArcheryOnline::~ArcheryOnline() { audio->setPlace(Place::None); }

void ArcheryOnline::enter(Context& ctx, bool back) {
  if (!host->seated() || leaving) return;
  audio->setPlace(Place::Combs);
  archeryStartStands(crowd.get(), crowdSecond.get());
  if (!back) return;  // the first frame narrates what waits
  for (;;) {
    net::GameEvent event;
    if (!host->nextGameEvent(event)) break;
    onEvent(ctx, event, false);
  }
  if (phase != Phase::Ready || gaveUp) return;
  // Said once: the narration the cover cut may be saying it again already.
  std::string const turn = ctx.lang->format("archery.online_your_arrow", {Arg("n", arrow)});
  if (!ctx.speech->willSay(turn)) voice(ctx).say(turn);
}

void ArcheryOnline::hide(Context&) {
  if (phase == Phase::Drawing || phase == Phase::Aiming) {
    host->draw(true);
    abandonDraw();
  }
  if (target) target->stop();
  audio->setPlace(Place::None);
  if (crowd) crowd->stop();
  if (crowdSecond) crowdSecond->stop();
}

void ArcheryOnline::abandonDraw() {
  if (drawSounds[drawIndex]) drawSounds[drawIndex]->stop();
  if (target) target->stop();
  // The stands quietened for the aim come back.
  if (phase == Phase::Aiming) archeryFadeStands(crowd.get(), crowdSecond.get(), 1.0f, 1.0);
  phase = Phase::Ready;
}

void ArcheryOnline::input(Context& ctx, Input const& in) {
  if (leaving && in.action != actions::Back) return;
  bool const shootKey = in.action == actions::Activate || in.action == actions::Select;
  // Without key releases a press stands for each end of the hold: the
  // releases the host makes up at once are not the player letting go.
  bool const holds = ctx.keyReleases;
  if (in.repeat) {
    // A host without key releases that tells a held key by its repeats
    // ends the hold with a release flagged as a repeat: the shoot key held
    // through the draw and let go shoots there too.
    if (holds || !shootKey) return;
    if (in.down) {
      shootHeld = shootHeld || phase == Phase::Drawing || phase == Phase::Aiming;
    } else if (std::exchange(shootHeld, false)) {
      // Such a release is known only once the stream has been silent a
      // while: it is judged as of when it was made, before the aim began
      // a let-down.
      if (phase == Phase::Aiming && aimTime + ctx.sinceUpdate() >= 0) {
        release(ctx);
      } else if (phase == Phase::Drawing || phase == Phase::Aiming) {
        cancelDraw(ctx);
      }
    }
    return;
  }
  if (!in.down) {
    if (!shootKey || !holds) return;
    if (phase == Phase::Aiming) {
      release(ctx);
    } else if (phase == Phase::Drawing) {
      cancelDraw(ctx);
    }
    return;
  }
  Lang const& lang = *ctx.lang;
  switch (in.action) {
    case actions::Back:
      if (!holds && (phase == Phase::Drawing || phase == Phase::Aiming)) {
        cancelDraw(ctx);
      } else {
        pushPause(ctx);
      }
      break;
    case kWhoseTurn: {
      std::string const& who = host->currentPlayer();
      int const n = host->currentArrow();
      if (who.empty()) {
        voice(ctx).sayNow(lang.get("archery.online_no_turn"));
      } else if (isMe(who)) {
        voice(ctx).sayNow(lang.format("archery.t_your_arrow", {Arg("n", n)}));
      } else {
        voice(ctx).sayNow(lang.format("archery.online_turn_arrow", {Arg("name", who), Arg("n", n)}));
      }
      break;
    }
    case kStandings:
      voice(ctx).sayNow(standingsText(ctx));
      break;
    case kRoundInfo:
      voice(ctx).sayNow(lang.format("archery.round_info", {Arg("n", round + 1), Arg("total", archery::kRounds)}));
      break;
    case kSave:
      host->save();
      break;
    case actions::Activate:
    case actions::Select:
      if (phase == Phase::Ready) {
        beginDraw(ctx);
      } else if (!holds && phase == Phase::Aiming && aimTime + ctx.sinceUpdate() >= 0) {
        // A press while the bow is still drawing is ignored, one the host
        // passed late too: it counts as of when it was made.
        release(ctx);
      }
      break;
    default:
      break;
  }
}

void ArcheryOnline::update(Context& ctx, double dt) {
  if (!host->connected()) {
    ctx.deadline.stop();
    // Gone with the connection: nothing the match had to say is said on
    // the page the player comes to.
    voice(ctx).stop();
    ctx.popTo(parent);
    return;
  }
  if (closeAfterSpeech && voice(ctx).idle()) closing = true;
  if ((!host->seated() && !closeAfterSpeech) || closing) {
    ctx.deadline.stop();
    // The table page the match goes back to says its name, as after every
    // game left.
    if (auto* table = dynamic_cast<MenuScreen*>(parent)) table->sayTitleAgain = true;
    ctx.pop();
    return;
  }
  {
    // The casino's news and the server's refusals at the table are the
    // match's to say: a cover (a side view) keeps them with its lines.
    Speech::Lend const lend(*ctx.speech, ctx.topVoice().owner(), owner());
    host->update(ctx, dt);
  }
  if (leaving) return;
  for (;;) {
    net::GameEvent event;
    if (!host->nextGameEvent(event)) break;
    Speech::Answer const own(*ctx.speech, owner(), event.answersMove);
    onEvent(ctx, event, true);
  }

  switch (phase) {
    case Phase::Ready:
      if (!voice(ctx).idle()) {
        idleTime = 0;
      } else if ((idleTime += dt) > kIdlePrompt) {
        idleTime = 0;
        voice(ctx).say(ctx.lang->get(std::string(ctx.keyReleases ? "archery.idle_" : "archery.idle_presses_") +
                                      std::to_string(randomInt(1, 3))));
      }
      break;
    case Phase::Drawing:
      drawElapsed += dt;
      if (drawElapsed >= drawLength) completeDraw();
      break;
    case Phase::Aiming:
      aimTime += dt;
      archerySweep(sweep, aimTime);
      if (target) {
        archery::AimCue const cue = archeryAimCue(sweep);
        target->setPan(cue.pan);
        target->setVolume(cue.volume);
        target->setPitch(cue.pitch);
      }
      break;
    default:
      break;
  }
}

void ArcheryOnline::stopKeepingResults(Context& ctx) {
  // Those heard to their end are forgotten; the rest wait until they are.
  std::erase_if(results, [&ctx](std::string const& text) { return !ctx.speech->willSay(text); });
  Speech::Voice const speech = voice(ctx);
  speech.stop();
  // Already in the spoken history: said again without a second entry.
  for (std::string const& text : results) speech.sayTitle(text);
}

void ArcheryOnline::beginDraw(Context& ctx) {
  ctx.deadline.stop();
  stopKeepingResults(ctx);
  drawIndex = randomInt(0, 3);
  drawElapsed = 0;
  drawLength = 1.0;
  if (Sound* draw = drawSounds[drawIndex].get()) {
    drawLength = std::max(draw->length(), 0.2);
    draw->stop();
    draw->play();
  }
  host->draw(false);
  shootHeld = false;
  phase = Phase::Drawing;
}

void ArcheryOnline::completeDraw() {
  phase = Phase::Aiming;
  sweep = archery::newSweep(round, start, direction);
  aimTime = 0;
  host->aim();
  archeryFadeStands(crowd.get(), crowdSecond.get(), kAimingCrowd, 0.5);
  if (target) {
    archery::AimCue const cue = archeryAimCue(sweep);
    target->setPan(cue.pan);
    target->setVolume(cue.volume);
    target->setPitch(1.0f);
    target->play();
  }
}

void ArcheryOnline::cancelDraw(Context&) {
  if (phase == Phase::Aiming) {
    if (target) target->stop();
    archeryFadeStands(crowd.get(), crowdSecond.get(), 1.0f, 1.0);
  }
  if (drawSounds[drawIndex]) drawSounds[drawIndex]->stop();
  if (Sound* letDown = cancelSounds[drawIndex].get()) {
    // A bow drawn halfway relaxes with the second half of the sound.
    double const drawn = std::min(drawElapsed / drawLength, 1.0);
    letDown->stop();
    letDown->seek(letDown->length() * (1 - drawn));
    letDown->play();
  }
  host->draw(true);
  phase = Phase::Ready;
}

void ArcheryOnline::release(Context& ctx) {
  double const elapsed = archeryReleaseTime(aimTime, ctx.sinceUpdate(), ctx.settings->latencyMs);
  host->shoot(elapsed);
  if (target) target->stop();
  voice(ctx).stop();
  audio->playOnce(archerySound(archeryNumbered("bow_release_", randomInt(1, 4))), Bus::Effects, 0.0f, 1.0f, 1.0f,
                  1.0f, 0.0);
  archeryFadeStands(crowd.get(), crowdSecond.get(), 1.0f, 1.0);
  phase = Phase::Released;
}

void ArcheryOnline::help(Context& ctx) {
  Lang const& lang = *ctx.lang;
  voice(ctx).stop();
  voice(ctx).say(lang.get(ctx.keyReleases ? "archery.instructions" : "archery.instructions_presses"));
  voice(ctx).say(lang.get("archery.online_help"));
  if (phase == Phase::Ready) {
    voice(ctx).say(lang.format("archery.you_got", {Arg("n", myRoundScore)}));
    voice(ctx).say(lang.format("archery.you_need_1", {Arg("n", requirement)}));
  }
}

void ArcheryOnline::where(Context& ctx) {
  voice(ctx).say(levelName(ctx));
  if (std::string const turn = arrowText(ctx); !turn.empty()) voice(ctx).say(turn);
}

std::string ArcheryOnline::arrowText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  std::string const& who = host->currentPlayer();
  if (who.empty()) return {};
  int const n = host->currentArrow();
  if (isMe(who)) return lang.format("archery.online_your_arrow", {Arg("n", n)});
  return lang.format("archery.online_turn_arrow", {Arg("name", who), Arg("n", n)});
}

std::vector<std::string> ArcheryOnline::stillTrue(Context& ctx) {
  // The last shot first, said as past: it is not what happens now.
  std::vector<std::string> lines;
  if (!lastShot.empty()) lines.push_back(ctx.lang->format("archery.last_shot", {Arg("result", lastShot)}));
  if (std::string turn = arrowText(ctx); !turn.empty()) lines.push_back(std::move(turn));
  return lines;
}

std::string ArcheryOnline::title(Context& ctx) { return levelName(ctx); }

std::string ArcheryOnline::levelName(Context& ctx) const { return ctx.lang->get(gameId + ".name"); }

void ArcheryOnline::display(Context& ctx, Display& d) {
  d.title = title(ctx);
  Display::Target& t = d.target;
  t.shown = true;
  t.aiming = phase == Phase::Aiming;
  t.x = sweep.x;
  t.y = sweep.y;
  t.maxX = archery::kHalfWidth;
  t.maxY = archery::kTrembleCap;
  t.ring = archeryRingWidth(std::clamp(archeryLevel(gameId), 0, 2));
  t.rings = archery::kScoringRings;
  t.round = round + 1;
  t.rounds = archery::kRounds;
  t.arrowsLeft = std::max(4 - arrow, 0);
  t.roundScore = myRoundScore;
  t.required = requirement;
  Standing const* mine = myStanding();
  t.total = mine ? mine->total : 0;
}

bool ArcheryOnline::quitLocal(Context& ctx) {
  if (host->isOnline()) return false;
  // The draw is let down before the question hides the screen.
  if (phase == Phase::Drawing || phase == Phase::Aiming) {
    host->draw(true);
    abandonDraw();
  }
  // The question tells what leaving does, as at the card tables.
  bool const keeps = host->leavingKeeps(ctx);
  if (!keeps && warnBeforeLosing(ctx)) return true;
  Context* const c = &ctx;
  std::vector<MenuItem> items{
      {[c] { return c->lang->get("platform.yes"); },
       [this](Context& ctx) {
         leaveMatch(ctx);
         ctx.pop();
       }},
      {[c] { return c->lang->get("platform.no"); }, [](Context& ctx) { ctx.pop(); }},
  };
  std::string const question = keeps ? "archery.ask_leave" : "platform.ask_leave_lost";
  auto dialog = std::make_unique<MenuScreen>([c, question] { return c->lang->get(question); }, std::move(items), 1);
  dialog->dialog = true;
  ctx.push(std::move(dialog));
  return true;
}

void ArcheryOnline::pushPause(Context& ctx) {
  Context* const c = &ctx;
  bool const online = host->isOnline();
  std::vector<MenuItem> items{
      {[c] { return c->lang->get("platform.resume"); }, [](Context& ctx) { ctx.pop(); }},
      {[c] { return c->lang->get("platform.settings"); },
       [](Context& ctx) {
         if (ctx.openSettings) ctx.openSettings();
       }},
      {[c] { return c->lang->get("archery.online_give_up"); },
       [this](Context& ctx) {
         // Marked before the menu goes, so that the turn is not announced
         // again beneath it.
         gaveUp = true;
         ctx.deadline.stop();
         if (phase != Phase::Idle) {
           if (phase == Phase::Drawing || phase == Phase::Aiming) abandonDraw();
           phase = Phase::Idle;
         }
         host->quit();
         ctx.pop();
       }},
  };
  // While the list of saved matches is full, it is a step away, so that one
  // can be deleted to make room for this match.
  if (!online && savedListFull(ctx, host->gameId())) {
    items.push_back({[c] { return c->lang->get("platform.saved_title"); }, [this](Context& ctx) {
                       if (auto list = makeLocalSavedToDelete(ctx, archeryLocalGame(host->gameId()), this))
                         ctx.push(std::move(list));
                     }});
  }
  items.push_back(
      {[c, online] { return c->lang->get(online ? "platform.table_leave" : "platform.quit_game"); },
       [this](Context& ctx) {
         if (!host->isOnline() && !host->leavingKeeps(ctx) && !warnedUnsaved) {
           ctx.popTo(this);
           warnBeforeLosing(ctx);
           return;
         }
         leaveMatch(ctx);
         ctx.pop();
       }});
  ctx.push(std::make_unique<MenuScreen>([c] { return c->lang->get("platform.pause"); }, std::move(items), 0));
}

bool ArcheryOnline::warnBeforeLosing(Context& ctx) {
  if (warnedUnsaved) return false;
  warnedUnsaved = true;
  // The levels share one phrase.
  saySavedListFull(ctx, voice(ctx), "archery", ctx.lang->get("platform.leave_unsaved"));
  return true;
}

void ArcheryOnline::leaveMatch(Context& ctx) {
  // Marked before the menu or question goes, so that the screen beneath is
  // not resumed on the way out.
  leaving = true;
  ctx.deadline.stop();
  host->leave();
  // The way out stops the match's lines; the last shots' results not yet
  // heard are said once before the page beneath says its name.
  stopKeepingResults(ctx);
  if (!results.empty()) closeAfterSpeech = true;
}

bool ArcheryOnline::isMe(std::string const& name) const { return net::foldName(name) == net::foldName(myName); }

ArcheryOnline::Standing const* ArcheryOnline::myStanding() const {
  auto mine = standings.find(myName);
  if (mine == standings.end())
    mine = std::find_if(standings.begin(), standings.end(), [this](auto const& entry) { return isMe(entry.first); });
  return mine != standings.end() ? &mine->second : nullptr;
}

std::string ArcheryOnline::standingsText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  if (standings.empty()) return lang.get("archery.online_no_turn");
  struct Line {
    std::string name;
    Standing standing;
    std::size_t seat;
  };
  std::vector<Line> lines;
  for (auto const& [name, s] : standings) {
    auto const at = std::find(players.begin(), players.end(), name);
    lines.push_back({name, s, static_cast<std::size_t>(at - players.begin())});
  }
  // Highest total first, then seat order; names without a seat keep the
  // map's byte order after the seated ones.
  std::stable_sort(lines.begin(), lines.end(), [](Line const& l, Line const& r) {
    if (l.standing.total != r.standing.total) return l.standing.total > r.standing.total;
    return l.seat < r.seat;
  });
  std::string text;
  for (Line const& line : lines) {
    if (!text.empty()) text += "; ";
    text += lang.format("archery.online_score", {Arg("name", line.name), Arg("n", line.standing.total)});
    if (line.standing.out) {
      text += ", " + lang.get("archery.online_score_out");
    } else if (line.standing.roundScore > 0 && line.standing.roundScore != line.standing.total) {
      text += ", " + lang.format("archery.online_score_round", {Arg("n", line.standing.roundScore)});
    }
  }
  return text + ".";
}

int ArcheryOnline::randomInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

std::unique_ptr<Screen> makeArcheryTable(Context& ctx, Screen* parent, std::unique_ptr<ArcheryHost> host) {
  return std::make_unique<ArcheryOnline>(ctx, parent, std::move(host));
}

}  // namespace orv
