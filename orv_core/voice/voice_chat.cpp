// The voice chat as a whole: its life, the room, volumes and mutes and
// their memory in the settings, and the state line of the log.

#include "voice/voice_chat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "base/log.h"
#include "base/settings.h"
#include "net/fold_name.h"

namespace orv {

namespace {

int percentOf(float factor) { return static_cast<int>(std::lround(factor * 100.0f)); }

}  // namespace

VoiceChat::Stream::Stream(std::string name, voice::Clock const& clock)
    : name(std::move(name)), playout(std::make_shared<voice::JitterBuffer>(clock)) {}

VoiceChat::Stream::~Stream() = default;

VoiceChat::VoiceChat(AudioEngine& engine, net::Transport& transport, voice::Clock const& clock)
    : engine_(engine), transport_(transport), clock_(clock) {
  // A name folds to at most its own length, and a frame's name has at most
  // 255 bytes: receive never grows this.
  folded_.reserve(256);
  transport_.setBinaryHandler([this](std::string_view frame) { receive(frame); });
  sender_ = std::thread(&VoiceChat::sendLoop, this);
}

// No frame arrives once the handler is gone; the capture thread has ended
// once the device is closed; then nothing but this thread touches a stream.
VoiceChat::~VoiceChat() {
  transport_.setBinaryHandler(nullptr);
  stopCapture();
  std::shared_ptr<Stream> monitor;
  {
    std::lock_guard lock(monitorMutex_);
    monitor.swap(monitor_);
  }
  monitor.reset();
  queue_.stop();
  if (sender_.joinable()) sender_.join();
  std::map<std::string, std::shared_ptr<Stream>> streams;
  {
    std::lock_guard lock(streamsMutex_);
    streams.swap(streams_);
  }
  streams.clear();
  retired_.clear();
  room_ = Room{};
}

void VoiceChat::place(Stream& stream, float pan, float distance) {
  if (!stream.sound) return;
  // A sound without a panner folds positions behind the listener forward
  // and has no distance.
  stream.sound->setPan(pan);
  stream.sound->setDistance(std::isfinite(distance) ? std::clamp(distance, 0.0f, 200.0f) : 1.0f);
}

void VoiceChat::setRoom(std::vector<Person> people) {
  std::vector<net::SeatPlace> places;
  places.reserve(people.size());
  for (Person const& p : people) places.push_back({p.name, p.pan, p.distance});
  setRoomFrom(places);
}

void VoiceChat::setRoomFrom(std::span<net::SeatPlace const> people) {
  // Past the room's bound, the people after its last new name are not in it.
  std::size_t end = people.size();
  if (end > kMaxRoom) {
    std::set<std::string> seen;
    for (end = 0; end < people.size() && seen.size() < kMaxRoom; ++end) seen.insert(net::foldName(people[end].name));
  }
  // The names as the table knows them, then each folded once after them (a
  // name folds to its own length or to nothing), straight into the new
  // room's one text: no list of the room's size is made to be thrown away.
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < end; ++i) bytes += people[i].name.size();
  Room next;
  next.text = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(2 * bytes, 1));
  char* names = next.text.get();
  char* keys = names + bytes;
  std::string folded;  // one name's, its room kept from name to name

  // The new room is made here, with no lock held: only the main thread
  // changes the room, so it reads the old one freely. Of names that fold
  // alike, the later takes the place.
  next.members.reserve(end);
  next.index = net::NameIndex(end);
  auto const newKey = [&](std::uint32_t j) { return next.members[j].key; };
  auto const oldKey = [&](std::uint32_t j) { return room_.members[j].key; };
  for (std::size_t i = 0; i < end; ++i) {
    net::foldNameInto(people[i].name, folded);
    std::string_view const key(keys, folded.size());
    keys = std::copy(folded.begin(), folded.end(), keys);
    auto const fresh = static_cast<int>(next.members.size());
    int const at = next.index.insert(key, fresh, newKey);
    if (at == fresh) {
      Member m;
      m.key = key;
      if (int const was = room_.index.find(key, oldKey); was >= 0) {
        m.volume = room_.members[static_cast<std::size_t>(was)].volume;
        m.muted = room_.members[static_cast<std::size_t>(was)].muted;
      } else {
        if (auto v = volumes_.find(key); v != volumes_.end()) m.volume = static_cast<float>(v->second) / 100.0f;
        m.muted = mutedNames_.contains(key);
      }
      next.members.push_back(m);
    }
    net::SeatPlace const& person = people[i];
    Member& m = next.members[static_cast<std::size_t>(at)];
    m.name = std::string_view(names, person.name.size());
    names = std::copy(person.name.begin(), person.name.end(), names);
    m.pan = person.pan;
    m.distance = person.distance;
  }
  std::vector<std::shared_ptr<Stream>> left;
  {
    std::lock_guard lock(streamsMutex_);
    std::swap(next, room_);
    // The old room's people go with it.
    heardCount_ = 0;
    for (auto it = streams_.begin(); it != streams_.end();) {
      if (find(it->first)) {
        ++it;
      } else {
        left.push_back(std::move(it->second));
        it = streams_.erase(it);
      }
    }
    inRoom.store(!room_.members.empty());
  }
  for (auto& [key, stream] : streams_) {
    Member const& m = *find(key);
    place(*stream, m.pan, m.distance);
  }
  // Those who left end here, or later when a network thread still decodes
  // into them; the old room goes with no lock held.
  for (auto& stream : left) retired_.push_back(std::move(stream));
  next = Room{};
  sweep();
}

