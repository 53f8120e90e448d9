#pragma once
// Voice chat between the people at one online table, over the game-server
// connection's binary channel.
//
// Sending: the microphone (a capture device of the audio engine) is cut into
// 10 ms frames, each encoded with Opus and queued for a sending thread that
// hands it to the transport; the same packets can be decoded at once into a
// stream of one's own voice (the monitor). Receiving: each frame of another
// person is decoded on the network thread into that person's stream, which
// the mixing thread plays through a panner at the person's seat.
//
// What a room costs: the room itself is names and places (at most kMaxRoom
// people, the table's seats and its bound of spectators). A person's stream
// (a second of playout, a decoder, a sound) is made only when their voice
// arrives, on one of the next main-thread frames (kStreamsPerFrame a frame),
// and ended after kSilenceMs without
// a frame; at most kMaxStreams are heard at once, and the voice of anybody
// past that waits until one of them falls silent.
//
// Threads and locks:
// - main: everything public but receive and onCapture. It alone makes and
//   destroys streams and devices, and never does either under a voice lock;
//   it also writes the remembered volumes and mutes, which only it reads.
// - network (the transport's binary handler, under the transport's handler
//   lock): receive. Takes streamsMutex_ only to find the stream and lease it
//   (Stream::users), or to mark a person of the room as heard (Member::heard)
//   for the main thread to make their stream; decodes with no voice lock held.
// - capture (the audio engine's capture device): onCapture. Takes
//   monitorMutex_ to feed the monitor, and the send queue's own lock; never
//   both at once.
// - sending: sendLoop. Takes the send queue's lock to copy a frame out, none
//   while sending.
// - mixing: reads each stream's jitter buffer without locks.
// Lock order: the transport's handler lock, then streamsMutex_. None of the
// capture, network and mixing threads allocates, logs or does I/O in the
// steady state, and none waits for the main thread while it opens or closes
// a device or makes or frees a stream. A stream's last reference is always
// let go on the main thread: streams that leave the room while the network
// thread holds a lease wait in a graveyard that update() sweeps.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/device_backend.h"
#include "net/name_index.h"
#include "net/seat_placement.h"
#include "net/transport.h"
#include "voice/jitter_buffer.h"
#include "voice/opus_codec.h"
#include "voice/send_queue.h"
#include "voice/voice_clock.h"

namespace orv {

struct Settings;

class VoiceChat {
 public:
  struct Person {
    std::string name;  // as the table knows it
    float pan = 0.0f;  // seat placement: 0 ahead, -1 left, 1 right, beyond 1 behind
    float distance = 1.0f;
  };

  // One voice: a person's (or one's own, for the monitor). Made and
  // destroyed on the main thread only.
  class Stream {
   public:
    Stream(std::string name, voice::Clock const& clock);
    ~Stream();
    Stream(Stream const&) = delete;
    Stream& operator=(Stream const&) = delete;

    // The producer's (network or capture thread): appends decoded samples.
    void push(float const* samples, int count) { playout->push(samples, count); }
    // The mixing thread's.
    void read(float* out, std::uint64_t frames) { playout->read(out, frames); }

    std::string const name;
    voice::Decoder decoder;  // null when libopus refused
    std::shared_ptr<voice::JitterBuffer> const playout;
    float volume = 1.0f;  // main thread
    bool muted = false;   // main thread
    // Network threads that hold the stream now; only raised under the voice
    // chat's streamsMutex_, while the stream is in the room.
    std::atomic<int> users{0};
    // The network thread's: the sequence number that should come next.
    std::uint16_t expected = 0;
    bool sequenced = false;
    // When a frame last came (the voice clock's milliseconds); set by the
    // network thread, read by the main thread to end a silent stream.
    std::atomic<std::int64_t> heardMs{0};
    // Last, so it goes first: the mixing thread stops reading before the
    // rest is freed. Null when the engine cannot play it.
    std::unique_ptr<Sound> sound;
  };

  // The most people a room holds: the seats and the spectators a table
  // message is read with; later ones are not heard.
  static constexpr std::size_t kMaxRoom = 64 + 5000;
  // The most voices heard at once, and the most streams made in one frame.
  static constexpr std::size_t kMaxStreams = 32;
  static constexpr std::size_t kStreamsPerFrame = 4;
  // A stream without a frame for this long is ended; the next frame makes
  // it again.
  static constexpr std::int64_t kSilenceMs = 10'000;

  VoiceChat(AudioEngine& engine, net::Transport& transport, voice::Clock const& clock = voice::steadyClock());
  ~VoiceChat();
  VoiceChat(VoiceChat const&) = delete;
  VoiceChat& operator=(VoiceChat const&) = delete;

  // Told (folded name, volume percent, muted) after every volume or mute
  // change, on the main thread with no lock held.
  std::function<void(std::string const& foldedName, int percent, bool muted)> choicesChanged;

