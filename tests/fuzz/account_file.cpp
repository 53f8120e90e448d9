// "account.json", the remembered session the online client reads on its
// first connection, with and without a secure store to move it into.
// Properties: a session is taken only with a non-empty text token; what
// was taken is what "resume" sends and survives save -> read unchanged, in
// a file only its owner may read; with a store the file's text moves there
// whole and the file goes.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "base/data_file_writer.h"
#include "base/json.h"
#include "fuzz_support.h"
#include "net/online_client.h"

namespace {

using orv::fuzz::FuzzTransport;
using orv::net::OnlineClient;

bool validText(std::string const& a, std::string const& b) {
  try {
    (void)nlohmann::json::array({a, b}).dump();
    return true;
  } catch (nlohmann::json::type_error const&) {
    return false;
  }
}

// Connected, as after the server's welcome.
void connected(OnlineClient& client, FuzzTransport& transport) {
  orv::fuzz::welcome(transport, client);
  ORV_FUZZ_CHECK(client.status == orv::net::Status::Connected);
}

void plainFile(std::string_view bytes) {
  auto const path = OnlineClient::accountPath();
  FuzzTransport transport;
  OnlineClient client(transport);
  connected(client, transport);
  if (!client.remember) {
    ORV_FUZZ_CHECK(client.token.empty());
    return;
  }
  ORV_FUZZ_CHECK(!client.token.empty());
  auto const session = orv::parseJson(bytes);
  ORV_FUZZ_CHECK(session.is_object());

  transport.sent.clear();
  client.resume();
  ORV_FUZZ_CHECK(transport.sent.size() == 1);
  auto const sent = orv::parseJson(transport.sent[0]);
  ORV_FUZZ_CHECK(sent.is_object() && sent.value("t", "") == "resume");
  if (validText(client.ownName, client.token)) ORV_FUZZ_CHECK(sent.value("token", "") == client.token);

  client.saveSession();
  orv::flushDataFiles();  // saved by the writer thread
  struct stat st {};
  ORV_FUZZ_CHECK(::stat(path.c_str(), &st) == 0);
  ORV_FUZZ_CHECK((st.st_mode & 077) == 0);
  FuzzTransport transport2;
  OnlineClient again(transport2);
  connected(again, transport2);
  ORV_FUZZ_CHECK(again.remember);
  if (validText(client.ownName, client.token)) {
    ORV_FUZZ_CHECK(again.token == client.token);
    ORV_FUZZ_CHECK(again.ownName == client.ownName);
  }
}

void movedToStore(std::string_view bytes) {
  auto const path = OnlineClient::accountPath();
  std::string store;
  FuzzTransport transport;
  OnlineClient client(transport);
  client.loadSession = [&store] { return store; };
  client.storeSession = [&store](std::string const& text) {
    store = text;
    return true;
  };
  connected(client, transport);
  if (!bytes.empty()) {
    ORV_FUZZ_CHECK(store == bytes);
    orv::flushDataFiles();  // the file is removed by the writer thread
    ORV_FUZZ_CHECK(!std::filesystem::exists(path));
  }
  // Read from the store the next time, with the same outcome.
  FuzzTransport transport2;
  OnlineClient again(transport2);
  again.loadSession = [&store] { return store; };
  again.storeSession = [&store](std::string const& text) {
    store = text;
    return true;
  };
  connected(again, transport2);
  ORV_FUZZ_CHECK(again.remember == client.remember);
  ORV_FUZZ_CHECK(again.token == client.token && again.ownName == client.ownName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  orv::fuzz::home();
  std::string_view const bytes(reinterpret_cast<char const*>(data), size);
  orv::fuzz::clearData();
  orv::fuzz::writeFile(OnlineClient::accountPath(), bytes);
  plainFile(bytes);
  orv::fuzz::clearData();
  orv::fuzz::writeFile(OnlineClient::accountPath(), bytes);
  movedToStore(bytes);
  return 0;
}
