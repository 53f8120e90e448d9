// The microphone: opening and closing with the monitor, what is sent and
// when, the device's channel, the frames' numbers, and the ways capture
// fails.

#include <gmock/gmock.h>

#include <algorithm>

#include <opus.h>

#include "voice/voice_frame.h"
#include "voice_fixture.h"

namespace orv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

std::uint16_t sequenceOf(std::string const& frame) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(frame[1]) << 8) | static_cast<unsigned char>(frame[2]));
}

long count(std::vector<std::string> const& lines, std::string const& line) {
  return std::count(lines.begin(), lines.end(), line);
}

class Capture : public ::testing::Test {
 protected:
  explicit Capture(RigOptions options = {}) : rig(options) {}
  void inRoom() { rig.voice->setRoom({{"Ann", 0.0f, 1.0f}}); }
  // Frames sent once `n` have come, or after a wait when none should.
  std::vector<std::string> sent(std::size_t n) { return rig.transport.waitForFrames(n); }
  // Waits until every frame numbered so far has been sent (the numbers
  // start at 0 here).
  void drained() { rig.transport.waitForFrames(rig.voice->sequence); }
  // Speaks 10 ms at a time, each block sent before the next: the queue
  // drops its oldest frames when full, and a loaded machine's sending
  // thread may not run while a whole second is captured at once.
  void speakSent(std::vector<float> const& samples) {
    for (std::size_t at = 0; at < samples.size(); at += 480) {
      rig.speak(std::vector<float>(samples.begin() + static_cast<long>(at),
                                   samples.begin() + static_cast<long>(std::min(at + 480, samples.size()))));
      drained();
    }
  }

  VoiceRig rig;
};

TEST_F(Capture, OpeningTwiceOpensOnceAndMicrophoneAndMonitorShareTheDevice) {
  EXPECT_TRUE(rig.voice->setMicOpen(true));
  EXPECT_TRUE(rig.voice->setMicOpen(true));
  EXPECT_TRUE(rig.voice->setMonitor(true));
  EXPECT_TRUE(rig.voice->setMicOpen(false));
  EXPECT_TRUE(rig.fake->isCapturing(""));  // the monitor keeps it
  EXPECT_TRUE(rig.voice->setMicOpen(true));
  EXPECT_TRUE(rig.voice->setMonitor(false));
  EXPECT_TRUE(rig.fake->isCapturing(""));  // the microphone keeps it
  EXPECT_TRUE(rig.voice->setMicOpen(false));
  EXPECT_FALSE(rig.fake->isCapturing(""));
  auto const log = rig.voiceLog();
  EXPECT_EQ(count(log, "voice: microphone open"), 2);
  EXPECT_EQ(count(log, "voice: capture stopped"), 1);
  EXPECT_THAT(log, Contains("voice: microphone \"Default microphone\", channel 1 of 1"));
  EXPECT_THAT(log, Contains("voice: capture, Default microphone, period 480 frames at 48000 Hz"));
  EXPECT_EQ(log.back(), "voice: microphone closed");
}

TEST_F(Capture, OnlyAnOpenMicrophoneWithSomebodyInTheRoomSends) {
  auto const voice = tone(4800);
  ASSERT_TRUE(rig.voice->setMonitor(true));
  inRoom();
  rig.speak(voice);  // monitoring alone sends nothing, but is heard
  EXPECT_EQ(rig.voice->monitorStream()->playout->buffered(), 4800u);

  rig.voice->setRoom({});
  ASSERT_TRUE(rig.voice->setMicOpen(true));
  rig.speak(voice);  // nobody to talk to

  inRoom();
  rig.speak(voice);
  auto const frames = sent(10);
  ASSERT_EQ(frames.size(), 10u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i][0], '\x01');
    EXPECT_EQ(sequenceOf(frames[i]), i);
  }
}

TEST_F(Capture, SilenceIsNeitherSentNorNumbered) {
  inRoom();
  ASSERT_TRUE(rig.voice->setMicOpen(true));
  speakSent(std::vector<float>(48000, 0.0f));
  speakSent(tone(4800));
  auto const frames = rig.transport.frames();
  // A few frames before the encoder turns to silence packets, then the
  // tone's ten; every one numbered in turn and longer than a silence packet.
  ASSERT_GE(frames.size(), 10u);
  EXPECT_LT(frames.size(), 40u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(sequenceOf(frames[i]), i);
    EXPECT_GE(frames[i].size(), voice::kHeaderBytes + 3);
  }
}

TEST_F(Capture, ShortBlocksWaitUntilTenMillisecondsHaveGathered) {
  inRoom();
  ASSERT_TRUE(rig.voice->setMicOpen(true));
  auto const voice = tone(500);
  rig.speak(std::vector<float>(voice.begin(), voice.begin() + 400), 100);
  drained();
  EXPECT_TRUE(rig.transport.frames().empty());
  rig.speak(std::vector<float>(voice.begin() + 400, voice.end()), 100);
  EXPECT_EQ(sent(1).size(), 1u);
}

