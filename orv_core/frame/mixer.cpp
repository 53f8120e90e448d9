// The spoken mixer: eight channels, each one volume setting.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/lang.h"
#include "base/settings.h"
#include "frame/bus_volumes.h"
#include "frame/context.h"
#include "speech/speech.h"

namespace orv {
namespace {

// The pointer to member ties a channel to its own field of Settings, so the code below can read,
// change and store whichever channel is current without a case for each.
struct Channel {
  char const* label;  // phrase key
  std::int32_t Settings::*percent;
};

// The order here is the order in which NextChannel walks the channels, and mixerChannel is an
// index into it.
constexpr std::array<Channel, 8> kChannels{{
    {"platform.mixer_effects", &Settings::effectsPercent},
    {"platform.mixer_ambience", &Settings::ambiencePercent},
    {"platform.mixer_dealer", &Settings::dealerPercent},
    {"platform.mixer_notifications", &Settings::notificationsPercent},
    {"platform.mixer_music", &Settings::musicPercent},
    {"platform.mixer_stream", &Settings::streamPercent},
    {"platform.mixer_voice_chat", &Settings::voiceChatPercent},
    {"platform.mixer_microphone", &Settings::micPercent},
}};

constexpr std::int32_t kCount = static_cast<std::int32_t>(kChannels.size());
constexpr std::int32_t kStep = 5;

// Folds any stored number into 0 to 7, since % keeps the sign of a negative: -1 gives -1 + 8 = 7,
// and 8 gives 0.
std::int32_t channelIndex(std::int32_t chosen) { return ((chosen % kCount) + kCount) % kCount; }

std::string percentText(std::int32_t value) { return std::to_string(value) + " %"; }

}  // namespace

void Context::mixer(Action action) {
  switch (action) {
    case actions::NextChannel:
    case actions::PreviousChannel: {
      // Going back adds 7 instead of subtracting 1, so the sum stays positive before the %: from
      // channel 0, (0 + 7) % 8 = 7, the last one.
      std::int32_t const move = action == actions::NextChannel ? 1 : kCount - 1;
      mixerChannel = (channelIndex(mixerChannel) + move) % kCount;
      Channel const& c = kChannels[static_cast<std::size_t>(mixerChannel)];
      topVoice().sayNow(lang->get(c.label) + ", " + percentText(settings->*c.percent));
      break;
    }
    case actions::VolumeDown:
    case actions::VolumeUp: {
      Channel const& c = kChannels[static_cast<std::size_t>(channelIndex(mixerChannel))];
      std::int32_t& value = settings->*c.percent;
      // Wide, so a value stored out of range by the host cannot overflow.
      std::int64_t const stepped = std::int64_t{value} + (action == actions::VolumeUp ? kStep : -kStep);
      // keptVolume gets the channel's field along with the wide sum, and the value spoken below is
      // what it returned, not the raw step.
      value = keptVolume(c.percent, stepped);
      settings->save();
      // A host that set settingsChanged takes over applying the volumes; the new value is already
      // stored and saved when it is called.
      if (settingsChanged) {
        settingsChanged();
      } else {
        applyBusVolumes(*audio, *settings);
      }
      topVoice().sayNow(percentText(value));
      break;
    }
    default:
      break;
  }
}

}  // namespace orv
