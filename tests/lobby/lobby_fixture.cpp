/*
 * Sets up the lobby tests' context and plays the parts of server and host. The constructor writes
 * a phrase file that shows keys and arguments, loads it, and installs host callbacks that record
 * forms, copied text and saved files. Tests then connect or sign in, feed messages to the client,
 * and read back what was sent, asked or spoken.
 */
#include "lobby_fixture.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "base/lang.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace orv::test {
namespace {

// "key = key a={a} b={b}" for every key of the English file, its
// placeholders in the order they first appear.
std::string showingPhrases() {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/resources/Lang/en.txt");
  std::ostringstream out;
  // Takes the name from both "{name}" and "{name:...}", so a placeholder with a format part is
  // shown too.
  std::regex const placeholder(R"(\{([a-z_]+)[}:])");
  for (std::string line; std::getline(in, line);) {
    auto const eq = line.find(" = ");
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string const key = line.substr(0, eq);
    std::string const text = line.substr(eq + 3);
    std::string shown = key;
    std::vector<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
      std::string const name = (*it)[1];
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(name);
      shown += " " + name + "={" + name + "}";
    }
    // Keys under "language." keep their real text.
    out << key << " = " << (key.starts_with("language.") ? text : shown) << "\n";
  }
  return out.str();
}

}  // namespace

// The phrase file has to be written before lang.load reads it.
LobbyTest::LobbyTest() {
  writeFile(app / "Lang" / "en.txt", showingPhrases());
  lang.load("en");
  ctx.online = &client;
  ctx.showForm = [this](std::string const& title, std::vector<FormField> fields,
                        std::function<void(bool, std::vector<FormField>)> done) {
    forms.push_back({title, std::move(fields), std::move(done)});
  };
  ctx.copyText = [this](std::string const& text) { copied.push_back(text); };
  ctx.saveTextFile = [this](std::string const& name, std::string const& text, Context::SavedAs done) {
    saved.push_back({name, text, done});
    // Answers at once unless `saveLater` is set; nullopt stands for a save that did not happen.
    if (!saveLater) done(saveAnswer ? std::optional<std::string>(savedAs.empty() ? name : savedAs) : std::nullopt);
  };
}

void LobbyTest::connect() {
  client.connect("en");
  transport.opened();
  transport.text(R"({"t":"welcome","server":"test"})");
  client.update(0.01);
  ASSERT_EQ(client.status, net::Status::Connected);
  transport.sent.clear();
}

void LobbyTest::signIn(std::string const& name) {
  connect();
  receive({{"t", "logged_in"}, {"name", name}, {"token", "tok"}});
  receive({{"t", "casino"}});
  net::Reply r;
  while (client.nextReply(r)) {
  }
  net::CasinoEvent e;
  while (client.nextEvent(e)) {
  }
  // Clears what signing in sent, so a test sees only the messages it causes itself.
  transport.sent.clear();
}

std::vector<nlohmann::json> LobbyTest::takeSent() {
  std::vector<nlohmann::json> out;
  for (auto const& s : transport.sent) out.push_back(nlohmann::json::parse(s));
  transport.sent.clear();
  return out;
}

std::vector<std::string> LobbyTest::sentTypes() const {
  std::vector<std::string> out;
  for (auto const& s : transport.sent) out.push_back(nlohmann::json::parse(s).value("t", ""));
  return out;
}

void LobbyTest::answerForm(bool ok, std::vector<std::string> values, std::vector<bool> checks) {
  ASSERT_FALSE(forms.empty());
  // The form is taken off the list before `done` runs, since `done` may ask for another form and
  // so change `forms`.
  AskedForm form = std::move(forms.front());
  forms.erase(forms.begin());
  if (!ok) {
    form.done(false, {});
    return;
  }
  std::size_t text = 0;
  std::size_t check = 0;
  // Text and check boxes are counted separately, and fields beyond the given answers keep their
  // values.
  for (FormField& f : form.fields) {
    if (f.kind == FormField::CheckBox) {
      if (check < checks.size()) f.checked = checks[check++];
    } else if (text < values.size()) {
      f.value = values[text++];
    }
  }
  form.done(true, std::move(form.fields));
}

std::vector<std::string> LobbyTest::heard() {
  drain();
  auto out = spoken();
  output.calls.clear();
  return out;
}

}  // namespace orv::test
