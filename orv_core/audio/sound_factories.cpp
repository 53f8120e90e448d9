// The sound factories of the audio engine, its one-shots and its caches of
// decoded files.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/audio_file.h"
#include "audio/buffer_source.h"
#include "audio/pull_source.h"
#include "audio/sound_shapes.h"
#include "audio/stream_source.h"

namespace orv {

namespace {

// Counts the sample data alone, so 96000 samples are 384000 bytes. put() adds this number to
// keptBytes and trimIdle() takes the same number off again, which holds because a cached sound is
// const and never changes size.
template <typename T>
std::size_t bytesOf(T const& sound) {
  if constexpr (std::is_same_v<T, audio::DecodedAudio>)
    return sound.samples.size() * sizeof(float);
  else
    return sound.size() * sizeof(float);
}

// An entry's bytes when only its cache holds it, else 0.
template <typename T>
std::size_t idleBytes(std::shared_ptr<T const> const& kept) {
  // The pointer comes by reference, so looking adds no owner: a count of 1 is the cache itself,
  // and any copy held elsewhere makes the entry count as 0.
  return kept.use_count() == 1 ? bytesOf(*kept) : 0;
}

}  // namespace

template <typename T>
std::shared_ptr<T const> const& AudioEngine::use(Kept<T>& kept) {
  // Each use gets a higher stamp than the one before, and trimIdle() sorts by it. The reference
  // returned points into the cache entry, so it is good only until that entry is erased.
  kept.usedAt = ++uses;
  return kept.sound;
}

template <typename T>
std::shared_ptr<T const> const& AudioEngine::put(Cache<T>& cache, std::string key, std::shared_ptr<T const> sound) {
  // A key already present keeps its first sound and the new one is dropped, as when the loader
  // delivers a file that was meanwhile decoded on demand. Callers must pass a sound that is not
  // null, since its size is read.
  auto const [at, made] = cache.try_emplace(std::move(key));
  if (made) {
    // The size is read before the next line moves the pointer away. Only a new entry is counted,
    // so a duplicate key never adds its bytes twice.
    keptBytes += bytesOf(*sound);
    at->second.sound = std::move(sound);
  }
  return use(at->second);
}

// `reads` is what the node plays and `source` is only the ownership of it, which may be null when
// the caller keeps the source. The node holds a reference, so the source has to outlive it. The
// sound comes back unattached; each factory connects it.
std::unique_ptr<Sound> AudioEngine::makeSound(audio::Engine& engine,
                                              std::unique_ptr<audio::DataSource> source,
                                              audio::DataSource& reads, unsigned channels) {
  std::unique_ptr<Sound> sound(new Sound);
  sound->source = std::move(source);
  sound->sound = audio::makeNode<audio::SoundNode>(engine, reads, channels);
  return sound;
}

// A plain sound feeds its bus's stereo panner when the bus has one, else its group.
void AudioEngine::attachPlain(Sound& sound, Bus bus) {
  auto i = static_cast<std::uint32_t>(bus);
  // The bus's number indexes both arrays. Callers have already turned away a bus without a group.
  audio::Node* target = busPanners[i] ? busPanners[i]->node() : groups[i].get();
  sound.sound->attach(target);
}

// Decodes a file at most once while its entry stays in the cache. A failed decode is not
// remembered, so the next call tries again.
std::shared_ptr<audio::DecodedAudio const> AudioEngine::keep(std::filesystem::path const& path) {
  std::string key = path.string();
  auto found = keepers.find(key);
  if (found != keepers.end()) return use(found->second);
  auto decoded = resources->get(path);
  // The pointer is copied in, not moved, because it is still returned below.
  if (decoded) put(keepers, std::move(key), decoded);
  return decoded;
}

std::unique_ptr<Sound> AudioEngine::open(std::filesystem::path const& path, Bus bus, bool stream) {
  if (!group(bus)) return nullptr;
  std::unique_ptr<audio::DataSource> source;
  // A file decoded ahead plays from memory even when asked to stream:
  // opening it again would read the disk in the caller's frame.
  auto const kept = stream ? keepers.find(path.string()) : keepers.end();
  // Called for its stamp alone, so that a kept file played by a streaming request also counts as
  // recently used.
  if (kept != keepers.end()) use(kept->second);
  if (stream && kept == keepers.end()) {
    source = audio::StreamSource::open(path, rate);
  } else if (auto decoded = kept != keepers.end() ? kept->second.sound : resources->get(path)) {
    source = std::make_unique<audio::BufferSource>(decoded, decoded->samples.data(),
                                                   decoded->frames(), decoded->channels, decoded->rate);
  }
  if (!source) return nullptr;
  // The reference is taken before the pointer is moved: within one call the order of `*source` and
  // the move is not fixed, and the pointer could already be null.
  audio::DataSource& reads = *source;
  auto sound = makeSound(*engine(outputOf(bus)), std::move(source), reads, 2);
  attachPlain(*sound, bus);
  return sound;
}

std::unique_ptr<Sound> AudioEngine::load(std::filesystem::path const& path, Bus bus, bool stream) {
  if (!group(bus)) return nullptr;
  // Goes through the cache first, so the decoded file stays in memory after this sound is gone and
  // a later play finds it there.
  if (!stream && !keep(path)) return nullptr;
  return open(path, bus, stream);
}

void AudioEngine::preloadFolder(std::filesystem::path const& folder, unsigned long maxBytes) {
  if (!ready) return;
  // On the loader's threads, while the game goes on: a sound wanted before
  // its turn there is decoded when it is played.
  if (loader) {
    // The loader ignores a folder it was asked for before, so a second call with another maxBytes
    // changes nothing.
    loader->request({.folder = folder, .maxBytes = maxBytes});
    return;
  }
  // With an error code the iterator does not throw: a folder that is missing or cannot be read
  // just ends the loop.
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (audio::preloadable(*it, maxBytes)) keep(it->path());
  }
}

