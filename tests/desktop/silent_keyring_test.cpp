// A Secret Service that takes the bus name and never answers: the store
// gives up after its patience, counts the keyring as silent, and every later
// call fails at once. Run in a child process, on a private session bus.

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "secret_store.h"

extern char** environ;

namespace orv::test {
namespace {

// Every method call that reaches this connection is swallowed unanswered.
GDBusMessage* swallowCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

// Checks in the child; the exit status tells the parent.
int runAgainstASilentService(std::string const& address) {
  GError* error = nullptr;
  GDBusConnection* silent = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!silent) return 10;
  g_dbus_connection_add_filter(silent, swallowCalls, nullptr, nullptr);
  GVariant* owned = g_dbus_connection_call_sync(silent, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.secrets", 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!owned) return 11;
  g_variant_unref(owned);

  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  desktop::SecretStore::setPatience(std::chrono::milliseconds(200));
  if (desktop::SecretStore::silent()) return 12;
  if (desktop::SecretStore::read("session")) return 13;
  if (!desktop::SecretStore::silent()) return 14;
  // Given up once: the later calls do not wait again (nothing answers them).
  if (desktop::SecretStore::write("session", "token")) return 15;
  if (desktop::SecretStore::read("session")) return 16;
  return 0;
}

TEST(SecretStore, AKeyringThatNeverAnswersIsGivenUpAndCountedSilent) {
  if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char const* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
  pid_t daemon = -1;
  ASSERT_EQ(::posix_spawn(&daemon, "/usr/bin/dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string address;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') address += c;
  ::close(out[0]);
  ASSERT_FALSE(address.empty());

  EXPECT_EXIT(std::exit(runAgainstASilentService(address)), ::testing::ExitedWithCode(0), "");

  ::kill(daemon, SIGTERM);
  ::waitpid(daemon, nullptr, 0);
}

}  // namespace
}  // namespace orv::test