  // ---- Room, volumes and mutes (main thread) ------------------------------
  // The people who may be heard and where. People already in the room keep
  // their stream and move; two names that fold alike are one person, placed
  // where the later says. Makes no stream.
  void setRoom(std::vector<Person> people);
  // The same from the table's seat places, their names read in place: a
  // table of thousands is not copied name by name on its way in.
  void setRoomFrom(std::span<net::SeatPlace const> places);
  // A person in the room's volume factor (1.0 for anybody else) and mute.
  float volume(std::string_view name) const;
  void setVolume(std::string_view name, float factor);
  bool muted(std::string_view name) const;
  void setMuted(std::string_view name, bool mute);
  // Volumes (percent) and mutes by folded name, for the streams made later.
  void remember(std::map<std::string, int> const& volumes, std::set<std::string> const& muted);
  // "voice: 2 in the room, microphone closed; Ann 40 ms; Bob 0 ms".
  std::string describe() const;
  // Once a frame: makes the streams of the people whose voice arrived, ends
  // those silent for kSilenceMs, and frees the streams that left once no
  // network thread holds them any more.
  void update();
  // People in the room, and whether one is (tests).
  std::size_t roomSize() const { return room_.members.size(); }
  bool inTheRoom(std::string_view name) const { return member(name) != nullptr; }
  // Streams waiting to be freed (tests).
  std::size_t retiredStreams() const { return retired_.size(); }

  // ---- Microphone and monitor (main thread) -------------------------------
  // True when the wanted state holds afterwards. Opening fails without a
  // microphone, and when the transport cannot send voice at all.
  bool setMicOpen(bool open);
  // Hearing oneself; false only when capture would not start.
  bool setMonitor(bool on);
  // Makes the encoder when needed and opens and starts the capture device;
  // true when capturing.
  bool startCapture();

  // ---- The other threads --------------------------------------------------
  // Capture thread: one block of interleaved samples of the device.
  void onCapture(float const* samples, unsigned frames);
  // Network thread: one frame from the server.
  void receive(std::string_view frame);

  // A person's stream, placed and playing (silent without a started engine).
  std::shared_ptr<Stream> makeStream(std::string const& name, float pan, float distance);

  // ---- State shared with the frame -----------------------------------------
  std::atomic<bool> micOpen{false};
  std::atomic<bool> monitorOn{false};
  std::atomic<bool> inRoom{false};   // somebody to talk to
  std::atomic<float> micGain{1.0f};  // applied to captured samples
  // The chosen capture device (id text, empty for the default) and channel
  // (0 = first); read when capture starts.
  std::string inputId;
  int inputChannel = 0;
  // The next sent frame's number; the capture thread's while it runs.
  std::uint16_t sequence = 0;
  // The streams of the people heard now (tests read them on the main thread).
  std::map<std::string, std::shared_ptr<Stream>> const& streams() const { return streams_; }
  std::shared_ptr<Stream> monitorStream() const;
  voice::SendQueue& sendQueue() { return queue_; }

 private:
  static void captureCallback(void* user, float const* in, unsigned frames);
  void encodeFrame();
  void stopCapture();
  void sendLoop();
  void place(Stream& stream, float pan, float distance);
  void sweep();
  void makeHeardStreams();
  void endSilentStreams();

  // One person of the room: where they sit and what the player chose for
  // them; a stream only while they are heard.
  struct Member {
    std::string_view key;   // the folded name, in the room's text
    std::string_view name;  // as the table knows it, in the room's text
    float pan = 0.0f;
    float distance = 1.0f;
    float volume = 1.0f;  // main thread
    bool muted = false;   // main thread
    // Waiting in heard_ for a stream (under streamsMutex_).
    bool heard = false;
  };
  // The people, their names in one text and indexed by folded name: a room
  // of thousands is made with a few allocations, in time that grows with
  // it, and looked up without allocating, as the network thread does.
  struct Room {
    std::unique_ptr<char[]> text;
    std::vector<Member> members;
    net::NameIndex index;
  };
  Member* member(std::string_view name);
  Member const* member(std::string_view name) const;
  // The member whose folded name is `key`, or null.
  Member* find(std::string_view key);
  Member const* find(std::string_view key) const;

  AudioEngine& engine_;
  net::Transport& transport_;
  voice::Clock const& clock_;

  mutable std::mutex streamsMutex_;
  Room room_;                                               // main writes under the lock
  std::map<std::string, std::shared_ptr<Stream>> streams_;  // by folded name; main writes under the lock
  // The people whose voice found no stream, in the order they came: the
  // network thread adds, the main thread takes, both under the lock.
  std::array<Member*, kMaxStreams> heard_{};
  std::size_t heardCount_ = 0;
  std::string folded_;                                       // receive's, under the lock
  // Looked up by a room's folded names in place.
  std::map<std::string, int, std::less<>> volumes_;          // main thread
  std::set<std::string, std::less<>> mutedNames_;            // main thread
  std::vector<std::shared_ptr<Stream>> retired_;             // main thread

  std::unique_ptr<audio::CaptureDevice> device_;  // main thread
  voice::Encoder encoder_;                        // made on the main thread before capture
  // The capture thread's while the device runs.
  unsigned channels_ = 1;
  unsigned channel_ = 0;
  std::array<float, voice::kFrameSamples> pending_{};
  unsigned pendingCount_ = 0;
  std::array<float, voice::kMaxDecoded> monitorPcm_{};

  mutable std::mutex monitorMutex_;
  std::shared_ptr<Stream> monitor_;

  voice::SendQueue queue_;
  std::thread sender_;  // last: starts once everything it reads exists
};

// Hands the settings' remembered volumes and mutes to the voice chat, and
// keeps every later change in the settings (saved at once). The settings
// must outlive the voice chat.
void keepVoiceChoices(VoiceChat& voice, Settings& settings);

}  // namespace orv
