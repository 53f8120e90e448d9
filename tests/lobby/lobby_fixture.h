#pragma once
// A context for the casino's screens and texts: the frame fixture's real
// services, an online client over an in-process transport, host forms,
// clipboard and file saving that a test answers, and phrases that show
// their key and arguments ("platform.casino_joined name=Bob"), made from
// the project's English file so that every key the lobby says is a real one.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/form_field.h"
#include "frame_fixture.h"
#include "net/net_fixture.h"
#include "net/online_client.h"

namespace orv::test {

struct AskedForm {
  std::string title;
  std::vector<FormField> fields;
  std::function<void(bool, std::vector<FormField>)> done;
};

class LobbyTest : public FrameTest {
 protected:
  LobbyTest();

  // The phrase as the fixture's language writes it.
  std::string phrase(std::string const& key, std::initializer_list<Arg> args = {}) const {
    return lang.format(key, args);
  }

  // "welcome" received: status connected.
  void connect();
  // Connected and signed in as `name`, the held answer and its casino
  // snapshot taken in, the queues emptied.
  void signIn(std::string const& name = "Ann");
  void receive(nlohmann::json const& message) { client.receive(message.dump()); }
  // One frame of the core.
  void frame(double seconds = 0.01) { ctx.update(seconds); }
  // The messages sent so far, parsed; then forgotten.
  std::vector<nlohmann::json> takeSent();
  std::vector<std::string> sentTypes() const;

  // Answers the oldest form still open; `values` fill its text fields in
  // order, `checks` its check boxes.
  void answerForm(bool ok, std::vector<std::string> values = {}, std::vector<bool> checks = {});
  Screen* top() const { return ctx.screens.empty() ? nullptr : ctx.screens.back().get(); }
  // What was spoken since the last call (after the queue ran out).
  std::vector<std::string> heard();

  FakeTransport transport;
  net::OnlineClient client{transport};
  std::vector<AskedForm> forms;
  std::vector<std::string> copied;
  struct SavedFile {
    std::string name;
    std::string text;
    Context::SavedAs done;  // the host's answer, for a save answered later
  };
  std::vector<SavedFile> saved;
  bool saveLater = false;  // the host answers through `done`, when the test says
  bool saveAnswer = true;
  std::string savedAs;  // the name the host gave the file; empty: the one suggested
};

}  // namespace orv::test
