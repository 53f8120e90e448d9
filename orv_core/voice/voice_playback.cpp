// The receiving half of voice chat: frames from the server decoded into the
// streams of the room, and the streams themselves.

#include "net/fold_name.h"
#include "voice/voice_chat.h"
#include "voice/voice_frame.h"

namespace orv {

namespace {

// Gaps of up to this many frames (50 ms) are filled by the decoder's
// concealment; a longer gap is a new start, not a loss to hide.
constexpr std::uint16_t kMaxConcealed = 5;

}  // namespace

std::shared_ptr<VoiceChat::Stream> VoiceChat::makeStream(std::string const& name, float pan, float distance) {
  auto stream = std::make_shared<Stream>(name, clock_);
  std::string const key = net::foldName(name);
  if (auto v = volumes_.find(key); v != volumes_.end()) stream->volume = static_cast<float>(v->second) / 100.0f;
  stream->muted = mutedNames_.count(key) != 0;
  stream->decoder = voice::makeDecoder();
  stream->sound = engine_.fromPull(stream->playout, Bus::VoiceChat);
  if (!stream->sound) return stream;
  stream->sound->setVolume(stream->muted ? 0.0f : stream->volume);
  place(*stream, pan, distance);
  stream->sound->play();
  return stream;
}

// A lost frame (a gap in the sender's numbers) is made up by the decoder,
// so that a loss does not drain the playout and pass for lateness: the
// frames go over one ordered connection, so a gap is a frame dropped on the
// way, never one still to come.
void VoiceChat::receive(std::string_view bytes) {
  auto frame = voice::readFrame(bytes);
  if (!frame) return;
  Stream* stream = nullptr;
  {
    std::lock_guard lock(streamsMutex_);
    net::foldNameInto(frame->name, folded_);
    if (folded_.empty()) return;
    auto found = streams_.find(folded_);
    if (found == streams_.end()) {
      // A voice not heard until now: its stream is made on the main thread,
      // and this frame is lost to it.
      Member* person = find(folded_);
      if (!person || person->heard || heardCount_ == heard_.size()) return;
      person->heard = true;
      heard_[heardCount_++] = person;
      return;
    }
    stream = found->second.get();
    stream->users.fetch_add(1, std::memory_order_relaxed);
  }
  stream->heardMs.store(clock_.nowMs(), std::memory_order_relaxed);
  if (stream->decoder) {
    float pcm[voice::kMaxDecoded];
    if (stream->sequenced) {
      auto const gap = static_cast<std::uint16_t>(frame->sequence - stream->expected);
      for (std::uint16_t i = 0; gap <= kMaxConcealed && i < gap; ++i) {
        int const made = voice::conceal(*stream->decoder, pcm);
        if (made > 0) stream->push(pcm, made);
      }
    }
    stream->expected = static_cast<std::uint16_t>(frame->sequence + 1);
    stream->sequenced = true;
    auto const* packet = reinterpret_cast<unsigned char const*>(frame->packet.data());
    int const made = voice::decode(*stream->decoder, packet, static_cast<int>(frame->packet.size()), pcm);
    if (made > 0) stream->push(pcm, made);
  }
  // From here the main thread may free the stream.
  stream->users.fetch_sub(1, std::memory_order_release);
}

}  // namespace orv
