// The terminal's radio downloads over libcurl, against a radio server of the
// test's own on 127.0.0.1.

#include "radio_download.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "api/orv.h"
#include "radio_server.h"

namespace {

using orv::shell::StreamDownloads;
using orv::test::RadioServer;
using namespace std::chrono_literals;

// Runs StreamDownloads against RadioServer instances on the loopback address and checks what it
// reports for each download: the head, the body pieces, the end or a refusal. Its callbacks may
// arrive on another thread, so Reports gathers them under one mutex into a Download record per id,
// and the tests block on waitFor until a record reaches the state they need. Counters such as ends
// and responses add up rather than being set, which lets a test catch an event reported twice.
// Routes and room limits have to be in place before start, since the transfer may run at once.
struct Download {
  int responses = 0;
  int status = 0;
  std::string contentType;
  std::string icyName;
  int metaint = 0;
  std::string body;
  int ends = 0;
  std::thread::id endThread;
  // Compared with the size before a piece is added, so the body may go past it: with a room of 1
  // the first piece is taken whole, and the second is refused.
  std::size_t room = SIZE_MAX;  // pieces are refused once the body holds this much
  int refused = 0;
  int refusals = 0;  // ended as leading off the public internet
};

// What the downloads reported, by id.
class Reports {
 public:
  // The callbacks hold a pointer to this object, so it must outlive every StreamDownloads built
  // from them. A record comes into being at the first event for its id.
  StreamDownloads::Events events() {
    return {
        [this](int id, int status, std::string const& type, std::string const& name, int metaint) {
          change([&] {
            Download& d = downloads_[id];
            ++d.responses;
            d.status = status;
            d.contentType = type;
            d.icyName = name;
            d.metaint = metaint;
          });
        },
        [this](int id, void const* data, int length) {
          // Decided inside the lock, where the body size is stable, and returned after it. False
          // makes the downloader pause this transfer until resume is called.
          bool taken = true;
          change([&] {
            Download& d = downloads_[id];
            if (d.body.size() >= d.room) {
              ++d.refused;
              taken = false;
            } else {
              d.body.append(static_cast<char const*>(data), static_cast<std::size_t>(length));
            }
          });
          return taken;
        },
        [this](int id) {
          change([&] {
            ++downloads_[id].ends;
            downloads_[id].endThread = std::this_thread::get_id();
          });
        },
        [this](int id) { change([&] { ++downloads_[id].refusals; }); },
    };
  }

  // Hands out a copy made under the lock, so a test can look at it while the transfer goes on. An
  // id that has reported nothing yields a fresh record with zero counts, which is what the checks
  // for "no end" and "no response" read.
  Download of(int id) {
    std::lock_guard lock(mutex_);
    return downloads_[id];
  }
  // Only changes what the next offered piece meets. A transfer that is already paused stays so
  // until the test also calls resume.
  void setRoom(int id, std::size_t room) {
    change([&] { downloads_[id].room = room; });
  }

  // Waits up to ten seconds for the download to satisfy `done`.
  bool waitFor(int id, std::function<bool(Download const&)> const& done) {
    std::unique_lock lock(mutex_);
    // The predicate runs with the mutex held, so `done` must judge the record it is given and not
    // call back into this object, which would deadlock. On a timeout the result is the predicate's
    // last answer, normally false.
    return changed_.wait_for(lock, 10s, [&] { return done(downloads_[id]); });
  }
  bool waitForEnd(int id) {
    return waitFor(id, [](Download const& d) { return d.ends > 0; });
  }
  // A refused download reports a refusal and no end, so waiting for the end alone would run into
  // the timeout.
  bool waitForEndOrRefusal(int id) {
    return waitFor(id, [](Download const& d) { return d.ends + d.refusals > 0; });
  }

