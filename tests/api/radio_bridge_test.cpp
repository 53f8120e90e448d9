// The radio bridge on its own: downloads and AAC decoders over a host
// callback table that records what the core asks and answers the way each
// test wants, with the host events sent straight through the public header.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/api_stream_download.h"
#include "api/orv.h"
#include "api/radio_bridge.h"
#include "base/log.h"
#include "base/paths.h"
#include "failing_allocation.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The host events only need a handle that is not NULL; they never look into it.
char notAHandle;
orv_handle* const kHandle = reinterpret_cast<orv_handle*>(&notAHandle);

// Plays the host behind the callback table. The hooks run inside the callbacks, so an event sent
// from onStart reaches the core while open() is still under way, and one sent from onFeed arrives
// in the middle of decode().
struct RadioHost {
  // Guards calls, since a start may run on another thread than the test. It is released before a
  // hook runs, so a hook that blocks does not keep other callbacks from being recorded.
  std::mutex mutex;
  std::vector<std::string> calls;  // "start 1 url", "cancel 1", "create 2", ...
  std::function<void(int id)> onStart;
  std::function<int(int id, void const* data, int length)> onFeed;
  int createResult = 1;
  // Lets a test send further events for the download after open() has returned. Atomic because
  // some tests open on a thread of their own.
  std::atomic<int> lastStarted{0};

  void record(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  // Returns a copy, so a test can go through the list without holding the lock.
  std::vector<std::string> recorded() {
    std::lock_guard lock(mutex);
    return calls;
  }

  // The lambdas capture nothing and so convert to plain C function pointers; they find this object
  // again through context. It therefore has to outlive whatever was made from the table. Callbacks
  // not set here stay NULL.
  orv_host table() {
    orv_host h{};
    h.context = this;
    h.stream_start = [](void* c, int id, char const* url) {
      auto& self = *static_cast<RadioHost*>(c);
      self.record("start " + std::to_string(id) + " " + url);
      self.lastStarted = id;
      if (self.onStart) self.onStart(id);
      // Marks the moment the host's start is over, which lets a test check that a cancel comes
      // after it and not in between.
      self.record("start returned " + std::to_string(id));
    };
    h.stream_start_public = [](void* c, int id, char const* url) {
      auto& self = *static_cast<RadioHost*>(c);
      self.record("start public " + std::to_string(id) + " " + url);
      self.lastStarted = id;
      if (self.onStart) self.onStart(id);
    };
    h.stream_cancel = [](void* c, int id) { static_cast<RadioHost*>(c)->record("cancel " + std::to_string(id)); };
    h.stream_resume = [](void* c, int id) { static_cast<RadioHost*>(c)->record("resume " + std::to_string(id)); };
    h.aac_create = [](void* c, int id) {
      auto& self = *static_cast<RadioHost*>(c);
      self.record("create " + std::to_string(id));
      // A test sets this to 0 to have the host refuse the decoder.
      return self.createResult;
    };
    h.aac_feed = [](void* c, int id, void const* data, int length) {
      auto& self = *static_cast<RadioHost*>(c);
      self.record("feed " + std::to_string(id) + " " + std::to_string(length));
      // Without a hook the bytes count as accepted, though no samples come back.
      return self.onFeed ? self.onFeed(id, data, length) : 1;
    };
    h.aac_destroy = [](void* c, int id) { static_cast<RadioHost*>(c)->record("destroy " + std::to_string(id)); };
    return h;
  }
};

using Strings = std::vector<std::string>;

class RadioBridge : public ::testing::Test {
 protected:
  // hostDownloads turns the table into a factory, and calling that makes one download. The
  // decoders below are made the same way, without an argument.
  std::unique_ptr<orv::StreamDownload> download(bool publicOnly = false) {
    return orv::api::hostDownloads(host.table())(publicOnly);
  }

  // Reads until the download reports 0.
  static std::string readAll(orv::StreamDownload& d) {
    std::string body;
    // Smaller than the pieces sent, so a body has to be gathered over several reads: the ten bytes
    // of "early-late" need at least four.
    char buffer[3];
    while (std::size_t n = d.read(buffer, sizeof buffer)) body.append(buffer, n);
    return body;
  }

