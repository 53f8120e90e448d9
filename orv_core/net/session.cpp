// The remembered session: name and token kept between runs, in the host's
// secure store when it has one and it keeps them, else in "account.json"
// (owner-only). The file is written and removed by the data files' writer,
// so no frame waits on the disk.

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/data_file_writer.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/regular_file.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace orv::net {
namespace {

// A name and a token take a few hundred bytes; a file far larger is no
// session this program saved.
constexpr std::size_t kMaxAccountBytes = 64 * 1024;

std::string sessionText(std::string const& name, std::string const& token) {
  nlohmann::json const session = nlohmann::json::object({{"name", name}, {"token", token}});
  return session.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::filesystem::path OnlineClient::accountPath() { return paths::dataDir() / "account.json"; }

std::string OnlineClient::readStored() {
  // A save or removal of this run reaches the disk before the file is read.
  flushDataFile(accountPath());
  // Read only as a regular file and without blocking: a pipe put in its
  // place held the main thread for good, a link to a device filled memory.
  FileRefusal why;
  std::optional<std::string> read = readRegularFile(accountPath(), kMaxAccountBytes, &why);
  if (!read) {
    if (why.kind != FileRefusal::Kind::Unreadable || why.error != ENOENT)
      log::write(std::string("online: account.json left unread (") +
                 (why.kind == FileRefusal::Kind::NotAFile  ? "not a regular file"
                  : why.kind == FileRefusal::Kind::TooLarge ? "too large"
                                                            : std::strerror(why.error)) +
                 "); no session remembered");
    return {};
  }
  std::string text = std::move(*read);
  // The file goes only once the store has kept its text.
  if (!text.empty() && storeSession) {
    int const answer = storeSession(text);
    if (answer == kStorePending) {
      storeWaits.push_back({StoreWait::Move, text});
    } else if (answer != 0) {
      removeDataFileLater(accountPath());
      log::write("online: the remembered session moved to the platform's store");
    }
  }
  return text;
}

void OnlineClient::saveSession() {
  std::string const text = sessionText(ownName, token);
  int const answer = storeSession ? storeSession(text) : 0;
  if (answer == kStorePending) {
    storeWaits.push_back({StoreWait::Save, text});
    return;
  }
  if (answer != 0) {
    removeDataFileLater(accountPath());
    return;
  }
  // No store, or one that refused (a locked keyring): the file keeps it.
  savePrivateFileLater(accountPath(), text);
}

void OnlineClient::eraseStored() {
  if (storeSession && storeSession("") == kStorePending) storeWaits.push_back({StoreWait::Erase, {}});
  removeDataFileLater(accountPath());
}

bool OnlineClient::sessionPending() const {
  for (StoreWait const& w : storeWaits)
    if (w.kind == StoreWait::Read) return true;
  return false;
}

void OnlineClient::storeAnswered(bool kept, std::string const& value) {
  if (storeWaits.empty()) return;
  StoreWait const wait = std::move(storeWaits.front());
  storeWaits.pop_front();
  switch (wait.kind) {
    case StoreWait::Read:
      useRemembered(value.empty() ? readStored() : value);
      return;
    case StoreWait::Move:
      if (!kept) return;
      removeDataFileLater(accountPath());
      log::write("online: the remembered session moved to the platform's store");
      return;
    case StoreWait::Save:
      if (kept) {
        removeDataFileLater(accountPath());
      } else {
        // Refused after all: the file keeps it, as with an answer at once.
        log::write("online: the secure store did not keep the session");
        savePrivateFileLater(accountPath(), wait.text);
      }
      return;
    case StoreWait::Erase:
      if (!kept) log::write("online: the secure store did not erase the session");
      return;
  }
}

void OnlineClient::forgetSession() {
  token.clear();
  remember = false;
  eraseStored();
}

void OnlineClient::loadRemembered() {
  if (loadSession) {
    std::optional<std::string> const stored = loadSession();
    if (!stored) {
      // The store answers later; until then no session is used.
      storeWaits.push_back({StoreWait::Read, {}});
      return;
    }
    if (!stored->empty()) return useRemembered(*stored);
  }
  useRemembered(readStored());
}

void OnlineClient::useRemembered(std::string const& text) {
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
