#include "streams/icy_reader.h"

#include <gtest/gtest.h>

#include "stream_fakes.h"

using orv::IcyReader;
using orv::StreamDownload;
using orv::test::FakeServer;
using orv::test::Reply;
using orv::test::withMetadata;

namespace {

// Reads a whole reply through an IcyReader in pieces of `piece` bytes and
// keeps the audio and the titles.
struct IcyRead {
  std::string audio;
  std::vector<std::string> titles;
};

IcyRead readAll(Reply reply, std::size_t piece) {
  FakeServer server;
  server.set("http://h/", std::move(reply));
  std::unique_ptr<StreamDownload> download = server.factory()(false);
  StreamDownload::Response response;
  EXPECT_TRUE(download->open("http://h/", response));
  IcyRead result;
  IcyReader reader(*download, response.metaint, [&](std::string const& t) { result.titles.push_back(t); });
  std::string buffer(piece, '\0');
  while (std::size_t const got = reader.read(buffer.data(), piece)) result.audio.append(buffer.data(), got);
  return result;
}

std::string someAudio(std::size_t size) {
  std::string audio(size, '\0');
  for (std::size_t i = 0; i < size; ++i) audio[i] = static_cast<char>(i * 7 % 251);
  return audio;
}

}  // namespace

TEST(IcyReader, TakesTheMetadataOutWhateverTheReadSizes) {
  std::string const audio = someAudio(100000);
  std::vector<std::string> const texts = {"StreamTitle='One';", "", "StreamUrl='x';",
                                          "StreamTitle='Caf\xE9 - Two';StreamUrl='';"};
  for (std::size_t piece : {1u, 100u, 4096u}) {
    for (bool ragged : {false, true}) {
      Reply reply;
      reply.metaint = 16000;
      reply.body = withMetadata(audio, 16000, texts);
      reply.ragged = ragged;
      reply.chunk = 1500;
      IcyRead const read = readAll(reply, piece);
      EXPECT_EQ(read.audio, audio) << piece << " " << ragged;
      // Six blocks: a block of length 0 reports nothing; one without a title clears it.
      EXPECT_EQ(read.titles, (std::vector<std::string>{"One", "", "Caf\xC3\xA9 - Two", "One"}))
          << piece << " " << ragged;
    }
  }
}

TEST(IcyReader, WithoutMetadataTheBytesPassUnchanged) {
  Reply reply;
  reply.body = someAudio(20000);
  reply.body[16000] = 3;  // would be a length byte with an interval
  IcyRead const read = readAll(reply, 4096);
  EXPECT_EQ(read.audio, reply.body);
  EXPECT_TRUE(read.titles.empty());
}

TEST(IcyReader, AStreamThatEndsInsideABlockEnds) {
  Reply reply;
  reply.metaint = 10;
  reply.body = "0123456789" + std::string(1, '\x02') + "StreamTitle='cut";
  IcyRead const read = readAll(reply, 4096);
  EXPECT_EQ(read.audio, "0123456789");
  EXPECT_TRUE(read.titles.empty());
}
