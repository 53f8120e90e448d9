// The remembered session: name and token kept between runs, in the host's
// secure store when it has one and it keeps them, else in "account.json"
// (owner-only). The file is written and removed by the data files' writer,
// so no frame waits on the disk.

#include <fstream>
#include <iterator>

#include "base/data_file_writer.h"
#include "base/log.h"
#include "base/paths.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace orv::net {
namespace {

std::string sessionText(std::string const& name, std::string const& token) {
  nlohmann::json const session = nlohmann::json::object({{"name", name}, {"token", token}});
  return session.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::filesystem::path OnlineClient::accountPath() { return paths::dataDir() / "account.json"; }

std::string OnlineClient::readStored() {
  if (loadSession) {
    std::string text = loadSession();
    if (!text.empty()) return text;
  }
  // A save or removal of this run reaches the disk before the file is read.
  flushDataFile(accountPath());
  std::ifstream in(accountPath(), std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The file goes only once the store has kept its text.
  if (!text.empty() && storeSession && storeSession(text)) {
    removeDataFileLater(accountPath());
    log::write("online: the remembered session moved to the platform's store");
  }
  return text;
}

void OnlineClient::saveSession() {
  std::string const text = sessionText(ownName, token);
  if (storeSession && storeSession(text)) {
    removeDataFileLater(accountPath());
    return;
  }
  // No store, or one that refused (a locked keyring): the file keeps it.
  savePrivateFileLater(accountPath(), text);
}

void OnlineClient::eraseStored() {
  if (storeSession) storeSession("");
  removeDataFileLater(accountPath());
}

void OnlineClient::forgetSession() {
  token.clear();
  remember = false;
  eraseStored();
}

void OnlineClient::loadRemembered() {
  std::string const text = readStored();
  if (text.empty()) return;
  auto const session = parseMessage(text);
  if (!session.is_object()) return;
  auto const* t = member(session, "token");
  if (!t || !t->is_string() || t->get<std::string>().empty()) return;
  auto const* n = member(session, "name");
  // A name of another type counts as no session, like a bad token.
  if (n && !n->is_string()) return;
  token = t->get<std::string>();
  ownName = n ? n->get<std::string>() : std::string();
  remember = true;
}

}  // namespace orv::net
