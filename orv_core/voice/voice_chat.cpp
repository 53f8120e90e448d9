// The voice chat as a whole: its life, the room, volumes and mutes and
// their memory in the settings, and the state line of the log.

#include "voice/voice_chat.h"

#include <algorithm>
#include <cmath>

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
}

void VoiceChat::place(Stream& stream, float pan, float distance) {
  if (!stream.sound) return;
  // A sound without a panner folds positions behind the listener forward
  // and has no distance.
  stream.sound->setPan(pan);
  stream.sound->setDistance(std::isfinite(distance) ? std::clamp(distance, 0.0f, 200.0f) : 1.0f);
}

void VoiceChat::setRoom(std::vector<Person> const& people) {
  // Of names that fold alike, the later takes the place.
  std::map<std::string, Person const*> chosen;
  for (Person const& p : people) chosen[net::foldName(p.name)] = &p;

  // New streams are made here, with no lock held: only the main thread
  // changes the room, so it reads the old one freely.
  std::map<std::string, std::shared_ptr<Stream>> next;
  for (auto const& [key, person] : chosen) {
    auto old = streams_.find(key);
    if (old != streams_.end()) {
      place(*old->second, person->pan, person->distance);
      next.emplace(key, old->second);
    } else {
      next.emplace(key, makeStream(person->name, person->pan, person->distance));
    }
  }
  {
    std::lock_guard lock(streamsMutex_);
    next.swap(streams_);
    inRoom.store(!people.empty());
  }
  // `next` now holds the old room: those who left end here, or later when a
  // network thread still decodes into them.
  for (auto& [key, stream] : next)
    if (!streams_.count(key)) retired_.push_back(std::move(stream));
  next.clear();
  sweep();
}

void VoiceChat::sweep() {
  std::erase_if(retired_, [](std::shared_ptr<Stream> const& s) { return s->users.load(std::memory_order_acquire) == 0; });
}

void VoiceChat::update() { sweep(); }

VoiceChat::Stream* VoiceChat::find(std::string const& name) const {
  auto found = streams_.find(net::foldName(name));
  return found == streams_.end() ? nullptr : found->second.get();
}

float VoiceChat::volume(std::string const& name) const {
  Stream const* s = find(name);
  return s ? s->volume : 1.0f;
}

bool VoiceChat::muted(std::string const& name) const {
  Stream const* s = find(name);
  return s && s->muted;
}

void VoiceChat::setVolume(std::string const& name, float factor) {
  Stream* s = find(name);
  if (!s) return;
  factor = std::isfinite(factor) ? std::max(factor, 0.0f) : 0.0f;
  s->volume = factor;
  if (s->sound && !s->muted) s->sound->setVolume(factor);
  std::string const key = net::foldName(name);
  int const percent = percentOf(factor);
  volumes_[key] = percent;
  if (choicesChanged) choicesChanged(key, percent, s->muted);
}

void VoiceChat::setMuted(std::string const& name, bool mute) {
  Stream* s = find(name);
  if (!s) return;
  s->muted = mute;
  if (s->sound) s->sound->setVolume(mute ? 0.0f : s->volume);
  std::string const key = net::foldName(name);
  if (mute) {
    mutedNames_.insert(key);
  } else {
    mutedNames_.erase(key);
  }
  if (choicesChanged) choicesChanged(key, percentOf(s->volume), mute);
}

void VoiceChat::remember(std::map<std::string, int> const& volumes, std::set<std::string> const& muted) {
  if (&volumes != &volumes_) volumes_ = volumes;
  if (&muted != &mutedNames_) mutedNames_ = muted;
}

std::string VoiceChat::describe() const {
  std::string out = "voice: " + std::to_string(streams_.size()) + " in the room, microphone " +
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
