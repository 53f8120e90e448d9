/*
 * Splits and heads voice frames by byte offsets alone, neither copying a packet nor allocating.
 */
#include "voice/voice_frame.h"

namespace orv::voice {

std::optional<ReceivedFrame> readFrame(std::string_view frame) {
  if (frame.size() < 5 || static_cast<unsigned char>(frame[0]) != 1) return std::nullopt;
  std::size_t const n = static_cast<unsigned char>(frame[1]);
  // With a 3-byte name the least is 8 bytes (2 + 3 + 2 + 1), so the packet at offset 7 is never
  // empty.
  if (frame.size() < n + 5) return std::nullopt;
  ReceivedFrame out;
  out.name = frame.substr(2, n);
  // Without the casts, a low byte of 0x80 or more would sign-extend where char is signed and swamp
  // the high byte.
  out.sequence = static_cast<std::uint16_t>((static_cast<unsigned char>(frame[2 + n]) << 8) |
                                            static_cast<unsigned char>(frame[3 + n]));
  out.packet = frame.substr(4 + n);
  return out;
}

std::size_t frameAround(std::uint16_t sequence, unsigned char* out, std::size_t packetLength) {
  out[0] = 1;
  out[1] = static_cast<unsigned char>(sequence >> 8);
  out[2] = static_cast<unsigned char>(sequence & 0xFF);
  return kHeaderBytes + packetLength;
}

}  // namespace orv::voice
