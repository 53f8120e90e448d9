#pragma once
// The one audio system of the core: five output roles, each mixed by an
// engine of its own and played by the device its setting names (or by a
// pacing thread that throws the mix away, for "off"); nine buses, each a
// group on the engine of its output; the sounds (sound.h) and their caches.
//
// Threads: everything here runs on the main thread except the mixes, which
// run on each open device's audio thread and on the pacing thread. They meet
// the main thread only through atomics: each card's output mask, mix counter
// and timing counters, the pacing thread's stop flag and the binaural switch.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/device_backend.h"
#include "audio/engine.h"
#include "audio/group.h"
#include "audio/panner.h"
#include "audio/place.h"
#include "audio/resource_cache.h"
#include "audio/sound_loader.h"
#include "audio/reverb.h"
#include "audio/sound.h"
#include "audio/steam_audio.h"

namespace orv {

namespace audio {
class DataSource;
class Pull;
}

// The mixing bus of a sound. Callers pass only 1 to 8.
enum class Bus : std::uint32_t {
  None = 0,
  Effects = 1,
  Ambience = 2,
  Music = 3,
  VoiceChat = 4,
  Notifications = 5,
  Stream = 6,
  EffectsDry = 7,
  Dealer = 8,
};

// An output role: the index into the settings' "outputs" array.
enum class Output : std::uint32_t {
  Main = 0,
  Notifications = 1,
  Music = 2,
  VoiceChat = 3,
  Stream = 4,
};

constexpr unsigned kOutputCount = 5;
constexpr unsigned kBusCount = 9;

Output outputOf(Bus bus);
// The output's name in the debug log: "main", "voice chat".
std::string outputName(Output output);

class AudioEngine {
 public:
  // One open playback device, or the pacing card of "off".
  struct Card {
    std::string id;  // device id text: empty for the default device, "off" for pacing
    AudioEngine* engine = nullptr;
    std::unique_ptr<audio::PlaybackDevice> device;  // null for "off"
    std::atomic<std::uint32_t> mask{0};             // bit i: mixes the engine of output i
    std::atomic<std::uint64_t> mixes{0};
    std::vector<float> buffer;  // one read of an engine: 4096 stereo frames
    std::thread thread;         // the pacing thread of "off"
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> longestMix{0};  // microseconds, since the last report
    std::atomic<std::int64_t> period{0};      // microseconds, the last mixed period
    std::atomic<std::int64_t> longestGap{0};  // microseconds, since the last report
    std::atomic<std::uint32_t> slowMixes{0};
    std::atomic<std::uint32_t> lateCalls{0};
    std::int64_t lastCall = 0;  // steady-clock ns; the mixing thread's own
  };

  // Uses the machine's audio system (SDL), touched only from start().
  AudioEngine();
  // Uses the given audio system (tests pass a FakeBackend).
  explicit AudioEngine(std::unique_ptr<audio::DeviceBackend> backend);
  ~AudioEngine();
  AudioEngine(AudioEngine const&) = delete;
  AudioEngine& operator=(AudioEngine const&) = delete;

  // Once: builds the engines, opens the five outputs' devices and starts the
  // binaural renderer when its library is there.
  void start(std::vector<std::string> const& outputs);
  void setOutput(Output output, std::string const& setting);
  // Switches several outputs, each as setOutput does, handing them over from
  // their old cards together: one wait for all, however many cards stall.
  void setOutputs(std::vector<std::pair<Output, std::string>> const& settings);
  std::vector<std::string> outputs();
  // (name, id text) of each playback device.
  std::vector<std::pair<std::string, std::string>> outputDevices();
  std::string resolve(std::string const& setting);
  Card* card(std::string const& id);
  void closeUnused();
  // For a host that said goodbye: every card stops and closes, so that no
  // mixing thread goes on using the processor, and none opens again. Sounds
  // are still made and published, mixed by nobody.
  void stopCards();
  void setBusVolume(Bus bus, int percent);
  void setBusLinear(Bus bus, float gain);
  // Once per frame: frees ended one-shots, publishes the frame's changes of
  // the mixing graphs (sounds made or freed reach the mix here) and writes
  // the timing report.
  void update();
  // Publishes the graph changes made since the last publication, so that a
  // sound a key started is heard without waiting for the next frame.
  void publish();
  // Capture device of a device id text for voice chat: its name goes to
  // *deviceName and its channel count to *channels.
  bool findInput(std::string const& id, std::string* deviceName, unsigned int* channels);
  // Voice chat's microphone: a capture device by name ("" for the system
  // default) delivering `channels` float channels at 48 kHz in 10 ms
  // periods to `callback` on its own thread, not yet started. Null before
  // start, without an audio system, or when it would not open.
  std::unique_ptr<audio::CaptureDevice> openInput(std::string const& name, unsigned channels,
                                                  audio::DeviceBackend::CaptureCallback callback,
                                                  void* user);
  audio::Engine* engine(Output output);
  audio::Group* group(Bus bus);
  // Whether the binaural renderer started (3-D audio can be switched on).
  bool binauralAvailable() const;
  // The player's 3-D switch, read by every panner on the audio threads.
  std::atomic<bool>& binauralFlag() { return binaural; }