 private:
  template <typename Fn>
  void change(Fn&& fn) {
    {
      // The inner block releases the lock before the notify, so that a woken waiter does not run
      // straight into a mutex still held here.
      std::lock_guard lock(mutex_);
      fn();
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, Download> downloads_;
};

class RadioDownloads : public ::testing::Test {
 protected:
  // The order of these members matters: they are destroyed in reverse, so the downloads go first,
  // while the reports their callbacks write to and the server they read from still exist.
  RadioServer server;
  Reports reports;
  StreamDownloads downloads{reports.events()};
};

std::string lower(std::string text) {
  // The cast matters because tolower is undefined for a negative char other than EOF, and bytes
  // above 0x7f are negative where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(RadioDownloads, ReportTheHeadTheWholeBodyAndTheEnd) {
  ASSERT_TRUE(server.listening());
  std::string body;
  // As 7 is odd, the low byte runs through all 256 values before repeating, zero included, so a
  // body handled as a C string or as text would not compare equal.
  for (int i = 0; i < 30000; ++i) body += static_cast<char>(i * 7);
  server.route("/song.mp3", {.headers = {"Content-Type: audio/mpeg", "icy-name: Test FM"}, .body = body});

  downloads.start(1, server.url("/song.mp3"));
  ASSERT_TRUE(reports.waitForEnd(1));
  Download const d = reports.of(1);
  EXPECT_EQ(d.responses, 1);
  EXPECT_EQ(d.status, 200);
  EXPECT_EQ(d.contentType, "audio/mpeg");
  EXPECT_EQ(d.icyName, "Test FM");
  EXPECT_EQ(d.metaint, 0);
  EXPECT_EQ(d.body, body);
  EXPECT_EQ(d.ends, 1);

  // Fatal on purpose: the next line indexes the first request.
  ASSERT_EQ(server.requests().size(), 1u);
  std::string const request = lower(server.requests()[0]);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(request.rfind("get /song.mp3 http/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nicy-metadata: 1\r\n"), std::string::npos) << "metadata must be asked for";
}

TEST_F(RadioDownloads, AStationGivesItsMetadataIntervalAndStreamsUntilCancelled) {
  server.route("/live", {.headers = {"Content-Type: audio/mpeg"}, .body = std::string(5000, 'a'), .station = true,
                         .metaint = 8192, .titles = {"One"}});
  downloads.start(4, server.url("/live"));
  // The metadata block starts with a length byte counting units of 16 bytes. Here it is 2, so the
  // block takes 1 + 32 = 33 bytes and ends at 8225; waiting for more than 8240 bytes ensures all
  // of it is there.
  ASSERT_TRUE(reports.waitFor(4, [](Download const& d) { return d.body.size() > 8192 + 48; }));
  EXPECT_EQ(reports.of(4).metaint, 8192);
  std::string const body = reports.of(4).body;
  EXPECT_EQ(body.substr(8192, 18), "\x02StreamTitle='One'") << "metadata after every 8192 bytes";

  downloads.cancel(4);
  EXPECT_TRUE(server.waitIdle(3s)) << "the connection must close soon after the cancel";
  // Taken once the server is idle. A callback still running after the cancel would make the body
  // grow during the pause that follows.
  std::size_t const got = reports.of(4).body.size();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(reports.of(4).body.size(), got) << "nothing is reported after the cancel";
  EXPECT_EQ(reports.of(4).ends, 0);
  downloads.cancel(4);   // twice: nothing
  downloads.cancel(99);  // unknown: nothing
}

TEST_F(RadioDownloads, ADownloadReplacedUnderItsIdIsCancelled) {
  server.route("/live", {.headers = {"Content-Type: audio/mpeg"}, .body = std::string(5000, 'a'), .station = true});
  server.route("/song.mp3", {.headers = {"Content-Type: audio/mpeg"}, .body = "song"});
  downloads.start(4, server.url("/live"));
  // The station must be streaming before its id is reused, so that the second start replaces a
  // live transfer and not one still connecting.
  ASSERT_TRUE(reports.waitFor(4, [](Download const& d) { return !d.body.empty(); }));
  downloads.start(4, server.url("/song.mp3"));
  ASSERT_TRUE(reports.waitForEnd(4));
  EXPECT_TRUE(server.waitIdle(3s)) << "the station that was replaced streams on";
  // Both downloads share this record, so an end reported for the replaced station as well would
  // make the count 2.
  EXPECT_EQ(reports.of(4).ends, 1);
}

TEST_F(RadioDownloads, ARefusedPiecePausesTheTransferUntilResumed) {
  std::string body;
  // Large enough to arrive in many pieces; a body that came in one would be taken whole and
  // nothing would be refused.
  for (int i = 0; i < 300000; ++i) body += static_cast<char>(i * 13);
  server.route("/long.mp3", {.headers = {"Content-Type: audio/mpeg"}, .body = body});
  reports.setRoom(5, 1);  // the first piece is taken, the next refused
  downloads.start(5, server.url("/long.mp3"));
  ASSERT_TRUE(reports.waitFor(5, [](Download const& d) { return d.refused > 0; }));
  // Leaves time for a wrongly repeated offer to show up as a second refusal.
  std::this_thread::sleep_for(300ms);
  Download const paused = reports.of(5);
  EXPECT_EQ(paused.refused, 1) << "paused: the piece is not offered again before resume";
  EXPECT_EQ(paused.ends, 0);
  EXPECT_LT(paused.body.size(), body.size());

  downloads.resume(99);  // unknown: nothing
  // Room is made before the resume; the other way round, the piece offered again could be refused
  // again and leave the transfer paused.
  reports.setRoom(5, SIZE_MAX);
  downloads.resume(5);
  ASSERT_TRUE(reports.waitForEnd(5));
  EXPECT_EQ(reports.of(5).body, body) << "nothing lost, nothing twice";
  downloads.resume(5);  // ended: nothing
}

TEST_F(RadioDownloads, TheMetadataIntervalIsADecimalNumberOrNothing) {
  struct Case {
    std::string header;
    int metaint;
  };
  int id = 10;
  // Zero stands for a missing interval as well as an unreadable one: trailing letters, no digits,
  // or a number too large for an int, such as 99999999999. A negative number is passed on as it
  // is, so whoever uses the interval must expect one.
  for (Case const& c : {Case{"icy-metaint: 8192", 8192}, Case{"ICY-MetaInt:16000", 16000},
                        Case{"icy-metaint: -5", -5}, Case{"icy-metaint: abc", 0}, Case{"icy-metaint: 12x", 0},
                        Case{"icy-metaint:", 0}, Case{"icy-metaint: 99999999999", 0}, Case{"icy-other: 5", 0}}) {
    server.route("/m", {.headers = {"Content-Type: audio/mpeg", c.header}, .body = "x"});
    // A new id for each case keeps the counts and the interval of the case before out of its
    // record.
    downloads.start(++id, server.url("/m"));
    ASSERT_TRUE(reports.waitForEnd(id)) << c.header;
    EXPECT_EQ(reports.of(id).metaint, c.metaint) << c.header;
  }
}

TEST_F(RadioDownloads, ShoutcastStatusLinesErrorStatusesAndRedirects) {
  server.route("/icy", {.status = "ICY 200 OK", .headers = {"content-type: audio/aacp", "icy-name: Old School"},
                        .body = "aac"});
  server.route("/missing", {.status = "HTTP/1.0 404 Not Found", .headers = {"Content-Type: text/html"}, .body = "no"});
  // The redirect carries a name, a type and a body of its own, so that any of them leaking into
  // the report would show beside those of the final answer.
  server.route("/old", {.status = "HTTP/1.0 302 Found",
                        .headers = {"Location: " + server.url("/icy"), "Content-Type: text/html", "icy-name: Wrong"},
                        .body = "moved"});

  downloads.start(1, server.url("/icy"));
  downloads.start(2, server.url("/missing"));
  downloads.start(3, server.url("/old"));
  for (int id : {1, 2, 3}) ASSERT_TRUE(reports.waitForEnd(id)) << id;

  Download const icy = reports.of(1);
  EXPECT_EQ(icy.status, 200);
  EXPECT_EQ(icy.contentType, "audio/aacp");
  EXPECT_EQ(icy.icyName, "Old School");
  EXPECT_EQ(icy.body, "aac");

  EXPECT_EQ(reports.of(2).status, 404);
  EXPECT_EQ(reports.of(2).responses, 1);

  Download const moved = reports.of(3);
  EXPECT_EQ(moved.responses, 1) << "only the answer at the end of the redirect";
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.icyName, "Old School");
  EXPECT_EQ(moved.body, "aac");
}

TEST_F(RadioDownloads, FailedRequestsEndWithoutAHead) {
  // A port nobody listens on: bound, never listening.
  int const closed = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one and getsockname reads back which. The socket is
  // kept open until both downloads have ended, so that no other program can take the port
  // meanwhile.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &size), 0);

  downloads.start(1, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
  downloads.start(2, "ftp://127.0.0.1/file");
  for (int id : {1, 2}) {
    ASSERT_TRUE(reports.waitForEnd(id)) << id;
    EXPECT_EQ(reports.of(id).responses, 0) << id;
  }
  ::close(closed);

  // An address that does not parse ends at once, on the calling thread.
  downloads.start(3, "http://[::1");
  // Read without waiting, because the end is reported before start returns.
  EXPECT_EQ(reports.of(3).ends, 1);
  EXPECT_EQ(reports.of(3).endThread, std::this_thread::get_id());
  EXPECT_EQ(reports.of(3).responses, 0);
}

TEST_F(RadioDownloads, ClosingStopsEveryTransferWithoutReportingIt) {
  server.route("/live", {.headers = {"Content-Type: audio/mpeg"}, .body = std::string(4000, 'b'), .station = true});
  downloads.start(1, server.url("/live"));
  ASSERT_TRUE(reports.waitFor(1, [](Download const& d) { return !d.body.empty(); }));
  downloads.close();
  EXPECT_TRUE(server.waitIdle(3s));
  EXPECT_EQ(reports.of(1).ends, 0);

  // Closed: a new download ends at once, unfetched.
  downloads.start(2, server.url("/live"));
  EXPECT_EQ(reports.of(2).ends, 1);
  EXPECT_EQ(reports.of(2).responses, 0);
  // Still the one request of the first download: the second never reached the server.
  EXPECT_EQ(server.requests().size(), 1u);

  // Going away stops transfers as well.
  auto gone = std::make_unique<StreamDownloads>(reports.events());
  // Needs its own object, as the fixture's is closed by now and would end this download unfetched.
  gone->start(3, server.url("/live"));
  ASSERT_TRUE(reports.waitFor(3, [](Download const& d) { return !d.body.empty(); }));
  gone.reset();
  EXPECT_TRUE(server.waitIdle(3s));
  EXPECT_EQ(reports.of(3).ends, 0);
}

// Downloads for public addresses only. A server of the test on 127.0.0.1
// stands in for a station on the internet: its port alone is let through,
// and every other address is judged as the hosts judge it. A second server
// stands for a service on the player's own machine.
class PublicRadioDownloads : public ::testing::Test {
 protected:
  StreamDownloads::AddressCheck standInIsPublic() {
    return [this](std::uint8_t const* address, int length, int port) {
      bool const standIn = length == 4 && address[0] == 127 && port == internet.port();
      return standIn || orv_public_address(address, length) != 0;
    };
  }

  RadioServer internet;
  RadioServer home;
  Reports reports;
};

TEST_F(PublicRadioDownloads, EveryConnectionAndEveryRedirectIsJudgedByTheAddressReached) {
  ASSERT_TRUE(internet.listening() && home.listening());
  // IDNA reads these digits as ASCII ones in a UTF-8 locale, as the window's.
  char const* const previous = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale call may overwrite the string the pointer refers to.
  std::string const locale = previous ? previous : "C";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  StreamDownloads downloads{reports.events(), standInIsPublic()};

  std::string const homePort = std::to_string(home.port());
  std::string const admin = home.url("/admin?from=redirect");
  std::string const byName = "http://localhost:" + homePort + "/admin";
  std::string const fullWidth = "http://\uff11\uff12\uff17.\uff10.\uff10.\uff11:" + homePort + "/admin";
  // Registers a redirect at `path` and returns its address, so that the table of cases can set up
  // its routes while it is being built.
  auto movedTo = [&](std::string const& path, std::string const& target) {
    internet.route(path, {.status = "HTTP/1.0 302 Found", .headers = {"Location: " + target}, .body = "moved"});
    return internet.url(path);
  };
  internet.route("/live", {.headers = {"Content-Type: audio/mpeg", "icy-name: Far FM"}, .body = "far"});
  home.route("/admin", {.headers = {"Content-Type: audio/mpeg"}, .body = "secret"});
  home.route("/admin?from=redirect", {.headers = {"Content-Type: audio/mpeg"}, .body = "secret"});

  struct Case {
    std::string url;
    bool publicOnly;
    bool refused;
  };
  // The first two cases show that a public address passes, directly and after a redirect. The rest
  // reach the home server by number, by name, in full-width digits, over IPv6 and through
  // redirects. The last takes two hops, /twice to /to-home to the admin page, so a check made only
  // on the first address or the first redirect would miss it.
  Case const cases[] = {
      {internet.url("/live"), true, false},
      {movedTo("/hop", internet.url("/live")), true, false},
      {admin, true, true},
      {byName, true, true},
      {fullWidth, true, true},
      {"http://[::1]:" + homePort + "/admin", true, true},
      {"http://[::ffff:127.0.0.1]:" + homePort + "/admin", true, true},
      {movedTo("/to-home", admin), true, true},
      {movedTo("/to-name", byName), true, true},
      {movedTo("/to-full-width", fullWidth), true, true},
      {movedTo("/twice", internet.url("/to-home")), true, true},
  };
  int id = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.url);
    downloads.start(++id, c.url, c.publicOnly);
    ASSERT_TRUE(reports.waitForEndOrRefusal(id));
    Download const d = reports.of(id);
    // Each download finishes in exactly one way. A refusal comes without a head, even where a
    // redirect had already been answered with a 302.
    EXPECT_EQ(d.refusals, c.refused ? 1 : 0);
    EXPECT_EQ(d.ends, c.refused ? 0 : 1);
    EXPECT_EQ(d.responses, c.refused ? 0 : 1);
    if (!c.refused) {
      EXPECT_EQ(d.body, "far");
    }
  }
  std::setlocale(LC_CTYPE, locale.c_str());
  // Compared with an empty list rather than tested for emptiness, so that a failure prints the
  // requests that got through.
  EXPECT_EQ(home.requests(), std::vector<std::string>{}) << "nothing reached the player's own machine";