void AudioEngine::prepareFolder(audio::FolderRequest request) {
  if (!ready || !loader) return;
  loader->request(std::move(request));
}

bool AudioEngine::prepared(std::filesystem::path const& folder) {
  // Without a loader nothing is ever pending, so a caller that waits for true does not wait
  // forever.
  if (!ready || !loader) return true;
  // The loader hands every file of a folder over before it counts the
  // folder finished: a take after the answer holds them all.
  bool const done = loader->finished(folder);
  takeReady();
  return done;
}

void AudioEngine::takeReady() {
  if (!loader) return;
  for (auto& sound : loader->take()) {
    if (sound.plain) {
      // Both caches get the same decoded sound. This one goes first, since the next line moves the
      // pointer out.
      resources->put(sound.key, sound.plain);
      put(keepers, sound.key, std::move(sound.plain));
    }
    if (sound.mono) put(monoCache, sound.key, std::move(sound.mono));
    // The key must be spelled exactly as loadSides() builds it. A centre of 0.5 gives "|0.500000"
    // after the path; centres that agree to six decimals share an entry.
    if (sound.sides) put(sidesCache, sound.key + "|" + std::to_string(sound.centre), std::move(sound.sides));
  }
}

std::size_t AudioEngine::idleSoundBytes() const {
  std::size_t n = 0;
  for (auto const& [key, kept] : keepers) n += idleBytes(kept.sound);
  for (auto const& [key, kept] : monoCache) n += idleBytes(kept.sound);
  for (auto const& [key, kept] : sidesCache) n += idleBytes(kept.sound);
  return n;
}

