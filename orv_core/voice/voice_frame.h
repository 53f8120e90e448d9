#pragma once
// Voice frames on the binary channel of the game-server connection, one
// Opus packet each:
//   sent:     [1, sequence >> 8, sequence & 255, packet]
//   received: [1, N, the sender's name (N bytes), sequence (2 bytes), packet]
// The sender numbers its frames 0, 1, ... 65535, 0, ... and never starts
// again, so a gap in the numbers of one sender is a lost frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::voice {

constexpr std::size_t kHeaderBytes = 3;  // of a sent frame

struct ReceivedFrame {
  std::string_view name;
  std::uint16_t sequence = 0;
  std::string_view packet;  // at least 1 byte
};

// The parts of a received frame (views into it); nothing for a frame shorter
// than 5 bytes, of another type than 1, or too short for its name and a
// packet.
std::optional<ReceivedFrame> readFrame(std::string_view frame);

// Writes a sent frame's header in front of the packet that the caller has
// already put at out + kHeaderBytes; the frame's length.
std::size_t frameAround(std::uint16_t sequence, unsigned char* out, std::size_t packetLength);

}  // namespace orv::voice
