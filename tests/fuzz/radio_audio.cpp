// A station's audio body as the stream player decodes it: the response head
// the host reports (the content type and an "icy-metaint" of any value, a
// negative or huge one included, beyond what a 32-bit header holds), then
// the body in pieces of the sizes the input chooses, through the ICY reader,
// the MP3 decoder or the terminal host's AAC decoder (FAAD2) behind the
// core's decoder interface, and the stereo conversion to the engine's rate,
// as the player's decoding loop does.
// Input: the head as lines up to an empty line ("Content-Type: audio/aacp",
// "icy-metaint: 8192"), then the body.
// Properties: every decoded piece is whole frames of a format the player
// can convert, whose samples are numbers; the conversion gives whole stereo
// frames.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "aac_decoder.h"
#include "fuzz_support.h"
#include "piece_download.h"
#include "streams/icy_reader.h"
#include "streams/mp3_decoder.h"
#include "streams/stereo_converter.h"

namespace {

// The host's AAC decoder behind the core's decoder interface, handing each
// decoded piece over as the core's AAC bridge collects it.
class HostAac : public orv::StreamAudioDecoder {
 public:
  bool decode(void const* data, std::size_t length, std::vector<float>& pcm, int& rate, int& channels) override {
    if (!decoder_) return false;
    bool taken = false;
    bool const ok = decoder_->feed(data, length, [&](float const* out, int frames, int r, int c) {
      if (frames < 1 || c < 1) return;
      if (taken && (r != rate_ || c != channels_)) return;  // as the bridge: one format a feed
      taken = true;
      pcm.insert(pcm.end(), out, out + static_cast<std::size_t>(frames) * static_cast<std::size_t>(c));
      rate_ = r;
      channels_ = c;
    });
    rate = rate_;
    channels = channels_;
    return ok;
  }

 private:
  std::unique_ptr<orv::shell::AacDecoder> decoder_ = orv::shell::AacDecoder::make();
  int rate_ = 0;
  int channels_ = 0;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint8_t const seed = data[0];
  std::string_view rest(reinterpret_cast<char const*>(data) + 1, size - 1);

  // The response head: the header lines the host reads.
  std::string contentType;
  std::int64_t metaint = 0;
  while (!rest.empty()) {
    auto const end = rest.find('\n');
    std::string_view const line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) break;
    auto const colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(trimmed(line.substr(0, colon)));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view const value = trimmed(line.substr(colon + 1));
    if (name == "content-type") {
      contentType = value;
    } else if (name == "icy-metaint") {
      // Wider than the host's reading of the header: the reader must cope
      // with every value its interface takes.
      std::int64_t n = 0;
      auto const [at, error] = std::from_chars(value.data(), value.data() + value.size(), n);
      metaint = error == std::errc() && at == value.data() + value.size() ? n : 0;
    }
  }
  bool const aac = contentType.find("aac") != std::string::npos || contentType.find("mp4") != std::string::npos;

  std::unique_ptr<orv::StreamAudioDecoder> decoder;
  if (aac) {
    decoder = std::make_unique<HostAac>();
  } else {
    decoder = orv::Mp3Decoder::make();
  }
  ORV_FUZZ_CHECK(decoder != nullptr);

  orv::fuzz::PieceDownload download(rest, seed, [](std::uint8_t turn) { return std::size_t{1} + turn * std::size_t{37}; });
  orv::IcyReader reader(download, metaint, [](std::string const&) {});
  std::vector<char> input(4096);
  std::vector<float> samples;
  std::vector<float> stereo;
  std::unique_ptr<orv::StereoConverter> converter;
  std::size_t total = 0;
  for (;;) {
    std::size_t const got = reader.read(input.data(), input.size());
    if (got == 0) break;
    total += got;
    ORV_FUZZ_CHECK(total <= rest.size());
    samples.clear();
    int rate = 0;
    int channels = 0;
    if (!decoder->decode(input.data(), got, samples, rate, channels)) break;
    if (samples.empty()) continue;
    // Any count of channels (the conversion keeps the first two) at any rate.
    ORV_FUZZ_CHECK(channels >= 1 && rate >= 1);
    ORV_FUZZ_CHECK(samples.size() % static_cast<std::size_t>(channels) == 0);
    for (float s : samples) ORV_FUZZ_CHECK(std::isfinite(s));
    auto const inRate = static_cast<unsigned>(rate);
    auto const inChannels = static_cast<unsigned>(channels);
    if (!converter || converter->inRate() != inRate || converter->inChannels() != inChannels) {
      converter = orv::StereoConverter::make(inRate, inChannels, 48000);
      ORV_FUZZ_CHECK(converter != nullptr);
    }
    converter->convert(samples.data(), samples.size() / inChannels, stereo);
    ORV_FUZZ_CHECK(stereo.size() % 2 == 0);
  }
  return 0;
}
