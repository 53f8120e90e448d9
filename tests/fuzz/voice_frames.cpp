// Voice frames from the other people at the table, as the network thread
// hands them to voice chat through the transport's binary handler, mixed
// with the passing of time, the mixer's reads and people coming and going.
// The input is a list of operations:
//   0 L1 L2 bytes...       a raw frame of L bytes (big-endian length)
//   1 P S1 S2 L bytes...   a frame of person P with sequence S and a packet of L bytes
//   2 T F                  T milliseconds pass, then the mixer reads F x 120 samples of each voice
//   3 M                    the room changes to the people of the bit mask M
// Properties: no voice ever holds more than its one-second ring, and its
// target delay stays within 20 to 120 ms; the room holds exactly the people
// it was given.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/fake_backend.h"
#include "fuzz_support.h"
#include "voice/jitter_buffer.h"
#include "voice/voice_chat.h"

namespace {

using orv::VoiceChat;
using orv::voice::JitterBuffer;

class HandClock : public orv::voice::Clock {
 public:
  std::int64_t nowMs() const override { return now; }
  std::int64_t now = 1000;
};

char const* const kPeople[] = {"Ann", "Bob", "Élodie", "ZOÉ"};

struct Reader {
  std::uint8_t const* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string_view bytes(std::size_t n) {
    n = std::min(n, size - at);
    std::string_view out(reinterpret_cast<char const*>(data + at), n);
    at += n;
    return out;
  }
};

std::vector<VoiceChat::Person> room(unsigned mask) {
  std::vector<VoiceChat::Person> people;
  for (unsigned i = 0; i < 4; ++i)
    if (mask & (1u << i)) people.push_back({kPeople[i], static_cast<float>(i) / 2 - 1, 1.0f + static_cast<float>(i)});
  return people;
}

void checkVoices(VoiceChat const& voice, std::size_t people) {
  ORV_FUZZ_CHECK(voice.streams().size() <= people);
  for (auto const& [name, stream] : voice.streams()) {
    ORV_FUZZ_CHECK(stream->playout->buffered() <= JitterBuffer::kCapacity);
    ORV_FUZZ_CHECK(stream->playout->targetDelay() >= JitterBuffer::kMinDelay);
    ORV_FUZZ_CHECK(stream->playout->targetDelay() <= JitterBuffer::kMaxDelay);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static orv::AudioEngine* engine = new orv::AudioEngine(std::make_unique<orv::audio::FakeBackend>());
  HandClock clock;
  orv::fuzz::FuzzTransport transport;
  VoiceChat voice(*engine, transport, clock);
  voice.setRoom(room(0xF));
  std::size_t people = 4;
  static std::vector<float> mixed(255 * 120);
  std::string frame;

  Reader in{data, size};
  for (int op = 0; in.more() && op < 2000; ++op) {
    switch (in.byte() % 4) {
      case 0: {
        std::size_t const length = std::size_t{in.byte()} << 8 | in.byte();
        transport.deliverBinary(in.bytes(length));
        break;
      }
      case 1: {
        std::string_view const name = kPeople[in.byte() % 4];
        std::uint8_t const s1 = in.byte();
        std::uint8_t const s2 = in.byte();
        std::string_view const packet = in.bytes(in.byte());
        frame.assign(1, '\x01');
        frame += static_cast<char>(name.size());
        frame += name;
        frame += static_cast<char>(s1);
        frame += static_cast<char>(s2);
        frame += packet;
        transport.deliverBinary(frame);
        break;
      }
      case 2: {
        clock.now += in.byte();
        voice.update();
        std::size_t const samples = std::size_t{in.byte()} * 120;
        for (auto const& [name, stream] : voice.streams()) stream->read(mixed.data(), samples);
        break;
      }
      default: {
        unsigned const mask = in.byte() % 16;
        voice.setRoom(room(mask));
        voice.update();
        people = static_cast<std::size_t>(__builtin_popcount(mask));
        break;
      }
    }
    checkVoices(voice, people);
  }
  voice.update();
  return 0;
}