TEST_F(Capture, TheNumberAfter65535IsZero) {
  inRoom();
  rig.voice->sequence = 65535;
  ASSERT_TRUE(rig.voice->setMicOpen(true));
  rig.speak(tone(960));
  auto const frames = sent(2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(sequenceOf(frames[0]), 65535);
  EXPECT_EQ(sequenceOf(frames[1]), 0);
}

// The microphone's gain is applied before encoding: at 0 only silence
// leaves, which is not sent once the encoder knows it.
TEST_F(Capture, TheGainScalesWhatIsCaptured) {
  inRoom();
  ASSERT_TRUE(rig.voice->setMicOpen(true));
  rig.voice->micGain.store(0.0f);
  rig.speak(tone(48000));
  drained();
  EXPECT_LT(rig.transport.frames().size(), 40u);
}

class TwoChannelCapture : public Capture {
 protected:
  TwoChannelCapture() : Capture({.captureChannels = 2}) {}
};

TEST_F(TwoChannelCapture, AChannelBeyondTheDeviceTakesItsLast) {
  rig.voice->inputChannel = 5;
  ASSERT_TRUE(rig.voice->setMonitor(true));
  EXPECT_EQ(rig.fake->captureChannelsOf(""), 2u);
  EXPECT_THAT(rig.voiceLog(), Contains("voice: microphone \"Default microphone\", channel 2 of 2"));
  // Left silent, right the voice: what is heard is the right.
  auto const voice = tone(9600, 300.0f);
  std::vector<float> stereo(voice.size() * 2, 0.0f);
  for (std::size_t i = 0; i < voice.size(); ++i) stereo[2 * i + 1] = voice[i];
  auto const monitor = rig.voice->monitorStream();
  std::vector<float> heard(voice.size());
  for (std::size_t at = 0; at < voice.size(); at += 480) {
    rig.fake->feed("", stereo.data() + 2 * at, 480);
    monitor->read(heard.data() + at, 480);
  }
  EXPECT_GT(correlation(heard, voice, 2400), 0.9);
}

TEST(CaptureFailures, EachIsToldAndLeavesTheMicrophoneClosed) {
  struct {
    char const* what;
    std::function<void(VoiceRig&)> arrange;
    char const* line;
  } const cases[] = {
      {"no device", [](VoiceRig& r) { r.fake->defaultCapture.opens = false; }, "voice: no microphone"},
      {"no start", [](VoiceRig& r) { r.fake->defaultCapture.starts = false; }, "voice: the microphone would not start"},
      {"no binary channel", [](VoiceRig& r) { r.transport.binary = false; },
       "voice: the host cannot send voice, the microphone stays closed"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    VoiceRig rig;
    c.arrange(rig);
    EXPECT_FALSE(rig.voice->setMicOpen(true));
    EXPECT_FALSE(rig.voice->micOpen.load());
    EXPECT_FALSE(rig.fake->isCapturing(""));
    EXPECT_THAT(rig.voiceLog(), Contains(c.line));
  }
  VoiceRig unstarted({.start = false});
  EXPECT_FALSE(unstarted.voice->setMonitor(true));
  EXPECT_FALSE(unstarted.voice->monitorOn.load());
}

TEST(CaptureFailures, AChosenMicrophoneThatIsGoneGivesWayToTheDefault) {
  VoiceRig rig;
  rig.voice->inputId = "6e6f6e65";
  ASSERT_TRUE(rig.voice->setMonitor(true));
  EXPECT_TRUE(rig.fake->isCapturing(""));
  EXPECT_THAT(rig.voiceLog(), Contains("voice: the chosen microphone is gone, the system's default instead"));
}

TEST(CaptureDevices, AChosenMicrophoneIsOpenedByItsId) {
  VoiceRig rig;
  rig.fake->capture.push_back({"Headset", audio::DeviceFormat{48000, 1}});
  rig.voice->inputId = audio::deviceIdText("Headset");
  ASSERT_TRUE(rig.voice->setMonitor(true));
  EXPECT_TRUE(rig.fake->isCapturing("Headset"));
  EXPECT_FALSE(rig.fake->isCapturing(""));
}

TEST(Encoder, SpeechSettingsAreApplied) {
  auto encoder = voice::makeEncoder();
  ASSERT_NE(encoder, nullptr);
  opus_int32 value = 0;
  struct {
    int request;
    opus_int32 expected;
  } const cases[] = {
      {OPUS_GET_APPLICATION_REQUEST, OPUS_APPLICATION_VOIP}, {OPUS_GET_BITRATE_REQUEST, 32000},
      {OPUS_GET_SIGNAL_REQUEST, OPUS_SIGNAL_VOICE},          {OPUS_GET_DTX_REQUEST, 1},
      {OPUS_GET_COMPLEXITY_REQUEST, 8},
  };
  for (auto const& c : cases) {
    ASSERT_EQ(opus_encoder_ctl(encoder.get(), c.request, &value), OPUS_OK);
    EXPECT_EQ(value, c.expected) << c.request;
  }
}

}  // namespace
}  // namespace orv::test
