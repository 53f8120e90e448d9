#pragma once
// After registering: the recovery key, the only way to a new password, is
// copied to the clipboard, offered as a text file, announced and spelled,
// and can be heard again before going on to the casino. The key is spoken
// privately: it never reaches the debug log or the spoken history.

#include <memory>
#include <string>

namespace orv {

struct Context;
class Screen;

// Copies the key and offers the file at once, while being made; the notice
// waits for the host to tell where the file went, which may come later.
std::unique_ptr<Screen> makeRecoveryScreen(Context& ctx, Screen* parent, std::string key);

// The file name the player is offered: the phrase "platform.recovery_file"
// with the account name made safe for a file name (no folder separators,
// NUL or control characters, no leading dot).
std::string recoveryFileName(Context& ctx, std::string const& account);

}  // namespace orv