  // The player's own station may live at home.
  downloads.start(++id, admin);
  ASSERT_TRUE(reports.waitForEnd(id));
  EXPECT_EQ(reports.of(id).body, "secret");
  EXPECT_EQ(reports.of(id).refusals, 0);
}

TEST_F(PublicRadioDownloads, GoNoWhereWithoutAJudgeAndPastNoProxy) {
  internet.route("/live", {.headers = {"Content-Type: audio/mpeg"}, .body = "far"});
  {
    // Built without an address check. A public-only download is then refused outright rather than
    // let through unjudged.
    StreamDownloads unjudged{reports.events()};
    unjudged.start(1, internet.url("/live"), true);
    ASSERT_TRUE(reports.waitForEndOrRefusal(1));
    EXPECT_EQ(reports.of(1).refusals, 1);
    EXPECT_TRUE(internet.requests().empty());
  }

  // A proxy's own address would be judged instead of the station's: the
  // player's own station goes through it, the table's does not.
  ASSERT_EQ(::setenv("http_proxy", home.url("/").c_str(), 1), 0);
  {
    // The block ends the downloads before the variable is removed, so the environment does not
    // change under a transfer that may be reading it.
    StreamDownloads downloads{reports.events(), standInIsPublic()};
    downloads.start(2, internet.url("/live"), true);
    ASSERT_TRUE(reports.waitForEndOrRefusal(2));
    EXPECT_TRUE(home.requests().empty()) << "the table's station went through the proxy";
    downloads.start(3, internet.url("/live"));
    // What the proxy answers does not matter here; only that it was asked, which the request count
    // below shows.
    ASSERT_TRUE(reports.waitForEnd(3));
  }
  ::unsetenv("http_proxy");
  EXPECT_EQ(reports.of(2).body, "far");
  EXPECT_EQ(home.requests().size(), 1u) << "the player's own station asked the proxy";
}

// The option a stand-in for curl_easy_setopt refuses; every other it hands
// to libcurl, read by the kind of value its number says.
std::atomic<int> refusedOption{-1};
// Matches the variadic signature of curl_easy_setopt so it can be passed in its place. The refused
// option returns an error without touching the handle.
CURLcode refusingOne(CURL* easy, CURLoption option, ...) {
  std::va_list args;
  // The option is a named, int-sized parameter, read the same way by
  // libcurl's own function; clang warns that an enum is promoted.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
  va_start(args, option);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  CURLcode result = CURLE_UNKNOWN_OPTION;
  if (option != refusedOption.load()) {
    // libcurl numbers its options in ranges by value type: longs below 10000, pointers from 10000,
    // functions from 20000, curl_off_t from 30000. CURLOPT_MAXREDIRS is 68 and is read as a long,
    // CURLOPT_PROXY is 10004 and is read as a pointer. Reading an argument as the wrong type would
    // be undefined behaviour.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
      // The parentheses keep a macro of the same name from expanding, so the real function is
      // called.
      result = (curl_easy_setopt)(easy, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
      result = (curl_easy_setopt)(easy, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
      result = (curl_easy_setopt)(easy, option, va_arg(args, void (*)()));
    } else {
      result = (curl_easy_setopt)(easy, option, va_arg(args, curl_off_t));
    }
  }
  va_end(args);
  return result;
}

// Each option a safety rule rests on: refused by libcurl, the download ends
// at once and nothing reaches the server.
TEST_F(PublicRadioDownloads, NothingIsFetchedWhenLibcurlRefusesAnOptionARuleRestsOn) {
  internet.route("/live", {.headers = {"Content-Type: audio/mpeg"}, .body = "far"});
  StreamDownloads downloads{reports.events(), standInIsPublic(), &refusingOne};
  int id = 0;
  for (CURLoption option : {CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR, CURLOPT_MAXREDIRS, CURLOPT_PROXY,
                            CURLOPT_OPENSOCKETFUNCTION, CURLOPT_OPENSOCKETDATA, CURLOPT_PREREQFUNCTION,
                            CURLOPT_PREREQDATA, CURLOPT_CONNECTTIMEOUT, CURLOPT_LOW_SPEED_TIME}) {
    // Set before start, which applies the options on the calling thread; that is why the end can
    // be checked straight after, with no wait.
    refusedOption = option;
    downloads.start(++id, internet.url("/live"), true);
    EXPECT_EQ(reports.of(id).ends, 1) << option;
    EXPECT_EQ(reports.of(id).endThread, std::this_thread::get_id()) << option;
  }
  EXPECT_TRUE(internet.requests().empty());

  // With every option taken, the same download is made.
  refusedOption = -1;
  downloads.start(++id, internet.url("/live"), true);
  ASSERT_TRUE(reports.waitForEnd(id));
  EXPECT_EQ(reports.of(id).body, "far");
}

}  // namespace