  // A member of the fixture, so it is still there when the downloads and decoders local to a test
  // are destroyed and call back into it.
  RadioHost host;
};

TEST_F(RadioBridge, HostObjectsShareOneSequenceOfIdsFromOne) {
  // The decoder takes its id when it is made: "create 1" is recorded before the download exists.
  // The numbers written out here presume that nothing earlier in the process took an id.
  auto first = orv::api::hostAacDecoders(host.table())();
  auto second = download();
  orv::StreamDownload::Response r;
  // An end without a response lets open() return at once; with no event it would go on waiting.
  host.onStart = [](int id) { orv_stream_end(kHandle, id); };
  EXPECT_FALSE(second->open("http://a/", r));
  EXPECT_EQ(orv::api::nextHostObjectId(), 3u);
  EXPECT_EQ(host.recorded(), (Strings{"create 1", "start 2 http://a/", "start returned 2"}));
}

TEST_F(RadioBridge, TheResponseIsNormalised) {
  struct Case {
    char const* type;
    char const* name;
    int metaint;
    std::string wantType;
    std::string wantName;
    std::int64_t wantMetaint;
  };
  // The first case shows what missing values become: empty texts, and 0 for a negative metaint.
  // The second shows that the content type is put in lower case while the name keeps its capitals
  // and accents.
  for (Case const& c : {Case{nullptr, nullptr, -1, "", "", 0},
                        Case{"Audio/MPEG; Charset=UTF-8", "Radio Été", 16000, "audio/mpeg; charset=utf-8",
                             "Radio Été", 16000}}) {
    auto d = download();
    // Status 203 shows that the host's number is passed on as it is and not replaced by a plain
    // 200.
    host.onStart = [&](int id) { orv_stream_response(kHandle, id, 203, c.type, c.name, c.metaint); };
    orv::StreamDownload::Response r;
    ASSERT_TRUE(d->open("http://a/", r));
    EXPECT_EQ(r.status, 203);
    EXPECT_EQ(r.contentType, c.wantType);
    EXPECT_EQ(r.name, c.wantName);
    EXPECT_EQ(r.metaint, c.wantMetaint);
  }
}

TEST_F(RadioBridge, DataBeforeTheResponseWaitsAndEndLetsTheQueuedBytesOut) {
  auto d = download();
  host.onStart = [](int id) {
    // Arrives ahead of the response. It must be kept for the first read, not dropped and not taken
    // as a sign that the download is open.
    orv_stream_data(kHandle, id, "early", 5);
    orv_stream_data(kHandle, id, nullptr, 4);  // ignored
    orv_stream_data(kHandle, id, "x", 0);      // ignored
    orv_stream_response(kHandle, id, 200, "audio/mpeg", "", 0);
  };
  orv::StreamDownload::Response r;
  ASSERT_TRUE(d->open("http://a/", r));

  std::promise<std::string> body;
  std::thread reader([&] { body.set_value(readAll(*d)); });
  std::this_thread::sleep_for(20ms);  // let the reader wait for more
  orv_stream_data(kHandle, host.lastStarted, "-late", 5);
  // Follows the data directly, so the reader may find both at once. It has to get the queued bytes
  // first and the 0 afterwards, or "-late" would be lost.
  orv_stream_end(kHandle, host.lastStarted);
  reader.join();
  EXPECT_EQ(body.get_future().get(), "early-late");
}

TEST_F(RadioBridge, AFullDownloadRefusesPiecesUntilHalfIsReadThenResumesTheHostOnce) {
  // The limit is taken from the class, so the test follows when it changes. The checks below count
  // on it being a whole number of pieces, and half of it too.
  constexpr std::size_t kMost = orv::api::ApiStreamDownload::kMostQueuedBytes;
  constexpr int kPiece = 65536;
  for (bool canResume : {true, false}) {
    SCOPED_TRACE(canResume ? "with stream_resume" : "without stream_resume");
    orv_host table = host.table();
    // Without this callback a paused host could not be told to go on, so the download has to take
    // data beyond its limit instead of refusing it.
    if (!canResume) table.stream_resume = nullptr;
    auto d = orv::api::hostDownloads(table)(false);
    host.onStart = [](int id) { orv_stream_response(kHandle, id, 200, "audio/mpeg", "", 0); };
    orv::StreamDownload::Response r;
    ASSERT_TRUE(d->open("http://a/", r));
    int const id = host.lastStarted;
    std::string const piece(kPiece, 'p');

    // Filling stops at the first refusal, or at twice the limit if none comes. The second bound
    // keeps the loop finite for the host that cannot pause.
    std::size_t taken = 0;
    while (taken < 2 * kMost && orv_stream_data(kHandle, id, piece.data(), kPiece) != 0) taken += kPiece;
    EXPECT_EQ(taken, canResume ? kMost : 2 * kMost) << "a host that cannot pause is never refused";
    if (!canResume) continue;
    EXPECT_EQ(orv_stream_data(kHandle, id, piece.data(), kPiece), 0) << "still full";

    auto resumes = [&] {
      auto const calls = host.recorded();
      return std::count(calls.begin(), calls.end(), "resume " + std::to_string(id));
    };
    std::vector<char> buffer(kPiece);
    // Reading stops one piece short of the half. With a limit of 16 pieces, for instance, seven
    // reads leave 9 waiting and no resume has been sent; the next read leaves 8, exactly half, and
    // sends it.
    std::size_t read = 0;
    while (taken - read > kMost / 2 + kPiece) read += d->read(buffer.data(), buffer.size());
    EXPECT_EQ(resumes(), 0) << "more than half is still waiting";
    read += d->read(buffer.data(), buffer.size());
    EXPECT_EQ(taken - read, kMost / 2);
    EXPECT_EQ(resumes(), 1);
    // There is room again, so the piece refused while the queue was full is now accepted and the
    // waiting data rises above half once more.
    EXPECT_EQ(orv_stream_data(kHandle, id, piece.data(), kPiece), 1) << "the refused piece, offered again";
    // This read crosses the half again. No piece was refused since the last resume, so the host is
    // not paused and must not be told a second time.
    read += d->read(buffer.data(), buffer.size());
    EXPECT_EQ(resumes(), 1) << "once per pause";
  }
}

TEST_F(RadioBridge, AnEndWithoutResponseFailsTheOpen) {
  auto d = download();
  // What a host sends for a request that failed. open() has to report failure here instead of
  // waiting for a response that will not come.
  host.onStart = [](int id) { orv_stream_end(kHandle, id); };
  orv::StreamDownload::Response r;
  EXPECT_FALSE(d->open("http://a/", r));
}

TEST_F(RadioBridge, ADownloadForPublicAddressesIsRefusedOnlyByItsHostAndOnlyBeforeItsResponse) {
  struct Case {
    char const* name;
    bool publicOnly;
    bool hostCanKeepToPublic;
    std::function<void(int id)> answer;
    // False takes stream_start_public out of the table.
    bool opens;
    bool refused;
    char const* startCall;  // what the host was asked, "" for nothing
  };
  auto refuse = [](int id) { orv_stream_refused(kHandle, id); };
  // Once the response is in, the download counts as open: the later refusal neither fails the open
  // nor sets refused().
  auto respondThenRefuse = [](int id) {
    orv_stream_response(kHandle, id, 200, "audio/mpeg", "", 0);
    orv_stream_refused(kHandle, id);
  };
  Case const cases[] = {
      {"refused by the host", true, true, refuse, false, true, "start public"},
      {"a host without the public start", true, false, refuse, false, true, ""},
      {"a refusal after the response", true, true, respondThenRefuse, true, false, "start public"},
      {"a download for any address", false, true, refuse, false, false, "start"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    orv_host table = host.table();
    // A download limited to public addresses must not fall back on the ordinary start. It counts
    // as refused and the host is not asked at all, which is why startCall is empty for this case.
    if (!c.hostCanKeepToPublic) table.stream_start_public = nullptr;
    auto d = orv::api::hostDownloads(table)(c.publicOnly);
    // The download of the previous case recorded its cancel when it was destroyed at the end of
    // the loop. Clearing here makes the first entry belong to this case.
    host.calls.clear();
    host.onStart = c.answer;
    orv::StreamDownload::Response r;
    EXPECT_EQ(d->open("http://a/", r), c.opens);
    // The last case fails to open as well, yet does not count as refused, because nobody asked for
    // public addresses there.
    EXPECT_EQ(d->refused(), c.refused);
    auto const calls = host.recorded();
    // The id differs from case to case, so it is taken from the host: "start public", then the id,
    // then the address.
    std::string const want = *c.startCall ? c.startCall + (" " + std::to_string(host.lastStarted) + " http://a/") : "";
    EXPECT_EQ(calls.empty() ? "" : calls.front(), want);
  }
}

TEST_F(RadioBridge, ACancelWakesAWaitingReadWhichThenDropsWhatIsQueued) {
  auto d = download();
  host.onStart = [](int id) { orv_stream_response(kHandle, id, 200, "audio/mpeg", "", 0); };
  orv::StreamDownload::Response r;
  ASSERT_TRUE(d->open("http://a/", r));

  auto waiting = std::async(std::launch::async, [&] {
    char buffer[8];
    return d->read(buffer, sizeof buffer);
  });
  // Gives the read time to find the queue empty and start waiting, so that the cancel meets a read
  // in progress.
  std::this_thread::sleep_for(20ms);
  d->cancel();
  ASSERT_EQ(waiting.wait_for(2s), std::future_status::ready) << "the cancel must wake the read at once";
  EXPECT_EQ(waiting.get(), 0u);

  orv_stream_data(kHandle, host.lastStarted, "late", 4);  // still accepted after the cancel
  char buffer[8];
  // A cancel outranks the queue: the read gives 0 although "late" was sent after it. After an
  // ordinary end, queued bytes still come out.
  EXPECT_EQ(d->read(buffer, sizeof buffer), 0u);
}

TEST_F(RadioBridge, EveryStartedDownloadGetsExactlyOneCancel) {
  orv::StreamDownload::Response r;
  // The response and the end both arrive inside the start, so these downloads are already over
  // when open() returns. They still owe the host a cancel.
  host.onStart = [](int id) {
    orv_stream_response(kHandle, id, 200, "audio/mpeg", "", 0);
    orv_stream_end(kHandle, id);
  };
  {
    auto ended = download();  // id 1: ends normally, cancelled by its destructor
    ASSERT_TRUE(ended->open("http://a/", r));
    EXPECT_EQ(readAll(*ended), "");
  }
  {
    auto twice = download();  // id 2: cancelled twice, then destroyed
    ASSERT_TRUE(twice->open("http://b/", r));
    twice->cancel();
    twice->cancel();
  }
  {
    auto early = download();  // id 3: cancelled before it was opened
    early->cancel();
    EXPECT_FALSE(early->open("http://c/", r));
  }
  { auto unopened = download(); }  // id 4: never opened
  // Ids 3 and 4 do not appear: a download that did not reach the host's start has nothing to
  // cancel there. Id 2 shows one cancel for two calls and the destructor together.
  EXPECT_EQ(host.recorded(), (Strings{"start 1 http://a/", "start returned 1", "cancel 1", "start 2 http://b/",
                                      "start returned 2", "cancel 2"}));
}

TEST_F(RadioBridge, ACancelWhileTheHostStartsIsSentOnceTheStartReturned) {
  auto d = download();
  // The two promises fix the order: inStart tells the test that the host's callback is running,
  // and cancelled keeps it running until d->cancel() has returned.
  std::promise<void> inStart;
  std::promise<void> cancelled;
  host.onStart = [&](int) {
    inStart.set_value();
    cancelled.get_future().wait();
  };
  auto opening = std::async(std::launch::async, [&] {
    orv::StreamDownload::Response r;
    return d->open("http://a/", r);
  });
  inStart.get_future().wait();
  // This has to return while the start is still in progress. If it waited for the start, both
  // threads would hang, because the callback waits for the line below.
  d->cancel();  // from another thread, as the player's stop does
  cancelled.set_value();
  EXPECT_FALSE(opening.get());
  // The cancel stands after "start returned", so the host does not hear of it for an id whose
  // start it has not finished. The opening side sends it, since cancel() had already returned by
  // then.
  EXPECT_EQ(host.recorded(), (Strings{"start 1 http://a/", "start returned 1", "cancel 1"}));
  d.reset();
  EXPECT_EQ(host.recorded().size(), 3u) << "the destructor sends no second cancel";
}

TEST_F(RadioBridge, EventsForUnknownOrDestroyedDownloadsAndANullHandleAreDropped) {
  // No download has id 77, so these three events find nothing to act on.
  orv_stream_response(kHandle, 77, 200, "audio/mpeg", "", 0);
  orv_stream_data(kHandle, 77, "abc", 3);
  orv_stream_end(kHandle, 77);

  auto d = download();
  host.onStart = [](int id) {
    // The id is the right one here and just the handle is missing, so the test shows that the NULL
    // check alone drops the event.
    orv_stream_response(nullptr, id, 200, "audio/mpeg", "", 0);
    orv_stream_end(nullptr, id);
  };
  std::atomic<bool> opened{false};
  std::thread opener([&] {
    orv::StreamDownload::Response r;
    opened = d->open("http://a/", r);
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(opened) << "events with a NULL handle reached the download";
  // Since both events were dropped, open() is still waiting. The cancel ends it and lets the
  // thread be joined.
  d->cancel();
  opener.join();
  EXPECT_FALSE(opened);
  d.reset();
  orv_stream_data(kHandle, host.lastStarted, "abc", 3);  // after destruction: dropped, no crash
}

TEST_F(RadioBridge, HostEventsWithoutMemoryAreLoggedNotThrown) {
  orv::test::TempDir t;
  // The log's place has to be set before the log is opened, since the end of the test reads
  // data/debug.txt in this directory.
  orv::paths::configure(t.path(), t / "data", "en");
  orv::log::open();
  auto d = download();
  host.onStart = [](int id) { orv_stream_response(kHandle, id, 200, "audio/mpeg", "", 0); };
  orv::StreamDownload::Response r;
  ASSERT_TRUE(d->open("http://a/", r));
  int const id = host.lastStarted;

  std::string const piece(10000, 'x');  // more than the queue holds without growing
  // Too long for the space a std::string holds within itself, so copying it has to allocate and
  // meets the failure armed below.
  std::string const longType = "audio/mpeg; charset=a-long-name";
  orv::test::failNextAllocation();
  EXPECT_NO_THROW(orv_stream_response(kHandle, id, 200, longType.c_str(), "", 0));
  // The failure is disarmed once it has struck. Without this check the test would also pass if the
  // call had not allocated at all.
  EXPECT_FALSE(orv::test::allocationFailureArmed());
  orv::test::failNextAllocation();
  EXPECT_NO_THROW(orv_stream_data(kHandle, id, piece.data(), static_cast<int>(piece.size())));
  EXPECT_FALSE(orv::test::allocationFailureArmed());

  auto decoder = orv::api::hostAacDecoders(host.table())();
  host.onFeed = [](int feedId, void const*, int) {
    float const pcm[4] = {};
    // Armed inside the feed, right before the output, so that the failure strikes in
    // orv_aac_output and not in the steps of decode() that lead up to it.
    orv::test::failNextAllocation();
    EXPECT_NO_THROW(orv_aac_output(kHandle, feedId, pcm, 2, 44100, 2));
    EXPECT_FALSE(orv::test::allocationFailureArmed());
    return 1;
  };
  std::vector<float> pcm;
  int rate = 0;
  int channels = 0;
  // The lost samples do not fail the decoding: the host's feed returned 1, and that decides the
  // result.
  EXPECT_TRUE(decoder->decode("a", 1, pcm, rate, channels));

  // One failed allocation was caused in each of these three functions, so each must have left
  // exactly one line, naming itself and the exception.
  for (char const* function : {"orv_stream_response", "orv_stream_data", "orv_aac_output"}) {
    EXPECT_EQ(orv::test::logLines(t / "data/debug.txt", std::string("api: ") + function),
              std::vector<std::string>{std::string("api: ") + function + " failed: std::bad_alloc"});
  }
}

// ---- AAC decoders ----------------------------------------------------------

TEST_F(RadioBridge, ADecoderCollectsTheHostsOutputOfEachFeed) {
  auto decoder = orv::api::hostAacDecoders(host.table())();
  host.onFeed = [](int id, void const*, int length) {
    // Two samples for each frame, as the output is reported as stereo; length counts frames in the
    // call below.
    std::vector<float> pcm(static_cast<std::size_t>(length) * 2, 0.5f);
    orv_aac_output(kHandle, id, pcm.data(), length, 44100, 2);
    orv_aac_output(kHandle, id, pcm.data(), 1, 44100, 2);
    orv_aac_output(kHandle, id, pcm.data(), 0, 44100, 2);    // no frames
    orv_aac_output(kHandle, id, pcm.data(), 2, 44100, 0);    // no channels
    orv_aac_output(kHandle, id, nullptr, 2, 44100, 2);       // no samples
    orv_aac_output(nullptr, id, pcm.data(), 2, 44100, 2);    // no handle
    return 1;
  };
  std::vector<float> pcm{9.0f};  // appended to, never cleared
  int rate = 0;
  int channels = 0;
  ASSERT_TRUE(decoder->decode("abc", 3, pcm, rate, channels));
  // The one value already there, 3 frames of 2 samples, and 1 frame of 2 samples: 9 in all. The
  // four calls after these add nothing.
  EXPECT_EQ(pcm.size(), 1u + 3 * 2 + 1 * 2);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);

  // Nothing decoded this time: the format last reported on this thread.
  host.onFeed = [](int, void const*, int) { return 1; };
  pcm.clear();
  // Set back to 0 so that the values checked below must have been written by this decode().
  rate = channels = 0;
  ASSERT_TRUE(decoder->decode("d", 1, pcm, rate, channels));
  EXPECT_TRUE(pcm.empty());
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);

  // A feed that returns 0 makes decode() report failure. The decoder still exists at the host, so
  // its destroy follows as usual.
  host.onFeed = [](int, void const*, int) { return 0; };
  EXPECT_FALSE(decoder->decode("e", 1, pcm, rate, channels));
  decoder.reset();
  EXPECT_EQ(host.recorded(), (Strings{"create 1", "feed 1 3", "feed 1 1", "feed 1 1", "destroy 1"}));
}

TEST_F(RadioBridge, AFeedHandsBackOneFormatAndTheNextFeedTakesANewOne) {
  // A stream that switches format within the bytes fed: the player converts
  // a feed's samples in one format, so the pieces in another are dropped.
  auto decoder = orv::api::hostAacDecoders(host.table())();
  std::vector<float> const pcm(8, 0.25f);
  host.onFeed = [&](int id, void const*, int) {
    // The first piece settles the format for this feed: 2 stereo frames, 4 samples. The mono piece
    // and the one at 22050 Hz are dropped; the last piece matches again and adds 2, which makes 6.
    orv_aac_output(kHandle, id, pcm.data(), 2, 44100, 2);
    orv_aac_output(kHandle, id, pcm.data(), 3, 44100, 1);  // mono
    orv_aac_output(kHandle, id, pcm.data(), 1, 22050, 2);  // another rate
    orv_aac_output(kHandle, id, pcm.data(), 1, 44100, 2);
    return 1;
  };
  std::vector<float> out;
  int rate = 0;
  int channels = 0;
  ASSERT_TRUE(decoder->decode("a", 1, out, rate, channels));
  EXPECT_EQ(out.size(), 3u * 2);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);

  host.onFeed = [&](int id, void const*, int) {
    // A new feed starts without a settled format, so 3 mono frames at 22050 Hz are taken whole, as
    // 3 samples.
    orv_aac_output(kHandle, id, pcm.data(), 3, 22050, 1);
    return 1;
  };
  out.clear();
  ASSERT_TRUE(decoder->decode("b", 1, out, rate, channels));
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(channels, 1);
}

TEST_F(RadioBridge, OutputOutsideAFeedOrFromAnotherThreadIsDropped) {
  auto decoder = orv::api::hostAacDecoders(host.table())();
  float const sample[2] = {1.0f, 1.0f};
  // The decoder has id 1, but no feed is running that could take the samples.
  orv_aac_output(kHandle, 1, sample, 1, 48000, 2);  // before any feed
  host.onFeed = [&](int id, void const*, int) {
    // The thread is joined inside the feed, so the feed is certainly still running. What differs
    // is the thread, and output is collected just for the one that called decode().
    std::thread([&] { orv_aac_output(kHandle, id, sample, 1, 48000, 2); }).join();
    return 1;
  };
  std::vector<float> pcm;
  int rate = 0;
  int channels = 0;
  ASSERT_TRUE(decoder->decode("a", 1, pcm, rate, channels));
  EXPECT_TRUE(pcm.empty());
  // Still 0: the dropped pieces must not leave their 48000 behind as the format last reported.
  EXPECT_EQ(rate, 0);
}

TEST_F(RadioBridge, ARefusedDecoderIsNeverFedNorDestroyed) {
  // Has to be set before the decoder is made, because the host is asked at that moment and not at
  // the first decode().
  host.createResult = 0;
  auto decoder = orv::api::hostAacDecoders(host.table())();
  std::vector<float> pcm;
  int rate = 0;
  int channels = 0;
  EXPECT_FALSE(decoder->decode("abc", 3, pcm, rate, channels));
  decoder.reset();
  // A refused decoder does not exist at the host, so neither a feed nor a destroy may name its id.
  EXPECT_EQ(host.recorded(), (Strings{"create 1"}));
}

}  // namespace
