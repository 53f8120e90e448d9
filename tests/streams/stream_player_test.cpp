/*
 * Plays stations from a fake server through a StreamPlayer and checks the events, the addresses
 * opened, the buffered sound and the debug log. A test registers replies by address, builds a
 * player with make(), calls play() and polls next() for what the station's thread reports. The
 * thread decodes into the player's ring without an audio device, so the tests read the ring
 * themselves. Order matters at the end of a station: finish() waits for the thread, and the
 * update() after it joins the thread and drops the ring, so sound and title are checked before
 * that update().
 */
#include "streams/stream_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/fake_backend.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/utf8.h"
#include "stream_fakes.h"
#include "streams/stream_helpers.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
using orv::StreamPlayer;
using orv::test::FakeAacDecoder;
using orv::test::FakeServer;
using orv::test::Reply;
using orv::test::readFile;
using orv::test::TempDir;
using Event = StreamPlayer::Event;

namespace {

constexpr unsigned kRate = 48000;  // the rate of an engine that has not started

// How the player gets its AAC decoders.
enum class Aac { Fake, None, FactoryGivesNone, Fails };

// A player over a fake server, with the debug log in a temporary folder.
struct StreamPlayerTest : ::testing::Test {
  // The paths have to be set before the log opens: that puts debug.txt into the temporary data
  // folder, where log() reads it.
  StreamPlayerTest() {
    orv::paths::configure(t.path(), t / "data", "en");
    orv::log::open();
  }

  // Replaces the player of an earlier call, so a loop can start each case with a fresh one.
  // Aac::None leaves the factory itself empty, while FactoryGivesNone passes a factory that
  // returns null; the player has to cope with both.
  StreamPlayer& make(Aac aac = Aac::Fake) {
    player.reset();
    StreamPlayer::DecoderFactory decoders;
    if (aac != Aac::None) {
      decoders = [this, aac]() -> std::unique_ptr<orv::StreamAudioDecoder> {
        if (aac == Aac::FactoryGivesNone) return nullptr;
        // Built from aacConfig when the player asks for a decoder, so a test sets the rates and
        // channels there before play(). Setting failAfter on the new decoder leaves aacConfig as
        // it was for the next one.
        auto decoder = std::make_unique<FakeAacDecoder>(aacConfig);
        if (aac == Aac::Fails) decoder->failAfter = 0;
        return decoder;
      };
    }
    player = std::make_unique<StreamPlayer>(engine, server.factory(), decoders);
    return *player;
  }

  // The next event, waiting up to ten seconds.
  Event next() {
    // Returned unchanged after a timeout, so the caller's check of the kind fails and shows -1
    // instead of the test hanging.
    Event e{-1, "none"};
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
      if (player->nextEvent(e)) break;
      std::this_thread::sleep_for(1ms);
    }
    return e;
  }

  // Waits up to ten seconds for the player's ring to hold more than `frames`.
  bool buffers(std::size_t frames) {
    // Needs a ring, so call it after the Playing event and before stop() or the update() that
    // follows the end; both make pcm() null.
    for (int i = 0; i < 10000 && player->pcm()->ring.readable() <= frames; ++i) std::this_thread::sleep_for(1ms);
    return player->pcm()->ring.readable() > frames;
  }

