// The remembered session: where it is read from and written to, and the
// messages that save or forget it.

#include <sys/stat.h>

#include <gmock/gmock.h>

#include "base/data_file_writer.h"

#include "net_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;

// With no store given, a client has only the account file to go by. Tests that play a second run
// build another client over the same data folder.
class Session : public NetTest {
 protected:
  // A secure store double: `stored` is what the host keeps.
  void giveStore(bool accepts = true) {
    client.loadSession = [this] { return stored; };
    client.storeSession = [this, accepts](std::string const& text) {
      // Recorded before the answer is decided, so a refused write can still be seen in `writes`
      // while `stored` keeps its old text.
      writes.push_back(text);
      if (accepts) stored = text;
      return accepts;
    };
  }
  // The file once everything handed to the data files' writer is done.
  std::filesystem::path file() const {
    // Tests also call this before they write the file by hand; the flush keeps a write still
    // queued from landing on top of theirs.
    flushDataFiles();
    return dir / "data" / "account.json";
  }

  std::string stored;
  std::vector<std::string> writes;
};

// The exact text that is saved, in the store and in the file alike: indented by two spaces, the
// name before the token, no newline at the end.
constexpr char const* kAnn = "{\n  \"name\": \"Ann\",\n  \"token\": \"tok\"\n}";

TEST_F(Session, StoreWinsOverTheFileAndAFileMovesIntoAnEmptyStore) {
  writeFile(file(), R"({"name":"Old","token":"file"})");
  giveStore();
  stored = R"({"name":"Ann","token":"store"})";
  client.connect("en");
  EXPECT_EQ(client.token, "store");
  EXPECT_EQ(client.ownName, "Ann");
  EXPECT_TRUE(client.remember);
  // The file is left alone when the store already has a session; it is only moved when the store
  // has nothing.
  EXPECT_TRUE(std::filesystem::exists(file()));

  FakeTransport t;
  net::OnlineClient other(t);
  std::string kept;
  // An empty text is how a store says that it keeps nothing.
  other.loadSession = [] { return std::string(); };
  other.storeSession = [&](std::string const& text) {
    kept = text;
    return true;
  };
  other.connect("en");
  EXPECT_EQ(other.token, "file");
  // The text is handed over as it stood in the file, not in the indented form used for a new
  // sign-in. The file goes only after the store has accepted it.
  EXPECT_EQ(kept, R"({"name":"Old","token":"file"})");
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_THAT(logged(), ::testing::Contains("online: the remembered session moved to the platform's store"));
}

// The text is taken whole or not at all: a name that is a number spoils a good token, and a bad
// token leaves the name empty too. Only a missing name is accepted, as an empty one.
TEST_F(Session, OnlyATextWithANonEmptyStringTokenIsASession) {
  struct {
    char const* text;
    char const* token;
    char const* name;
  } const cases[] = {
      {R"({"name":"Ann","token":"t"})", "t", "Ann"},
      {R"({"token":"t"})", "t", ""},
      {R"({"name":"Ann","token":""})", "", ""},
      {R"({"name":"Ann"})", "", ""},
      {R"({"name":"Ann","token":5})", "", ""},
      {R"({"name":7,"token":"t"})", "", ""},
      {R"(["t"])", "", ""},
      {"not json", "", ""},
      {"", "", ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile(file(), c.text);
    FakeTransport t;
    // Each case needs its own client, since a session is read once in a client's life.
    net::OnlineClient oc(t);
    oc.connect("en");
    EXPECT_EQ(oc.token, c.token);
    EXPECT_EQ(oc.ownName, c.name);
    EXPECT_EQ(oc.remember, *c.token != '\0');
  }
}

TEST_F(Session, ReadOnceInTheClientsLife) {
  giveStore();
  int reads = 0;
  client.loadSession = [&] {
    ++reads;
    return std::string();
  };
  client.connect("en");
  client.disconnect();
  stored = R"({"name":"Ann","token":"late"})";
  client.connect("en");
  // Two connects with a disconnect between them make one read, even though that read came back
  // empty.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(client.token, "");
}

TEST_F(Session, SignInWithoutRememberErasesButResumesInTheSameRun) {
  writeFile(file(), R"({"name":"Old","token":"file"})");
  connectNow();
  client.login("Ann", "pw", false);
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  // Signing in without remember also removes what an earlier run had saved; the new token lives in
  // memory only, which is enough for resume().
  EXPECT_FALSE(std::filesystem::exists(file()));
  transport.sent.clear();
  client.resume();
  EXPECT_THAT(transport.sent, ElementsAre(R"({"t":"resume","token":"tok"})"));
}

TEST_F(Session, WithoutAStoreTheFileIsOwnerOnlyAndFourLines) {
  connectNow();
  client.login("Ann", "pw", true);
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  EXPECT_EQ(readFile(file()), kAnn);
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask leaves the permission bits: the owner may read and write, the group and others have
  // no access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file may stay beside the real one, as it could hold the token too.
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".tmp"));

  // The new token is saved at once with the known name, and the rename after it is saved with that
  // new token, so neither change undoes the other.
  receive({{"t", "password_changed"}, {"token", "t2"}});
  EXPECT_EQ(readFile(file()), "{\n  \"name\": \"Ann\",\n  \"token\": \"t2\"\n}");
  receive({{"t", "renamed_self"}, {"name", "Anna"}});
  EXPECT_EQ(readFile(file()), "{\n  \"name\": \"Anna\",\n  \"token\": \"t2\"\n}");
}