void AudioEngine::trimIdle() {
  // keptBytes covers idle and held entries alike, so it is never below the idle total. When it is
  // within the limit, the walk over all three caches can be skipped.
  if (keptBytes <= maxIdle) return;
  std::size_t idle = idleSoundBytes();
  if (idle <= maxIdle) return;
  // The idle entries, those used longest ago first, each with the way to
  // erase it from its cache.
  struct Entry {
    std::uint64_t usedAt;
    std::size_t bytes;
    std::function<void()> erase;
  };
  std::vector<Entry> entries;
  auto const gather = [&](auto& cache) {
    // Nothing is erased while gathering. Each entry saves its iterator for later, which relies on
    // an erase leaving the iterators to other entries valid.
    for (auto it = cache.begin(); it != cache.end(); ++it)
      if (std::size_t const bytes = idleBytes(it->second.sound))
        entries.push_back({it->second.usedAt, bytes, [&cache, it] { cache.erase(it); }});
  };
  gather(keepers);
  gather(monoCache);
  gather(sidesCache);
  std::sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) { return a.usedAt < b.usedAt; });
  // With a limit of 100 and idle entries of 40, 50 and 30 bytes, oldest first, the total is 120;
  // erasing the 40 leaves 80 and the loop stops. Sounds still held elsewhere are not in the list,
  // so the caches may stay above the limit.
  for (Entry const& e : entries) {
    if (idle <= maxIdle) break;
    idle -= e.bytes;
    keptBytes -= e.bytes;
    e.erase();
  }
}

// Null means the bus has no group or the panner could not be made; callers then fall back to a
// plain sound or give up.
std::unique_ptr<Panner> AudioEngine::placer(Bus bus) {
  audio::Group* g = group(bus);
  if (!g) return nullptr;
  // EffectsDry sounds are never rendered binaurally.
  SteamAudio const* renderer = bus == Bus::EffectsDry ? nullptr : steam.get();
  auto panner = std::make_unique<Panner>(engine(outputOf(bus)), renderer, &binaural, 1);
  if (!panner->ok()) return nullptr;
  panner->node()->attach(g);
  return panner;
}

std::unique_ptr<Sound> AudioEngine::loadPlaced(std::filesystem::path const& path, Bus bus) {
  auto panner = placer(bus);
  if (!panner) return load(path, bus, false);
  auto mono = monoLoop(path);
  if (!mono) return nullptr;
  auto source = std::make_unique<audio::BufferSource>(mono, mono->data(), mono->size(), 1, rate);
  audio::DataSource& reads = *source;
  auto sound = makeSound(*engine(outputOf(bus)), std::move(source), reads, 1);
  sound->pcm = std::move(mono);
  // The node is attached before the panner moves into the sound, as the local pointer is null
  // afterwards.
  sound->sound->attach(panner->node());
  sound->panner = std::move(panner);
  return sound;
}

std::shared_ptr<std::vector<float> const> AudioEngine::monoLoop(std::filesystem::path const& path) {
  std::string key = path.string();
  auto found = monoCache.find(key);
  if (found != monoCache.end()) return use(found->second);
  // Decodes on the calling thread when the loader has not delivered this loop yet. An empty result
  // is not cached.
  auto samples = decodeLoop(path, 1);
  if (samples.empty()) return nullptr;
  return put(monoCache, std::move(key), std::make_shared<std::vector<float> const>(std::move(samples)));
}

// An empty vector stands for every failure: no channels, an unreadable file or a loop without
// samples.
std::vector<float> AudioEngine::decodeLoop(std::filesystem::path const& path, unsigned channels) {
  if (channels == 0) return {};
  auto decoded = audio::decodeFile(path);
  if (!decoded) return {};
  return audio::loopAt(*decoded, channels, rate);
}

std::unique_ptr<Sound> AudioEngine::loadSides(std::filesystem::path const& path, Bus bus,
                                              float centre) {
  audio::Group* g = group(bus);
  if (!g) return nullptr;
  // The centre is part of the key because toSides() changes the samples by it: one file with two
  // centres makes two entries.
  std::string key = path.string() + "|" + std::to_string(centre);
  auto found = sidesCache.find(key);
  std::shared_ptr<std::vector<float> const> stereo;
  if (found != sidesCache.end()) {
    stereo = use(found->second);
  } else {
    auto samples = decodeLoop(path, 2);
    if (samples.empty()) return nullptr;
    // Works in place on the fresh decode, before it is shared as const through the cache.
    audio::toSides(samples, centre);
    stereo = put(sidesCache, std::move(key), std::make_shared<std::vector<float> const>(std::move(samples)));
  }
  // The samples are interleaved pairs, so 96000 floats are 48000 frames.
  auto source =
      std::make_unique<audio::BufferSource>(stereo, stereo->data(), stereo->size() / 2, 2, rate);
  audio::DataSource& reads = *source;
  auto sound = makeSound(*engine(outputOf(bus)), std::move(source), reads, 2);
  sound->pcm = std::move(stereo);
  // Goes straight to the group and past the bus's stereo panner, unlike attachPlain().
  sound->sound->attach(g);
  return sound;
}

