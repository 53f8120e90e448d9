/*
 * Synthesizes a sine tone block by block and passes each block through the VisualOn encoder,
 * appending whatever comes out to one string. The encoder handle lives for one call: Init,
 * SetParam, then SetInputData and GetOutputData per block, and Uninit last. A failed Init gives an
 * empty string.
 */
#include "aac_encoder.h"

#include <vo-aacenc/cmnMemory.h>
#include <vo-aacenc/voAAC.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace orv::test {

std::string encodeAac(int rate, int channels, double seconds) {
  VO_AUDIO_CODECAPI api{};
  voGetAACEncAPI(&api);
  VO_MEM_OPERATOR memory{cmnMemAlloc, cmnMemFree, cmnMemSet, cmnMemCopy, cmnMemCheck};
  VO_CODEC_INIT_USERDATA user{};
  user.memflag = VO_IMF_USERMEMOPERATOR;
  user.memData = &memory;
  VO_HANDLE encoder = nullptr;
  if (api.Init(&encoder, VO_AUDIO_CodingAAC, &user) != VO_ERR_NONE) return {};
  AACENC_PARAM params{rate, 64000 * channels, static_cast<short>(channels), 1};
  api.SetParam(encoder, VO_PID_AAC_ENCPARAM, &params);

  std::string adts;
  // Samples per channel, the fraction dropped.
  auto const frames = static_cast<std::size_t>(seconds * rate);
  std::vector<short> block;
  unsigned char out[8192];
  for (std::size_t at = 0; at < frames; at += 1024) {
    // A block is 1024 samples per channel, the AAC-LC frame length, and starts as silence, which
    // pads the last one: 48000 frames make 47 blocks, the last with 896 tone samples and 128
    // zeros.
    block.assign(1024 * static_cast<std::size_t>(channels), 0);
    for (std::size_t i = 0; i < 1024 && at + i < frames; ++i) {
      double const t = static_cast<double>(at + i) / rate;
      for (int c = 0; c < channels; ++c)
        block[i * channels + c] =
            static_cast<short>(32767 * 0.3 * std::sin(2 * std::numbers::pi * (c == 0 ? 440 : 660) * t));
    }
    VO_CODECBUFFER input{reinterpret_cast<VO_PBYTE>(block.data()),
                         static_cast<VO_U32>(block.size() * sizeof(short)), 0};
    api.SetInputData(encoder, &input);
    VO_CODECBUFFER output{out, sizeof out, 0};
    VO_AUDIO_OUTPUTINFO info{};
    if (api.GetOutputData(encoder, &output, &info) == VO_ERR_NONE)
      adts.append(reinterpret_cast<char const*>(out), output.Length);
  }
  api.Uninit(encoder);
  return adts;
}

}  // namespace orv::test
