/*
 * Builds the engines, groups, effects reverb and stereo bus panners of the game's sound, puts each
 * output on a card, and keeps both going from frame to frame. A sound's bus leads to a group, the
 * group to the engine that outputOf names, and a card whose mask holds that output's bit mixes the
 * engine. start has to come first: until it sets ready, engine and group give null and output
 * switches do nothing. Graph changes gather on the main thread until publish commits them, which
 * update does once per frame.
 */
#include "audio/audio_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "audio/sdl_backend.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/program_dir.h"
#include "base/steady_clock.h"

namespace orv {

namespace {

// None passes as index 0; a value of 9 or more gives nothing, so that group returns null instead
// of reading past the array.
std::optional<unsigned> busIndex(Bus bus) {
  auto i = static_cast<std::uint32_t>(bus);
  if (i >= kBusCount) return std::nullopt;
  return i;
}

}  // namespace

// The default takes in Effects, Ambience, EffectsDry, Dealer and None, so a bus without a role of
// its own is heard on Main.
Output outputOf(Bus bus) {
  switch (bus) {
    case Bus::Music: return Output::Music;
    case Bus::VoiceChat: return Output::VoiceChat;
    case Bus::Notifications: return Output::Notifications;
    case Bus::Stream: return Output::Stream;
    default: return Output::Main;
  }
}

AudioEngine::AudioEngine() : AudioEngine(std::make_unique<audio::SdlBackend>()) {}

AudioEngine::AudioEngine(std::unique_ptr<audio::DeviceBackend> backend)
    : backend(std::move(backend)) {}

// Devices and threads stop before anything they read is released.
AudioEngine::~AudioEngine() {
  // The loader and the one-shots go first, then the cards, so that no mix is running when the
  // graph is taken down. Panners, groups and reverbs go before the engines they were made on, and
  // the renderer last, because the panners were given a plain pointer to it.
  loader.reset();
  oneShots.clear();
  keepers.clear();
  for (auto& c : cards) closeCard(*c);
  cards.clear();
  for (auto& p : busPanners) p.reset();
  for (auto& g : groups) g.reset();
  for (auto& r : reverbs) r.reset();
  for (auto& e : engines) e.reset();
  resources.reset();
  backend.reset();
  steam.reset();
}

void AudioEngine::start(std::vector<std::string> const& outputs) {
  systemStarted = backend->open();
  if (systemStarted) {
    // A default device below 44100 Hz, say a headset at 16000, leaves the rate at 48000, so one
    // poor device does not lower the quality of every engine.
    auto format = backend->defaultFormat(false);
    if (format && format->rate >= 44100) rate = format->rate;
  }
  // Set before the calls below, since setOutputs returns at once and engine() gives null while it
  // is false.
  ready = true;
  buildEngines();
  std::vector<std::pair<Output, std::string>> settings;
  for (unsigned i = 0; i < kOutputCount; ++i) {
    current[i] = std::string(1, '\x01');  // equal to no setting, so the switch happens
    // An output missing from a short settings list gets the empty setting, which means the default
    // device.
    settings.emplace_back(static_cast<Output>(i), i < outputs.size() ? outputs[i] : std::string());
  }
  setOutputs(settings);

  // With the binaural renderer, the buses of plain sounds pass a stereo
  // panner in front of their group.
  steam = SteamAudio::create(paths::programDir(), rate);
  if (!steam) return;
  log::write("audio: binaural, " + steam->describe());
  for (Bus bus : {Bus::Effects, Bus::Ambience, Bus::Music, Bus::Notifications, Bus::Stream}) {
    auto b = static_cast<unsigned>(bus);
    auto panner = std::make_unique<Panner>(engine(outputOf(bus)), steam.get(), &binaural, 2);
    if (!panner->ok()) continue;
    // The panner feeds the group rather than the endpoint, so the bus volume still applies to what
    // it has placed. A bus whose panner failed keeps a null entry.
    panner->node()->attach(groups[b].get());
    busPanners[b] = std::move(panner);
  }
}

void AudioEngine::buildEngines() {
  resources = std::make_unique<audio::ResourceCache>(rate);
  loader = std::make_unique<audio::SoundLoader>(rate);
  for (auto& e : engines) e = std::make_unique<audio::Engine>(rate);
  for (unsigned b = 0; b < kBusCount; ++b) {
    audio::Engine& e = *engines[static_cast<unsigned>(outputOf(static_cast<Bus>(b)))];
    groups[b] = audio::makeNode<audio::Group>(e);
    groups[b]->attach(&e.endpoint());
  }
  // The room of the effects, between their group and the Main endpoint.
  audio::Engine& main = *engines[static_cast<unsigned>(Output::Main)];
  auto reverb = std::make_unique<Reverb>(&main);
  // Without a reverb the effects group stays attached to the Main endpoint, as the loop above left
  // it, and plays dry.
  if (!reverb->ok()) return;
  reverb->node()->attach(&main.endpoint());
  auto effects = static_cast<unsigned>(Bus::Effects);
  groups[effects]->attach(reverb->node());
  reverbs[effects] = std::move(reverb);
}

void AudioEngine::setOutput(Output output, std::string const& setting) {
  setOutputs({{output, setting}});
}

void AudioEngine::setOutputs(std::vector<std::pair<Output, std::string>> const& settings) {
  logSilent(switchOutputs(settings));
}

// Said once for all the outputs, which usually share the one failed card.
void AudioEngine::logSilent(std::vector<std::string> const& silent) {
  // Three names read as "main, music and stream": a comma before each but the first and the last,
  // which gets "and".
  if (silent.size() == 1) {
    log::write("audio: no card would open, the output " + silent[0] + " is mixed without sound");
  } else if (!silent.empty()) {
    std::string names;
    for (std::size_t i = 0; i < silent.size(); ++i)
      names += (i == 0 ? "" : i + 1 == silent.size() ? " and " : ", ") + silent[i];
    log::write("audio: no card would open, the outputs " + names + " are mixed without sound");
  }
}

// Works in two passes: first every setting is resolved and its card opened, then all the outputs
// that really change are moved at once. The old cards keep playing while new ones open, and a slow
// card costs one wait rather than one per output.
std::vector<std::string> AudioEngine::switchOutputs(
    std::vector<std::pair<Output, std::string>> const& settings) {
  std::vector<std::string> silent;
  if (!ready || !resources || cardsStopped) return silent;
  struct Move {
    unsigned output;
    Card* card;
    std::string id;
  };
  std::vector<Move> moves;
  std::uint32_t bits = 0;
  for (auto const& [output, setting] : settings) {
    auto i = static_cast<std::uint32_t>(output);
    if (i >= kOutputCount) continue;
    std::string id = resolve(setting);
    Card* c = card(id);
    // A named card that fails falls back to the default device. If that fails too, or was the one
    // asked for, the output is marked cardless and goes to "off".
    if (!c && !id.empty()) {
      log::write("audio: the card " + id + " would not open, the default one instead");
      id.clear();
      c = card(id);
    }
    cardless[i] = !c;
    if (!c) {
      // Without a device the output is still mixed, so that its sounds end.
      silent.push_back(outputName(output));
      id = "off";
      c = card(id);
    }
    if (!c || id == current[i]) continue;
    moves.push_back({i, c, id});
    // One bit per output to move: Main (0) and Music (2) together give 1 + 4 = 5.
    bits |= 1u << i;
  }
  if (moves.empty()) return silent;
  // The old cards give up the outputs before the new ones get the bits; the other way round, two
  // threads could mix one engine at the same time.
  handOver(bits);
  for (Move const& move : moves) {
    move.card->mask.fetch_or(1u << move.output);
    current[move.output] = move.id;
  }
  // A card opened above has no output in its mask until the loop has run, so unused cards are
  // looked for only now.
  closeUnused();
  return silent;
}

bool AudioEngine::unheard() const {
  return std::find(cardless.begin(), cardless.end(), true) != cardless.end();
}

std::string AudioEngine::outputsText() {
  auto devices = outputDevices();
  std::array<std::string, kOutputCount> chosen;
  for (unsigned i = 0; i < kOutputCount; ++i) {
    std::string const& id = current[i];
    // Asked before the id, because a cardless output also has "off" as its current card and would
    // look like the player's own choice.
    if (cardless[i]) {
      chosen[i] = "no card";
    } else if (id.empty()) {
      chosen[i] = "default device";
    } else if (id == "off") {
      chosen[i] = "off";
    } else {
      chosen[i] = id;
      for (auto const& [name, text] : devices)
        if (text == id) chosen[i] = name;
    }
  }
  if (std::all_of(chosen.begin(), chosen.end(), [&](std::string const& c) { return c == chosen[0]; })) return chosen[0];
  std::string out;
  for (unsigned i = 0; i < kOutputCount; ++i)
    out += (i == 0 ? "" : ", ") + outputName(static_cast<Output>(i)) + ": " + chosen[i];
  return out;
}

std::string outputName(Output output) {
  switch (output) {
    case Output::Main: return "main";
    case Output::Notifications: return "notifications";
    case Output::Music: return "music";
    case Output::VoiceChat: return "voice chat";
    case Output::Stream: return "stream";
  }
  return "?";
}

std::vector<std::pair<std::string, std::string>> AudioEngine::outputDevices() {
  std::vector<std::pair<std::string, std::string>> list;
  if (!systemStarted) return list;
  auto names = backend->devices(false);
  if (!names) return list;
  for (auto const& name : *names) list.emplace_back(name, audio::deviceIdText(name));
  return list;
}

std::vector<std::string> AudioEngine::outputs() {
  std::vector<std::string> names;
  for (auto const& device : outputDevices()) names.push_back(device.first);
  return names;
}

// Turns a setting into a device id text. "name:Headset" is matched by the name after the
// five-letter prefix, other text by id. A device no longer listed gives the empty id, the default
// device.
std::string AudioEngine::resolve(std::string const& setting) {
  if (setting.empty()) return "";
  if (setting == "off") return "off";
  bool byName = setting.starts_with("name:");
  for (auto const& [name, id] : outputDevices()) {
    if (byName ? name == setting.substr(5) : id == setting) return id;
  }
  log::write("audio: the card " + setting + " is gone, the default one instead");
  return "";
}

// Each percent below 100 takes off 0.3 dB: 100 gives a gain of 1, 50 gives -15 dB or about 0.178,
// and 1 gives -29.7 dB or about 0.033. Zero and below are silent, and values above 100 count as
// 100.
void AudioEngine::setBusVolume(Bus bus, int percent) {
  float gain = 0.0f;
  if (percent >= 1) {
    int p = std::min(percent, 100);
    gain = static_cast<float>(std::pow(10.0, ((p - 100) * 0.3) / 20.0));
  }
  if (auto* g = group(bus)) g->setGain(std::max(gain, 0.0f));
}

// NaN and infinity become silence, as do negative gains; there is no upper limit, so a gain above
// 1 amplifies.
void AudioEngine::setBusLinear(Bus bus, float gain) {
  if (auto* g = group(bus)) g->setGain(std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f);
}

void AudioEngine::update() {
  std::erase_if(oneShots, [](std::unique_ptr<Sound> const& s) {
    // A delayed one-shot is not playing yet either, so without the first test it would be freed
    // before it was heard.
    return !s->waitingToStart() && (s->atEnd() || !s->isPlaying());
  });
  takeReady();
  // The frame's graph changes reach the mixes together.
  publish();
  // After the publication, which lets go of the sounds the mixes are done with.
  trimIdle();

  std::int64_t now = steadyNanos();
  if (now - lastReport < 5'000'000'000) return;
  lastReport = now;
  for (auto const& c : cards) {
    if (!c->device) continue;
    // Reading and clearing in one step loses nothing that the mixing thread adds in between. The
    // counters are cleared even when no line is written, so the longest times belong to this
    // interval alone.
    std::uint32_t slow = c->slowMixes.exchange(0, std::memory_order_relaxed);
    std::uint32_t late = c->lateCalls.exchange(0, std::memory_order_relaxed);
    std::int64_t mix = c->longestMix.exchange(0, std::memory_order_relaxed);
    std::int64_t gap = c->longestGap.exchange(0, std::memory_order_relaxed);
    std::int64_t period = c->period.load(std::memory_order_relaxed);
    if (slow < 1 && late < 1) continue;
    auto ms = [](std::int64_t us) { return std::to_string(static_cast<double>(us) / 1000.0); };
    log::write("audio: " + c->device->name() + ": in 5 s, " + std::to_string(slow) +
               " mixes over half their time, " + std::to_string(late) +
               " calls over 15 ms after the one before (the longest gap " + ms(gap) +
               " ms), the longest mix " + ms(mix) + " ms of " + ms(period) + " ms");
  }
}

void AudioEngine::publish() {
  // The engines are null until start has built them, so an earlier call does nothing.
  for (auto& e : engines)
    if (e) e->commit();
}

// Reports the default microphone's channel count first and replaces it only when the id is found.
// So an empty or unknown id returns false with a count that still fits the default device, or 0
// when no format is known.
bool AudioEngine::findInput(std::string const& id, std::string* deviceName, unsigned int* channels) {
  auto report = [channels](std::optional<audio::DeviceFormat> const& format) {
    if (channels) *channels = format ? format->channels : 0;
  };
  report(systemStarted ? backend->defaultFormat(true) : std::nullopt);
  if (id.empty() || !systemStarted) return false;
  auto names = backend->devices(true);
  if (!names) return false;
  for (auto const& name : *names) {
    if (audio::deviceIdText(name) != id) continue;
    if (deviceName) *deviceName = name;
    report(backend->format(name, true));
    return true;
  }
  return false;
}

std::unique_ptr<audio::CaptureDevice> AudioEngine::openInput(std::string const& name, unsigned channels,
                                                            audio::DeviceBackend::CaptureCallback callback,
                                                            void* user) {
  if (!ready || !systemStarted || !callback) return nullptr;
  // 480 frames at 48000 Hz make the 10 ms period.
  return backend->openCapture(name, 48000, channels, 480, callback, user);
}

audio::Engine* AudioEngine::engine(Output output) {
  auto i = static_cast<std::uint32_t>(output);
  return ready && i < kOutputCount ? engines[i].get() : nullptr;
}

audio::Group* AudioEngine::group(Bus bus) {
  auto i = busIndex(bus);
  return ready && i ? groups[*i].get() : nullptr;
}

bool AudioEngine::binauralAvailable() const { return steam != nullptr; }

std::string const& AudioEngine::currentCard(Output output) const {
  // The remainder keeps the index inside the array: an output of 5 reads the entry of Main.
  return current[static_cast<std::uint32_t>(output) % kOutputCount];
}

void AudioEngine::setPlace(Place place) {
  // A place set before start is dropped, not remembered, as no reverb exists yet.
  if (!ready) return;
  for (auto& r : reverbs)
    if (r) r->setPlace(place);
}

}  // namespace orv