  // Waits until the station's thread is done.
  void finish() {
    // A failed ASSERT here leaves only this helper: the calling test goes on.
    for (int i = 0; i < 10000 && player->running(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(player->running());
  }

  // Everything in the ring, read as the sound would.
  std::vector<float> buffered() {
    // Pcm::read gives silence until two seconds are buffered, so this suits only longer clips;
    // those of 3.0 and 2.5 seconds below qualify. The ring counts frames, the vector samples,
    // hence the factor of two.
    StreamPlayer::Pcm* pcm = player->pcm();
    std::vector<float> out(pcm->ring.readable() * 2);
    pcm->read(out.data(), out.size() / 2);
    return out;
  }

  std::string log() const { return readFile(t / "data/debug.txt"); }

  TempDir t;
  FakeServer server;
  FakeAacDecoder aacConfig;
  // The engine's unique_ptr owns the backend; this pointer stays valid as long as the engine and
  // lets a test pull its output. It has to be declared before the engine, which is initialized
  // from it.
  orv::audio::FakeBackend* backend = new orv::audio::FakeBackend;
  orv::AudioEngine engine{std::unique_ptr<orv::audio::DeviceBackend>(backend)};
  // Declared last and therefore destroyed first, while the engine, the server and aacConfig that
  // its thread and factories use still exist.
  std::unique_ptr<StreamPlayer> player;
};

Reply reply(std::string contentType, std::string body) {
  Reply r;
  r.contentType = std::move(contentType);
  r.body = std::move(body);
  return r;
}

// Bytes that the fake AAC decoder turns into `frames` stereo frames.
std::string aacBytes(std::size_t frames) {
  // One byte per sample, two per frame. The values run from 20 to 219 and repeat every 200 bytes;
  // the decoder turns byte b into (b - 128) / 128, so 20 becomes about -0.84 and 219 about 0.71.
  std::string bytes(frames * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 200 + 20);
  return bytes;
}

}  // namespace

TEST_F(StreamPlayerTest, FollowsThreePlaylistsButNotFour) {
  // Each list names the next in another form: a whole address, a name relative to the list's
  // folder (3.txt beside 2.m3u gives /d/3.txt) and a path from the host's root.
  server.set("http://h/1.pls", reply("audio/x-scpls", "[playlist]\nNumberOfEntries=1\nFile1=http://h/d/2.m3u\n"));
  server.set("http://h/d/2.m3u", reply("audio/x-mpegurl", "#EXTM3U\r\n#EXTINF:-1,x\r\n3.txt\r\n"));
  server.set("http://h/d/3.txt", reply("text/plain", "/live\n"));
  server.set("http://h/live", reply("audio/aacp", aacBytes(100)));
  make().play("http://h/1.pls");
  Event e = next();
  EXPECT_EQ(e.kind, Event::Playing);
  EXPECT_EQ(e.text, "h");
  EXPECT_EQ(server.opened(), (std::vector<std::string>{"http://h/1.pls", "http://h/d/2.m3u", "http://h/d/3.txt",
                                                        "http://h/live"}));
  EXPECT_EQ(next().kind, Event::Ended);
  EXPECT_NE(log().find("stream: ended http://h/live\n"), std::string::npos);

  // Puts one more list in front of the same chain. Lists 0, 1, 2 and 3 are opened, which makes
  // eight with the four from before, and /live is not reached.
  server.set("http://h/0.m3u", reply("audio/mpegurl", "1.pls\n"));
  player->play("http://h/0.m3u");
  e = next();
  EXPECT_EQ(e.kind, Event::Failed);
  EXPECT_EQ(e.text, "open");
  EXPECT_EQ(server.opened().size(), 8u) << "the fourth playlist's entry is not opened";
  finish();
  player->update();  // joins the thread, which frees its downloads last
  EXPECT_EQ(server.alive(), 0);
}

// Whatever a playlist or a station sends, the addresses handed to the
// download and the station's name are valid UTF-8.
TEST_F(StreamPlayerTest, TextFromTheStationReachesTheHostAsValidUtf8) {
  // In order: an overlong form of "/", the surrogate U+D800, a code point beyond U+10FFFF, a
  // three-byte character cut short, and a byte that UTF-8 never uses.
  std::string const bad[] = {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF"};
  for (std::string const& b : bad) {
    // Both list formats go out under the same content type, so the one starting with [playlist]
    // must be recognised by its text.
    for (std::string const& list : {"[playlist]\nFile1=http://h/" + b + "\n", "#EXTM3U\nhttp://h/" + b + "\n"}) {
      Reply station = reply("audio/aacp", aacBytes(100));
      station.name = "FM " + b;
      server.set("http://h/list", reply("audio/x-mpegurl", list));
      // Registered under the converted address, since that is what the player must ask for. A
      // request with the raw bytes would find no station and fail instead of playing.
      server.set(orv::stream::toUtf8("http://h/" + b), station);
      make().play("http://h/list");
      Event const e = next();
      EXPECT_EQ(e.kind, Event::Playing) << list;
      EXPECT_TRUE(orv::utf8::valid(e.text)) << e.text;
      for (std::string const& opened : server.opened()) EXPECT_TRUE(orv::utf8::valid(opened)) << opened;
      finish();
    }
  }
}

// The private address is reached in three ways: directly through a reply marked leadsPrivate, as a
// numeric address inside a list, and through a list that points to the marked reply. The same
// stations play when only the user listens.
TEST_F(StreamPlayerTest, AStationForTheTableKeepsToPublicAddressesAndFailsAsRefusedElsewhere) {
  Reply home = reply("audio/aacp", aacBytes(100));
  home.leadsPrivate = true;
  server.set("http://h/home", home);
  server.set("http://h/list.m3u", reply("audio/x-mpegurl", "http://192.168.1.2/live\n"));
  server.set("http://192.168.1.2/live", reply("audio/aacp", aacBytes(100)));
  server.set("http://radio.example.com/list.m3u", reply("audio/x-mpegurl", "http://h/home\n"));
  struct Case {
    char const* url;
    StreamPlayer::Listeners listeners;
    int kind;
    char const* text;  // of a failure
  };
  using enum StreamPlayer::Listeners;
  for (Case const& c : {Case{"http://h/home", Table, Event::Failed, "refused"},
                        Case{"http://h/list.m3u", Table, Event::Failed, "refused"},
                        Case{"http://radio.example.com/list.m3u", Table, Event::Failed, "refused"},
                        Case{"http://h/home", Me, Event::Playing, ""},
                        Case{"http://h/list.m3u", Me, Event::Playing, ""}}) {
    SCOPED_TRACE(std::string(c.url) + (c.listeners == Table ? " for the table" : " for me"));
    // The server counts over the whole test, so each case compares the difference from here.
    int const made = server.made();
    int const madePublic = server.madePublicOnly();
    make().play(c.url, c.listeners);
    Event const e = next();
    EXPECT_EQ(e.kind, c.kind);
    if (c.kind == Event::Failed) {
      EXPECT_EQ(e.text, c.text);
    }
    player->stop();
    // For the table, every download made, those for lists included, must have been asked for as
    // public only; for the user alone, none. The counts are read after stop(), when the thread
    // makes no more downloads.
    EXPECT_EQ(server.madePublicOnly() - madePublic, c.listeners == Table ? server.made() - made : 0);
  }
}

// Runs each reply through a new player and checks the whole sequence of events: a single Failed,
// or Playing followed by one last event. The clip of 0.3 seconds shows that Playing does not wait
// for the two seconds the ring needs before it sounds.
TEST_F(StreamPlayerTest, OutcomeOfEachKindOfResponse) {
  TempDir mp3Folder;
  std::string const mp3 = orv::test::makeMp3(mp3Folder.path(), 48000, 2, 0.3);
  struct Case {
    char const* name;
    Reply reply;
    Aac aac;
    std::int32_t kind;
    char const* text;
  };
  // The body is a playable MP3 whatever the code, so the status alone decides the outcome.
  auto status = [&](std::int32_t code) {
    Reply r = reply("audio/mpeg", mp3);
    r.status = code;
    return r;
  };
  Reply silent;
  silent.answers = false;
  Reply throwing = reply("audio/aacp", aacBytes(100));
  throwing.throws = true;
  // The same MP3 bytes go out under several content types: Ogg, FLAC and Opus are turned down by
  // the type alone, while an empty or unknown type is tried as MP3. The bodies of x are declared
  // as MPEG and fail on their content, whether 70000 bytes long or 1000.
  Case const cases[] = {
      {"404", status(404), Aac::Fake, Event::Failed, "not_found"},
      {"410", status(410), Aac::Fake, Event::Failed, "not_found"},
      {"503", status(503), Aac::Fake, Event::Failed, "server_error"},
      {"status 0", status(0), Aac::Fake, Event::Playing, "h"},
      {"status 302", status(302), Aac::Fake, Event::Playing, "h"},
      {"no answer", silent, Aac::Fake, Event::Failed, "unreachable"},
      {"hls", reply("application/vnd.apple.mpegurl", "#EXTM3U\n#EXT-X-TARGETDURATION:10\nhttp://h/ok\n"),
       Aac::Fake, Event::Failed, "hls"},
      {"empty playlist", reply("audio/x-mpegurl", "#EXTM3U\n"), Aac::Fake, Event::Failed, "not_audio"},
      {"ftp entry", reply("audio/x-scpls", "File1=ftp://h/a\n"), Aac::Fake, Event::Failed, "not_audio"},
      // A web page is no list of stations, though its lines could pass for
      // addresses beside it.
      {"html page", reply("text/html", "<!DOCTYPE html>\n<html><body>Listen</body></html>\n"), Aac::Fake, Event::Failed,
       "not_audio"},
      {"html as text", reply("text/plain", "  <html>\nhttp://h/ok\n"), Aac::Fake, Event::Failed, "not_audio"},
      {"unknown entry", reply("audio/x-mpegurl", "http://h/nowhere\n"), Aac::Fake, Event::Failed, "unreachable"},
      {"ogg", reply("application/ogg", mp3), Aac::Fake, Event::Failed, "unsupported"},
      {"flac", reply("audio/flac", mp3), Aac::Fake, Event::Failed, "unsupported"},
      {"opus", reply("audio/opus", mp3), Aac::Fake, Event::Failed, "unsupported"},
      {"aac", reply("audio/aacp", aacBytes(100)), Aac::Fake, Event::Playing, "h"},
      {"aac without decoders", reply("audio/aacp", aacBytes(100)), Aac::None, Event::Failed, "unsupported"},
      {"no decoder made", reply("audio/aac", aacBytes(100)), Aac::FactoryGivesNone, Event::Failed, "unsupported"},
      {"decoding fails", reply("audio/aac", aacBytes(100)), Aac::Fails, Event::Failed, "unsupported"},
      {"empty type is mp3", reply("", mp3), Aac::Fake, Event::Playing, "h"},
      {"unknown type is mp3", reply("application/octet-stream", mp3), Aac::Fake, Event::Playing, "h"},
      {"short type is mp3", reply("og", mp3), Aac::Fake, Event::Playing, "h"},
      {"not mpeg", reply("audio/mpeg", std::string(70000, 'x')), Aac::Fake, Event::Failed, "unsupported"},
      {"short, not mpeg", reply("audio/mpeg", std::string(1000, 'x')), Aac::Fake, Event::Failed, "unsupported"},
      {"empty mpeg", reply("audio/mpeg", ""), Aac::Fake, Event::Failed, "unsupported"},
      {"empty aac", reply("audio/aac", ""), Aac::Fake, Event::Failed, "unsupported"},
      // Playing already when the download throws: the thread ends the station
      // instead of the program.
      {"read throws", throwing, Aac::Fake, Event::Playing, "h"},
  };
  for (Case const& c : cases) {
    server.set("http://h/s", c.reply);
    make(c.aac).play("http://h/s");
    Event const e = next();
    EXPECT_EQ(e.kind, c.kind) << c.name;
    EXPECT_EQ(e.text, c.text) << c.name;
    finish();
    // The thread is done by now, yet its events still wait in the queue. A station that played
    // reports how it finished: Ended without a text, or Failed with "error" if the download threw.
    if (c.kind == Event::Playing) {
      Event const last = next();
      EXPECT_EQ(last.kind, c.reply.throws ? Event::Failed : Event::Ended) << c.name;
      EXPECT_EQ(last.text, c.reply.throws ? "error" : "") << c.name;
    }
    Event none;
    EXPECT_FALSE(player->nextEvent(none)) << c.name;
    // Joins the finished thread; the downloads are counted as gone only after that.
    player->update();
    EXPECT_EQ(server.alive(), 0) << c.name;
  }
  EXPECT_NE(log().find("stream: failed (unsupported) http://h/s\n"), std::string::npos);
  // The exception's message goes to the log only; the event carried just "error".
  EXPECT_NE(log().find("stream: failed (error: read: Input/output error) http://h/s\n"), std::string::npos);
}

TEST_F(StreamPlayerTest, WithoutADownloadTheStationFails) {
  // A factory that gives no download ends in the same "open" failure as a chain of too many
  // playlists.
  player = std::make_unique<StreamPlayer>(engine, [](bool) { return std::unique_ptr<orv::StreamDownload>(); },
                                          StreamPlayer::DecoderFactory());
  player->play("http://h/s");
  Event const e = next();
  EXPECT_EQ(e.kind, Event::Failed);
  EXPECT_EQ(e.text, "open");
}

// Decodes the same MP3 twice, plain and with metadata blocks between the audio bytes, and expects
// identical samples. Three seconds stay below the six at which the writer waits, so the station
// reaches its end though nothing reads the ring.
TEST_F(StreamPlayerTest, MetadataEvery16000BytesLeavesTheAudioAsItIs) {
  std::string const mp3 = orv::test::makeMp3(t.path(), 48000, 2, 3.0);
  Reply plain = reply("audio/mpeg", mp3);
  plain.ragged = true;
  server.set("http://h/plain", plain);
  make().play("http://h/plain");
  ASSERT_EQ(next().kind, Event::Playing);
  ASSERT_EQ(next().kind, Event::Ended);
  std::vector<float> const expected = buffered();
  // 3.0 seconds are 288000 samples; 4800 either way, 0.05 seconds, are allowed.
  EXPECT_NEAR(static_cast<double>(expected.size()), 3.0 * kRate * 2, 0.05 * kRate * 2);

  Reply icy = plain;
  icy.metaint = 16000;
  // A lone E9 byte is Latin-1 for é and invalid as UTF-8; the name must arrive as the two bytes C3
  // A9.
  icy.name = "Caf\xE9 FM";
  icy.body = orv::test::withMetadata(mp3, 16000, {"StreamTitle='First';", "StreamTitle='Second';"});
  // Makes sure that metadata was really inserted; otherwise the comparison below would prove
  // nothing.
  ASSERT_GT(icy.body.size(), mp3.size() + 32);
  server.set("http://user:secret@h/icy?token=t0k", icy);
  player->play("http://user:secret@h/icy?token=t0k");
  Event const e = next();
  EXPECT_EQ(e.kind, Event::Playing);
  EXPECT_EQ(e.text, "Caf\xC3\xA9 FM");
  ASSERT_EQ(next().kind, Event::Ended);
  EXPECT_EQ(player->station(), "Caf\xC3\xA9 FM");
  EXPECT_FALSE(player->title().empty());
  EXPECT_TRUE(buffered() == expected) << "metadata must not reach the decoder";

  std::string const text = log();
  EXPECT_NE(text.find("stream: playing \"Caf\xC3\xA9 FM\" http://h/icy\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(text.find("t0k"), std::string::npos);
}

TEST_F(StreamPlayerTest, Mp3AtAnotherRateIsResampled) {
  // Mono at 22050 Hz, so the sound must be stretched to 48000 Hz and copied to both channels: 2.5
  // seconds become about 120000 frames.
  std::string const mp3 = orv::test::makeMp3(t.path(), 22050, 1, 2.5);
  server.set("http://h/s", reply("audio/mpeg", mp3));
  make().play("http://h/s");
  ASSERT_EQ(next().kind, Event::Playing);
  ASSERT_EQ(next().kind, Event::Ended);
  std::vector<float> const out = buffered();
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 2.5 * kRate, 0.05 * kRate);
  double sum = 0;
  // Measures the second between frames 48000 and 95999, away from both ends of the clip. A sine
  // with a peak of 0.3 has an RMS of 0.3 / √2, about 0.212.
  for (std::size_t i = kRate; i < kRate * 2; ++i) {
    EXPECT_EQ(out[2 * i], out[2 * i + 1]);
    sum += double{out[2 * i]} * out[2 * i];
  }
  EXPECT_NEAR(std::sqrt(sum / kRate), 0.3 / std::sqrt(2.0), 0.02);
}

TEST_F(StreamPlayerTest, AacGoesOnAcrossARateChange) {
  aacConfig.rate = 48000;
  aacConfig.channels = 2;
  // 4096 stereo frames take 8192 bytes, so the decoder changes its format exactly where the bytes
  // of 0x90 begin. From there 24000 mono samples at 24000 Hz last one second, which is 48000
  // frames in the ring.
  aacConfig.switchAfter = 8192;
  aacConfig.rate2 = 24000;
  aacConfig.channels2 = 1;
  std::string const body = aacBytes(4096) + std::string(24000, '\x90');
  server.set("http://h/aac", reply("audio/aac", body));
  make().play("http://h/aac");
  ASSERT_EQ(next().kind, Event::Playing);
  ASSERT_EQ(next().kind, Event::Ended);
  EXPECT_NE(log().find("stream: playing (AAC, 48000 Hz, 2 channels) \"h\" http://h/aac\n"), std::string::npos);

  StreamPlayer::Pcm* pcm = player->pcm();
  std::size_t const frames = pcm->ring.readable();
  // 52096 frames at most; the resampled part may come out up to 2400 frames, 0.05 seconds,
  // shorter.
  EXPECT_LE(frames, 4096u + 48000u);
  EXPECT_GE(frames, 4096u + 48000u - 2400u);
  std::vector<float> out(frames * 2);
  // Read from the ring directly: 52096 frames are less than two seconds, and Pcm::read would give
  // only silence.
  EXPECT_EQ(pcm->ring.read(out.data(), frames), frames);
  // The part already at the ring's rate must pass through unchanged, hence the exact comparison.
  for (std::size_t i = 0; i < 8192; ++i) ASSERT_EQ(out[i], (static_cast<float>(i % 200 + 20) - 128) / 128) << i;
  // 0x90 is 144, and (144 - 128) / 128 is 0.125. The sample lies 2000 frames before the end, well
  // inside the resampled part, where only a near match can be asked for.
  EXPECT_NEAR(out[out.size() - 4000], 16.0 / 128, 0.01);  // 0x90, after the change
}

TEST_F(StreamPlayerTest, TheEndIsReportedOnceAndTheNextUpdateStops) {
  Reply r = reply("audio/aac", aacBytes(1000));
  r.metaint = 500;
  r.body = orv::test::withMetadata(r.body, 500, {"StreamTitle='Song';"});
  server.set("http://h/aac", r);
  make().play("http://h/aac");
  ASSERT_EQ(next().kind, Event::Playing);
  Event const e = next();
  EXPECT_EQ(e.kind, Event::Ended);
  EXPECT_EQ(e.text, "");
  // Even with the thread done, ring and title stay, so that the buffered rest can still be played;
  // the next update() lets go of them.
  finish();
  EXPECT_EQ(player->title(), "Song");
  ASSERT_NE(player->pcm(), nullptr);

  player->update();
  EXPECT_EQ(player->pcm(), nullptr);
  EXPECT_EQ(player->title(), "");
  // The address and the station's name outlive the stop, unlike the ring and the title.
  EXPECT_EQ(player->url(), "http://h/aac");
  EXPECT_EQ(player->station(), "h");
  Event none;
  EXPECT_FALSE(player->nextEvent(none));
  player->update();
  EXPECT_FALSE(player->nextEvent(none));
}

TEST_F(StreamPlayerTest, StopDuringOpenReturnsAndReportsNothing) {
  Reply r;
  r.hangs = true;
  server.set("http://radio.example:8000/x", r);
  make().play("http://radio.example:8000/x");
  EXPECT_TRUE(player->running());
  // Before any reply the name is the host from the address, without its port.
  EXPECT_EQ(player->station(), "radio.example");
  // Without this wait stop() could come before the download has begun to block, and the
  // interruption would go untested.
  ASSERT_TRUE(server.waitUntilBlocked());
  player->stop();
  EXPECT_FALSE(player->running());
  EXPECT_EQ(server.alive(), 0);
  Event none;
  EXPECT_FALSE(player->nextEvent(none));
  EXPECT_EQ(player->url(), "http://radio.example:8000/x");
  EXPECT_EQ(log().find("stream: failed"), std::string::npos);
}

TEST_F(StreamPlayerTest, PlayStopsTheStationBefore) {
  Reply hanging;
  hanging.hangs = true;
  server.set("http://h/first", hanging);
  server.set("http://h/second", reply("audio/aac", aacBytes(100)));
  make().play("http://h/first");
  ASSERT_TRUE(server.waitUntilBlocked());
  // play() has to interrupt the hanging download itself; the next event must already belong to the
  // second station.
  player->play("http://h/second");
  Event const e = next();
  EXPECT_EQ(e.kind, Event::Playing);
  EXPECT_EQ(next().kind, Event::Ended);
  EXPECT_EQ(player->url(), "http://h/second");
}

// Stops the thread at its two waiting places: in the download, when an endless station has no more
// bytes, and at the ring, when nobody reads it. Both must end without an event and with all
// downloads freed.
TEST_F(StreamPlayerTest, StopWhileTheStreamWaitsOrTheRingIsFull) {
  Reply live = reply("audio/aac", aacBytes(1000));
  live.endless = true;
  server.set("http://h/live", live);
  // Eight seconds: the writer waits once six are buffered.
  server.set("http://h/long", reply("audio/aac", aacBytes(8 * kRate)));
  for (char const* url : {"http://h/live", "http://h/long"}) {
    make().play(url);
    ASSERT_EQ(next().kind, Event::Playing) << url;
    // Compared as a std::string, because two char pointers would compare addresses instead of
    // text.
    if (url == std::string("http://h/live")) {
      ASSERT_TRUE(server.waitUntilBlocked());
    } else {
      ASSERT_TRUE(buffers(6 * kRate));
    }
    EXPECT_TRUE(player->running());
    player->stop();
    EXPECT_FALSE(player->running()) << url;
    EXPECT_EQ(player->pcm(), nullptr);
    Event none;
    EXPECT_FALSE(player->nextEvent(none)) << url;
    EXPECT_EQ(server.alive(), 0) << url;
  }
}

TEST_F(StreamPlayerTest, TheRingPlaysOnlyWithTwoSecondsBuffered) {
  // At 1000 Hz a frame is a millisecond, so two seconds are 2000 frames.
  StreamPlayer::Pcm pcm(1000);
  EXPECT_EQ(pcm.channels(), 2u);
  EXPECT_EQ(pcm.sampleRate(), 1000u);
  EXPECT_EQ(pcm.ring.capacity(), 10000u);
  std::vector<float> const ones(2 * 3000, 1.0f);
  // Filled with -1 so that silence counts only if read() really wrote zeros.
  std::vector<float> out(2 * 1000, -1.0f);
  auto silent = [&] { return std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }); };

  pcm.ring.write(ones.data(), 1999);
  // One frame short of two seconds: the read still reports all 1000 frames, but they are silence.
  EXPECT_EQ(pcm.read(out.data(), 1000), 1000u);
  EXPECT_TRUE(silent());
  EXPECT_EQ(pcm.ring.readable(), 1999u) << "nothing is taken while buffering";

  pcm.ring.write(ones.data(), 1);
  EXPECT_EQ(pcm.read(out.data(), 1000), 1000u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 1.0f; }));
  // 1000 frames left: the next read runs dry half-way and pads with silence.
  pcm.ring.write(ones.data(), 0);
  std::vector<float> big(2 * 1500, -1.0f);
  EXPECT_EQ(pcm.read(big.data(), 1500), 1500u);
  // The 1000 frames left fill samples 0 to 1999; the other 500 frames, from sample 2000 on, are
  // padding.
  EXPECT_EQ(big[1999], 1.0f);
  EXPECT_EQ(big[2000], 0.0f);
  EXPECT_EQ(big[2999], 0.0f);
  EXPECT_FALSE(pcm.primed);

  // 1500 frames are too few to start again and stay in the ring; the 500 below bring it to exactly
  // 2000.
  pcm.ring.write(ones.data(), 1500);
  pcm.read(out.data(), 1000);
  EXPECT_TRUE(silent()) << "an underrun waits for two seconds again";
  pcm.ring.write(ones.data(), 500);
  pcm.read(out.data(), 1000);
  EXPECT_EQ(out[0], 1.0f);
}

TEST_F(StreamPlayerTest, UpdateMakesTheSoundOnTheStreamOutput) {
  engine.start({});
  ASSERT_TRUE(engine.isReady());
  // Three seconds of 0xC0, a steady (192 - 128) / 128 = 0.5. Being endless, the station is still
  // running when the sound is made.
  Reply live = reply("audio/aac", std::string(3 * kRate * 2, '\xC0'));
  live.endless = true;
  server.set("http://h/aac", live);
  make().play("http://h/aac");
  ASSERT_EQ(next().kind, Event::Playing);
  // With less in the ring the sound would start with silence and the level check would fail.
  ASSERT_TRUE(buffers(2 * kRate));
  player->update();
  engine.update();
  // Both updates come first: the player's makes the sound, the engine's takes it up. 4800 stereo
  // frames give 9600 samples.
  std::vector<float> const out = backend->pull("", 4800);
  ASSERT_EQ(out.size(), 9600u);
  EXPECT_GT(std::abs(out[900]), 0.1f);
}
