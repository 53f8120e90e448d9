#include "streams/stream_helpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;
namespace stream = orv::stream;

namespace {

struct Case {
  std::string in;
  std::string out;
};

}  // namespace

TEST(StreamText, ToUtf8KeepsUtf8AndReadsTheRestAsWindows1252) {
  Case const cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x93Hi\x94", "\xE2\x80\x9CHi\xE2\x80\x9D"},
      {"\xE2\x82\xAC 5 \xF0\x9F\x8E\xB5", "\xE2\x82\xAC 5 \xF0\x9F\x8E\xB5"},  // valid: unchanged
      {"\x81", "\xC2\x81"},
      {"\x80\x85\x92\x99\x9F", "\xE2\x82\xAC\xE2\x80\xA6\xE2\x80\x99\xE2\x84\xA2\xC5\xB8"},
      {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"\xFF", "\xC3\xBF"},
      // A cut-off lead byte makes the whole text Windows-1252, also its
      // valid UTF-8 part.
      {"\xC3\xA9t\xC3", "\xC3\x83\xC2\xA9t\xC3\x83"},
      {"ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
      {"\xF8\x88\x80\x80\x80", "\xC3\xB8\xCB\x86\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      {"\xC3(", "\xC3\x83("},  // continuation byte missing
      // Well-formed bytes that are no code point: overlong, a surrogate,
      // beyond U+10FFFF.
      {"/\xC0\xAF", "/\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (Case const& c : cases) EXPECT_EQ(stream::toUtf8(c.in), c.out) << c.in;
}

TEST(StreamText, IcyTitle) {
  std::string const padding(20, '\0');
  Case const cases[] = {
      {"StreamTitle='Artist - Song';StreamUrl='';", "Artist - Song"},
      {"StreamTitle='It's';", "It's"},
      {"StreamTitle='Song'" + padding, "Song"},
      {"StreamTitle='';", ""},
      {"StreamTitle='abc", ""},
      {"StreamUrl='x';", ""},
      {"StreamTitle='  Song\r\n';", "Song"},
      {"StreamTitle=", ""},  // shorter than the mark
      {"StreamTitle='Caf\xE9';" + padding, "Caf\xC3\xA9"},
      {"x;StreamTitle='A';StreamTitle='B';", "A"},
      {"StreamTitle='Rock 'n' Roll';" + padding, "Rock 'n' Roll"},
  };
  for (Case const& c : cases) EXPECT_EQ(stream::icyTitle(c.in), c.out) << c.in;
}

TEST(StreamText, LooksLikePlaylist) {
  struct {
    char const* url;
    char const* type;
    bool playlist;
  } const cases[] = {
      {"http://h/a", "Audio/X-MpegURL", true},
      {"http://h/a", "application/vnd.apple.mpegurl", true},
      {"http://h/a", "audio/x-scpls", true},
      {"http://h/a", "text/html", true},
      {"http://h/live.M3U8?token=1", "audio/mpeg", true},
      {"http://h/list.pls#x", "", true},
      {"http://h/list.m3u", "audio/mpeg", true},
      {"http://h/stream.mp3", "audio/mpeg", false},
      {"http://h/a?file=list.m3u", "audio/mpeg", false},
      {"http://h/a.m3u.mp3", "audio/aacp", false},
  };
  for (auto const& c : cases) EXPECT_EQ(stream::looksLikePlaylist(c.url, c.type), c.playlist) << c.url << " " << c.type;
}

TEST(StreamText, FirstEntryOfPlaylists) {
  struct {
    std::string body;
    std::string base;
    std::string entry;
    bool hls;
  } const cases[] = {
      {"[playlist]\nNumberOfEntries=1\nFile1=http://s.example:8000/live\nTitle1=x\n", "http://h/l.pls",
       "http://s.example:8000/live", false},
      {"#EXTM3U\n#EXTINF:-1,Radio\nstream.mp3\n", "http://h:80/dir/list.m3u", "http://h:80/dir/stream.mp3", false},
      {"/live\n", "http://h:8000", "http://h:8000/live", false},
      {"live\n", "http://h:8000", "http://h:8000/live", false},
      {"/live\n", "http://h/a/b.m3u", "http://h/live", false},
      {"#EXTM3U\n#EXT-X-VERSION:3\nseg.ts\n", "http://h/p/index.m3u8", "http://h/p/seg.ts", true},
      {"#EXTM3U\n#EXTINF:-1,x\n", "http://h/a.m3u", "", false},
      {"", "http://h/a.m3u", "", false},
      {"#EXTM3U\r\n\r\n  stream.mp3  \r\n", "http://h/d/a.m3u", "http://h/d/stream.mp3", false},
      {"[playlist]\r\nfile1 = http://x/y \r\n", "http://h/a.pls", "http://x/y", false},
      {"http://x/y?a=1&b=2\n", "http://h/a.m3u", "http://x/y?a=1&b=2", false},
      {"Version=2\nTitle1=x\n", "http://h/a.pls", "", false},
      {"[playlist]\nFile1=\nFile2=two.mp3\n", "http://h/d/a.pls", "http://h/d/two.mp3", false},
      // The query and fragment of the playlist's address are no part of its folder.
      {"s.mp3\n", "http://h/d/a.m3u?token=a/b", "http://h/d/s.mp3", false},
      {"s.mp3\n", "http://h:8000?x=1", "http://h:8000/s.mp3", false},
      {"/s.mp3\n", "http://h?x=/a/b", "http://h/s.mp3", false},
      {"s.mp3\n", "http://h/d/a.m3u#frag/x", "http://h/d/s.mp3", false},
      {"s.mp3\n", "no-scheme/list.m3u", "s.mp3", false},
      {"../up/s.mp3\n", "http://h/d/a.m3u", "http://h/d/../up/s.mp3", false},
      // A byte-order mark before the header is no entry.
      {"\xEF\xBB\xBF#EXTM3U\nstream.mp3\n", "http://h/d/a.m3u", "http://h/d/stream.mp3", false},
      {"\xEF\xBB\xBF[playlist]\nFile1=http://x/y\n", "http://h/a.pls", "http://x/y", false},
      {"\xEF\xBB\xBFhttp://x/y\n", "http://h/a.m3u", "http://x/y", false},
  };
  for (auto const& c : cases) {
    bool hls = !c.hls;
    EXPECT_EQ(stream::firstEntry(c.body, c.base, &hls), c.entry) << c.body;
    EXPECT_EQ(hls, c.hls) << c.body;
  }
  EXPECT_EQ(stream::firstEntry("a.mp3", "http://h/x.m3u", nullptr), "http://h/a.mp3");
}

TEST(StreamText, AllowedScheme) {
  EXPECT_TRUE(stream::allowedScheme("  HTTPS://Radio.example/live"));
  EXPECT_TRUE(stream::allowedScheme("http://h"));
  EXPECT_TRUE(stream::allowedScheme("\thttp://h\r\n"));
  EXPECT_FALSE(stream::allowedScheme("ftp://h/a"));
  EXPECT_FALSE(stream::allowedScheme("file:///etc/passwd"));
  EXPECT_FALSE(stream::allowedScheme(""));
  EXPECT_FALSE(stream::allowedScheme("httpx://h"));
  EXPECT_FALSE(stream::allowedScheme("http:/h"));
}

TEST(StreamText, HostOf) {
  Case const cases[] = {
      {"http://Radio.Example.com:8000/live", "Radio.Example.com"},
      {"http://h?x=1", "h"},
      {"http://", ""},
      {"radio", "radio"},
      {"ab", "ab"},
      {"https://h/a:b", "h"},
      {"http://user@h:1/", "user@h"},
  };
  for (Case const& c : cases) EXPECT_EQ(stream::hostOf(c.in), c.out) << c.in;
}

TEST(StreamText, ForLogDropsCredentialsAndQuery) {
  Case const cases[] = {
      {"http://user:pass@radio.example:8000/live?token=abc", "http://radio.example:8000/live"},
      {"https://radio.example/a/b#key=1", "https://radio.example/a/b"},
      {"http://h/path@x", "http://h/path@x"},
      {"http://u@h", "http://h"},
      {"http://h:80/live", "http://h:80/live"},
      {"radio?x", "radio"},
  };
  for (Case const& c : cases) EXPECT_EQ(stream::forLog(c.in), c.out) << c.in;
}