  bool isReady() const { return ready; }
  unsigned sampleRate() const { return rate; }
  // The device id text of the card that mixes an output.
  std::string const& currentCard(Output output) const;
  // True when some output is mixed in silence because no card would open
  // for it (not because the player chose "off"): its sounds are not heard.
  bool unheard() const;
  // What each output plays on, for the log: "default device" for all five,
  // or "main: Headset, music: off, ..." when they differ.
  std::string outputsText();
  std::vector<std::unique_ptr<Card>> const& openCards() const { return cards; }

  // Sounds. Every factory returns nothing while the engine is not ready and
  // for a missing or undecodable file, and logs nothing.
  std::unique_ptr<Sound> load(std::filesystem::path const& path, Bus bus, bool stream);
  std::unique_ptr<Sound> open(std::filesystem::path const& path, Bus bus, bool stream);
  // Decodes the folder's small sound files ahead, on the sound loader's
  // threads, and returns at once (a file played before its turn there is
  // decoded as it is played).
  void preloadFolder(std::filesystem::path const& folder, unsigned long maxBytes = audio::kPreloadBytes);
  // Decodes the folder's sound files ahead on the sound loader's thread
  // and returns at once; the frames take each file in as it is finished.
  // Nothing without an audio system.
  void prepareFolder(audio::FolderRequest request);
  // Whether every file of a folder asked for with prepareFolder is in the
  // caches, so that no sound of it decodes in a frame; true without an
  // audio system (nothing is decoded then).
  bool prepared(std::filesystem::path const& folder);
  // The loader, made with the engines (null before); tests hold it back.
  audio::SoundLoader* soundLoader() { return loader.get(); }
  // The most bytes of decoded sound kept for later while no sound plays
  // them: past it, each frame, those used longest ago are let go and
  // decoded again when next wanted. Each game's sounds fit with the menus'.
  static constexpr std::size_t kMaxIdleSoundBytes = 128 * 1024 * 1024;
  void setMaxIdleSoundBytes(std::size_t bytes) { maxIdle = bytes; }
  // The bytes of decoded sound the caches hold that no sound plays.
  std::size_t idleSoundBytes() const;
  std::unique_ptr<Panner> placer(Bus bus);
  std::unique_ptr<Sound> loadPlaced(std::filesystem::path const& path, Bus bus);
  std::shared_ptr<std::vector<float> const> monoLoop(std::filesystem::path const& path);
  std::vector<float> decodeLoop(std::filesystem::path const& path, unsigned channels);
  std::unique_ptr<Sound> loadSides(std::filesystem::path const& path, Bus bus, float centre);
  void playOnceSides(std::filesystem::path const& path, Bus bus, float centre, float volume);
  std::unique_ptr<Sound> fromPcm(std::shared_ptr<std::vector<short> const> pcm, int rate, Bus bus);
  // The source is the caller's and must outlive the sound.
  std::unique_ptr<Sound> fromDataSource(audio::DataSource* source, Bus bus);
  // A live voice that the mixing thread pulls (audio/pull_source.h), placed
  // through a mono panner of the bus when one can be made (binaural with the
  // renderer), else played plainly on the bus. The sound shares the
  // producer and lets it go on the main thread.
  std::unique_ptr<Sound> fromPull(std::shared_ptr<audio::Pull> pull, Bus bus);
  void playOnce(std::filesystem::path const& path, Bus bus, float pan, float volume, float pitch,
                float distance, double delay);
  double lengthOf(std::filesystem::path const& path);
  // The room of the Effects bus's reverb.
  void setPlace(Place place);