TEST_F(Session, AStoreThatKeepsTheSessionLeavesNoFile) {
  writeFile(file(), R"({"name":"Old","token":"file"})");
  giveStore(true);
  connectNow();
  // Connecting alone is enough for the move; the sign-in afterwards then replaces the old session
  // in the store.
  EXPECT_FALSE(std::filesystem::exists(file())) << "moved into the store";
  client.login("Ann", "pw", true);
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  EXPECT_EQ(stored, kAnn);
  EXPECT_FALSE(std::filesystem::exists(file()));
}

// A keyring that refuses (a dismissed unlock prompt) never loses the
// session: the owner-only file keeps it and the next run signs in with it.
TEST_F(Session, AStoreThatRefusesKeepsTheFileAndTheNextRunSignsIn) {
  giveStore(false);
  connectNow();
  client.login("Ann", "pw", true);
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  // The store was asked with the same text before the file was used in its place.
  EXPECT_EQ(writes.back(), kAnn);
  EXPECT_EQ(readFile(file()), kAnn);
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Stands for the next start of the program: its store is empty and refuses as well, so the token
  // can only come from the file.
  FakeTransport t;
  net::OnlineClient nextRun(t);
  nextRun.loadSession = [] { return std::string(); };
  nextRun.storeSession = [](std::string const&) { return false; };
  nextRun.connect("en");
  EXPECT_EQ(nextRun.token, "tok");
  EXPECT_TRUE(nextRun.remember);
  EXPECT_EQ(readFile(file()), kAnn) << "a refused move keeps the file";
  EXPECT_THAT(logged(),
              ::testing::Not(::testing::Contains("online: the remembered session moved to the platform's store")));
}

TEST_F(Session, MessagesThatForgetTheSession) {
  struct {
    nlohmann::json message;
    bool forgets;
  } const cases[] = {
      {{{"t", "logged_out"}}, true},
      {{{"t", "account_deleted"}}, true},
      {{{"t", "account_error"}, {"code", "session_expired"}}, true},
      {{{"t", "account_error"}, {"code", "wrong_password"}}, false},
      {{{"t", "kicked"}, {"reason", "banned"}, {"days", 3}}, true},
      {{{"t", "kicked"}, {"reason", "elsewhere"}}, false},
      {{{"t", "renamed_self"}, {"name", "X"}}, false},
  };
  giveStore();
  for (auto const& c : cases) {
    SCOPED_TRACE(c.message.dump());
    // Signs in afresh for each case, because the one before may have wiped the session.
    connectNow();
    client.login("Ann", "pw", true);
    receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
    // Without a saved session here, the checks after the message would prove nothing.
    ASSERT_EQ(stored, kAnn);
    receive(c.message);
    EXPECT_EQ(client.token.empty(), c.forgets);
    EXPECT_EQ(client.remember, !c.forgets);
    // The session is erased by storing an empty text, which the double keeps like any other.
    EXPECT_EQ(stored.empty(), c.forgets);
    EXPECT_FALSE(client.ownName.empty());  // forgetting keeps the name
  }
  // The ban carried 3 days; after the later kick without days nothing of it may be left.
  EXPECT_EQ(client.kickDays, 0);
}

// A resume answered twice (the second time refused, its token used by the
// first): the first answer is taken, the second left aside; the session and
// its token stay, and a later refusal counts again.
TEST_F(Session, ASecondAnswerToOneResumeIsLeftAside) {
  giveStore();
  connectNow();
  client.login("Ann", "pw", true);
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  client.resume();
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "t2"}});
  // Arrives after the resume was already answered, so the token t2 must survive it.
  receive({{"t", "account_error"}, {"code", "session_expired"}});
  EXPECT_TRUE(client.loggedIn);
  EXPECT_EQ(client.token, "t2");
  EXPECT_FALSE(stored.empty());
  // The refusal must not surface as a reply either, or a screen would report an expired session to
  // a player who is signed in.
  net::Reply r;
  while (client.nextReply(r)) EXPECT_NE(r.code, "session_expired");
  EXPECT_FALSE(logged("online: a second answer to the resume left aside (account_error)").empty());

  // The same message again, but now no answered resume is left to excuse it, so it counts and the
  // token is forgotten. One resume covers one extra answer.
  receive({{"t", "account_error"}, {"code", "session_expired"}});
  EXPECT_TRUE(client.token.empty());
}

TEST_F(Session, RenameWithoutRememberStoresNothing) {
  giveStore();
  connectNow();
  client.login("Ann", "pw", false);
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
  // Drops whatever the sign-in itself wrote, so that only the rename is judged.
  writes.clear();
  receive({{"t", "renamed_self"}, {"name", "Anna"}});
  EXPECT_EQ(client.ownName, "Anna");
  EXPECT_TRUE(writes.empty());
}

}  // namespace
}  // namespace orv::test