void AudioEngine::playOnceSides(std::filesystem::path const& path, Bus bus, float centre,
                                float volume) {
  auto sound = loadSides(path, bus, centre);
  if (!sound) return;
  sound->setVolume(volume);
  sound->play();
  // The list takes over ownership; otherwise the sound would be destroyed on return, before it is
  // heard.
  oneShots.push_back(std::move(sound));
}

std::unique_ptr<Sound> AudioEngine::fromPcm(std::shared_ptr<std::vector<short> const> pcm,
                                            int rate, Bus bus) {
  // `rate` here is the caller's and hides the engine's own. The node resamples the difference:
  // 24000 in a 48000 engine advances half a source frame per output frame at pitch 1.
  if (!pcm || pcm->empty() || rate <= 0 || !group(bus)) return nullptr;
  auto source = std::make_unique<audio::BufferSource>(pcm, pcm->data(), pcm->size(), 1,
                                                      static_cast<unsigned>(rate));
  audio::DataSource& reads = *source;
  auto sound = makeSound(*engine(outputOf(bus)), std::move(source), reads, 2);
  sound->pcm16 = std::move(pcm);
  attachPlain(*sound, bus);
  return sound;
}

std::unique_ptr<Sound> AudioEngine::fromDataSource(audio::DataSource* source, Bus bus) {
  if (!source || !group(bus)) return nullptr;
  // No ownership is passed, so the caller must keep the source alive as long as the sound.
  auto sound = makeSound(*engine(outputOf(bus)), nullptr, *source, 2);
  attachPlain(*sound, bus);
  return sound;
}

std::unique_ptr<Sound> AudioEngine::fromPull(std::shared_ptr<audio::Pull> pull, Bus bus) {
  if (!pull || !group(bus)) return nullptr;
  audio::Engine& e = *engine(outputOf(bus));
  auto source = std::make_unique<audio::PullSource>(std::move(pull), e.rate());
  audio::DataSource& reads = *source;
  auto panner = placer(bus);
  // A panner is fed one channel; without one the sound plays plain with two.
  auto sound = makeSound(e, std::move(source), reads, panner ? 1 : 2);
  if (panner) {
    sound->sound->attach(panner->node());
    sound->panner = std::move(panner);
  } else {
    attachPlain(*sound, bus);
  }
  return sound;
}

void AudioEngine::playOnce(std::filesystem::path const& path, Bus bus, float pan, float volume,
                           float pitch, float distance, double delay) {
  if (!std::isfinite(pan)) pan = 0.0f;
  if (!std::isfinite(distance)) distance = 1.0f;
  // Pan 0 at distance 1 or nearer needs no placing; pan 0.2 or distance 3 does. The values are
  // made finite first because a NaN pan equals nothing and would take the placed path.
  bool plain = pan == 0.0f && distance <= 1.0f;
  auto sound = plain ? load(path, bus, false) : loadPlaced(path, bus);
  if (!sound) return;
  sound->setPan(pan);
  sound->setDistance(distance);
  sound->setVolume(volume);
  sound->setPitch(pitch);
  // Started last, so no block is mixed with the default pan or pitch.
  sound->playIn(delay);
  oneShots.push_back(std::move(sound));
}

double AudioEngine::lengthOf(std::filesystem::path const& path) {
  if (!ready) return 0.0;
  auto decoded = keep(path);
  // Frames over the file's own rate: 96000 at 48000 gives 2.0 seconds. A failed decode or a rate
  // of 0 gives 0. Asking for a length also leaves the whole file decoded in the cache.
  return decoded && decoded->rate ? static_cast<double>(decoded->frames()) / decoded->rate : 0.0;
}

}  // namespace orv
