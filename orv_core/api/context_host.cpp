/*
 * Turns the host's C callback table into the std::function members of the Context that the core
 * calls. The optional ones are set only if the table has their callback at installation;
 * openSettings and settingsChanged are set regardless, and openSettings looks for its callback on
 * each call. Forms pass through askForm and saves through askSave, whose answers may come after
 * the call has returned. The adapters hold a plain pointer to the handle, so they must not run
 * once it is gone.
 */
#include "api/context_host.h"

#include <optional>
#include <string>
#include <vector>

#include "api/api_instance.h"
#include "api/file_saves.h"
#include "api/forms.h"

namespace orv::api {
namespace {

constexpr int kSavedNameCapacity = 1024;

}  // namespace

void installHostFunctions(ApiInstance& h) {
  Context& ctx = *h.context;
  orv_host const& host = h.host;
  // Each adapter reads the handle's table when it runs.
  ApiInstance* const self = &h;

  ctx.openSettings = [self] {
    if (self->host.open_settings) self->host.open_settings(self->host.context);
  };
  if (host.quit) ctx.quit = [self] { self->host.quit(self->host.context); };
  ctx.settingsChanged = [self] { applySettings(*self); };

  if (host.show_form)
    ctx.showForm = [self](std::string const& title, std::vector<FormField> fields,
                          std::function<void(bool, std::vector<FormField>)> done) {
      askForm(*self, title, std::move(fields), std::move(done));
    };
  if (host.open_file)
    ctx.openFile = [self](std::filesystem::path const& path) {
      return self->host.open_file(self->host.context, path.c_str()) != 0;
    };
  if (host.vibrate) ctx.vibrateHost = [self](Haptic kind) { self->host.vibrate(self->host.context, kind); };
  if (host.copy_text)
    ctx.copyText = [self](std::string const& text) { self->host.copy_text(self->host.context, text.c_str()); };
  if (host.save_history)
    ctx.saveHistory = [self](std::string const& fileName, std::string const& html) {
      // The first lambda may capture by reference because askSave runs it before returning. The
      // second may be kept until orv_file_saved, so it holds only copies and the handle pointer.
      askSave(
          *self,
          [&](std::string&) { return self->host.save_history(self->host.context, fileName.c_str(), html.c_str()); },
          [self](bool saved, std::string const&) {
            if (saved) self->speech->as(orv::Speech::Owner::host()).sayNow(self->lang.get("platform.history_saved"));
          });
    };
  if (host.save_text_file)
    ctx.saveTextFile = [self](std::string const& name, std::string const& text, Context::SavedAs done) {
      askSave(
          *self,
          [&](std::string& savedName) {
            // Room for any file name; the host may leave it unterminated.
            std::vector<char> buffer(kSavedNameCapacity, '\0');
            // The buffer lives only for this call. A host that answers ORV_SAVE_PENDING gives the
            // name through orv_file_saved instead.
            int const result = self->host.save_text_file(self->host.context, name.c_str(), text.c_str(),
                                                         buffer.data(), kSavedNameCapacity);
            // A host that fills all 1024 bytes loses the last one, which leaves a terminated name
            // of at most 1023.
            buffer.back() = '\0';
            savedName = buffer.data();
            return result;
          },
          // A name the host leaves empty is the suggestion.
          [name, done = std::move(done)](bool saved, std::string const& savedName) {
            done(saved ? std::optional<std::string>(savedName.empty() ? name : savedName) : std::nullopt);
          });
    };
}

}  // namespace orv::api