 private:
  static void deviceCallback(void* user, float* out, unsigned frames);
  static void pace(Card* card, unsigned rate);
  void mix(Card& card, float* out, unsigned frames);
  void handOver(std::uint32_t bits);
  // setOutputs without its log line: the names of the outputs that no card
  // would open for.
  std::vector<std::string> switchOutputs(std::vector<std::pair<Output, std::string>> const& settings);
  // The one line for outputs mixed without sound.
  static void logSilent(std::vector<std::string> const& silent);
  void buildEngines();
  std::unique_ptr<Card> newCard(std::string const& id);
  std::unique_ptr<Card> openDevice(std::string const& id);
  void closeCard(Card& card);
  std::unique_ptr<Sound> makeSound(audio::Engine& engine, std::unique_ptr<audio::DataSource> source,
                                   audio::DataSource& reads, unsigned channels);
  void attachPlain(Sound& sound, Bus bus);
  std::shared_ptr<audio::DecodedAudio const> keep(std::filesystem::path const& path);
  // Moves what the sound loader finished into the caches.
  void takeReady();
  // A cache's entry: the decoded sound and when it was last used.
  template <typename T>
  struct Kept {
    std::shared_ptr<T const> sound;
    std::uint64_t usedAt = 0;
  };
  template <typename T>
  using Cache = std::map<std::string, Kept<T>, std::less<>>;
  // The entry's sound, marked used now.
  template <typename T>
  std::shared_ptr<T const> const& use(Kept<T>& kept);
  // Keeps `sound` under `key` unless the key is kept already; either way
  // the key's entry is marked used now. Returns the entry's sound.
  template <typename T>
  std::shared_ptr<T const> const& put(Cache<T>& cache, std::string key, std::shared_ptr<T const> sound);
  // Lets go of the idle entries used longest ago, past maxIdle.
  void trimIdle();

  std::unique_ptr<audio::DeviceBackend> backend;
  bool systemStarted = false;  // the machine's audio system opened: devices can be listed and opened
  std::unique_ptr<audio::ResourceCache> resources;
  std::array<std::unique_ptr<audio::Engine>, kOutputCount> engines;
  std::vector<std::unique_ptr<Card>> cards;
  std::int64_t lastReport = 0;
  std::array<std::string, kOutputCount> current;
  std::array<bool, kOutputCount> cardless{};  // mixed in silence for want of a card
  unsigned rate = 48000;
  Cache<std::vector<float>> monoCache;
  Cache<std::vector<float>> sidesCache;
  std::unique_ptr<SteamAudio> steam;  // the binaural renderer, when it started
  std::atomic<bool> binaural{true};
  // Stereo panners in front of the groups of Effects, Ambience, Music,
  // Notifications and Stream, made only with the renderer.
  std::array<std::unique_ptr<Panner>, kBusCount> busPanners;
  std::array<audio::NodePtr<audio::Group>, kBusCount> groups;
  std::array<std::unique_ptr<Reverb>, kBusCount> reverbs;  // only Effects has one
  std::vector<std::unique_ptr<Sound>> oneShots;
  // Decoded files kept resident so that the next load decodes nothing.
  Cache<audio::DecodedAudio> keepers;
  std::uint64_t uses = 0;  // the clock of the entries' last use
  // The bytes of every entry of the three caches, in use or not: while
  // under maxIdle, the idle ones are too and nothing is looked through.
  std::size_t keptBytes = 0;
  std::size_t maxIdle = kMaxIdleSoundBytes;
  std::unique_ptr<audio::SoundLoader> loader;  // made with the engines
  bool ready = false;
  bool cardsStopped = false;  // stopCards ran
};

}  // namespace orv