void VoiceChat::makeHeardStreams() {
  // A few each frame: a crowd that starts talking at once costs the frames
  // that follow a stream or two each, not one frame all of them.
  std::array<Member*, kStreamsPerFrame> heard{};
  std::size_t count = 0;
  {
    std::lock_guard lock(streamsMutex_);
    count = std::min(heardCount_, heard.size());
    for (std::size_t i = 0; i < count; ++i) {
      heard[i] = heard_[i];
      heard[i]->heard = false;
    }
    std::copy(heard_.begin() + static_cast<std::ptrdiff_t>(count),
              heard_.begin() + static_cast<std::ptrdiff_t>(heardCount_), heard_.begin());
    heardCount_ -= count;
  }
  // Only the main thread changes the room: the members stay where they are.
  for (std::size_t i = 0; i < count && streams_.size() < kMaxStreams; ++i) {
    Member const& m = *heard[i];
    std::string const key(m.key);
    if (streams_.count(key)) continue;
    auto stream = makeStream(std::string(m.name), m.pan, m.distance);
    stream->volume = m.volume;
    stream->muted = m.muted;
    if (stream->sound) stream->sound->setVolume(m.muted ? 0.0f : m.volume);
    stream->heardMs.store(clock_.nowMs(), std::memory_order_relaxed);
    std::lock_guard lock(streamsMutex_);
    streams_.emplace(key, std::move(stream));
  }
}

void VoiceChat::endSilentStreams() {
  std::int64_t const now = clock_.nowMs();
  for (auto it = streams_.begin(); it != streams_.end();) {
    if (now - it->second->heardMs.load(std::memory_order_relaxed) < kSilenceMs) {
      ++it;
      continue;
    }
    std::shared_ptr<Stream> stream;
    {
      std::lock_guard lock(streamsMutex_);
      stream = std::move(it->second);
      it = streams_.erase(it);
    }
    retired_.push_back(std::move(stream));
  }
}

void VoiceChat::sweep() {
  std::erase_if(retired_, [](std::shared_ptr<Stream> const& s) { return s->users.load(std::memory_order_acquire) == 0; });
}

void VoiceChat::update() {
  endSilentStreams();
  makeHeardStreams();
  sweep();
}

VoiceChat::Member* VoiceChat::find(std::string_view key) {
  int const at = room_.index.find(key, [&](std::uint32_t j) { return room_.members[j].key; });
  return at < 0 ? nullptr : &room_.members[static_cast<std::size_t>(at)];
}

VoiceChat::Member const* VoiceChat::find(std::string_view key) const {
  return const_cast<VoiceChat*>(this)->find(key);
}

VoiceChat::Member* VoiceChat::member(std::string_view name) {
  std::string key;
  net::foldNameInto(name, key);
  return find(key);
}

VoiceChat::Member const* VoiceChat::member(std::string_view name) const {
  std::string key;
  net::foldNameInto(name, key);
  return find(key);
}

float VoiceChat::volume(std::string_view name) const {
  Member const* m = member(name);
  return m ? m->volume : 1.0f;
}

bool VoiceChat::muted(std::string_view name) const {
  Member const* m = member(name);
  return m && m->muted;
}

void VoiceChat::setVolume(std::string_view name, float factor) {
  Member* m = member(name);
  if (!m) return;
  factor = std::isfinite(factor) ? std::max(factor, 0.0f) : 0.0f;
  m->volume = factor;
  std::string const key(m->key);
  if (auto s = streams_.find(key); s != streams_.end()) {
    s->second->volume = factor;
    if (s->second->sound && !m->muted) s->second->sound->setVolume(factor);
  }
  int const percent = percentOf(factor);
  volumes_[key] = percent;
  if (choicesChanged) choicesChanged(key, percent, m->muted);
}

void VoiceChat::setMuted(std::string_view name, bool mute) {
  Member* m = member(name);
  if (!m) return;
  m->muted = mute;
  std::string const key(m->key);
  if (auto s = streams_.find(key); s != streams_.end()) {
    s->second->muted = mute;
    if (s->second->sound) s->second->sound->setVolume(mute ? 0.0f : m->volume);
  }
  if (mute) {
    mutedNames_.insert(key);
  } else {
    mutedNames_.erase(key);
  }
  if (choicesChanged) choicesChanged(key, percentOf(m->volume), mute);
}

void VoiceChat::remember(std::map<std::string, int> const& volumes, std::set<std::string> const& muted) {
  volumes_ = {volumes.begin(), volumes.end()};
  mutedNames_ = {muted.begin(), muted.end()};
}

std::string VoiceChat::describe() const {
  // Only the people heard now are listed: a room of thousands stays one
  // short line.
  std::string out = "voice: " + std::to_string(room_.members.size()) + " in the room, microphone " +
                    (micOpen.load() ? "open" : "closed");
  for (auto const& [key, stream] : streams_)
    out += "; " + stream->name + " " + std::to_string(stream->playout->buffered() * 1000 / voice::kSampleRate) + " ms";
  return out;
}

std::shared_ptr<VoiceChat::Stream> VoiceChat::monitorStream() const {
  std::lock_guard lock(monitorMutex_);
  return monitor_;
}

void keepVoiceChoices(VoiceChat& voice, Settings& settings) {
  voice.remember(settings.voiceVolumes, settings.voiceMuted);
  voice.choicesChanged = [&settings](std::string const& name, int percent, bool muted) {
    if (percent == 100) {
      settings.voiceVolumes.erase(name);
    } else {
      settings.voiceVolumes[name] = percent;
    }
    if (muted) {
      settings.voiceMuted.insert(name);
    } else {
      settings.voiceMuted.erase(name);
    }
    settings.save();
  };
}

}  // namespace orv
