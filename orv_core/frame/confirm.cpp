#include "frame/confirm.h"

#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"

namespace orv {

std::unique_ptr<MenuScreen> makeConfirm(Context& ctx, std::string questionKey, std::function<void(Context&)> yes) {
  Lang const* lang = ctx.lang;
  std::vector<MenuItem> items{
      {[lang] { return lang->get("platform.yes"); },
       [yes = std::move(yes)](Context& c) {
         // The dialog is only retired by the pop, so this lambda lives on
         // until the end of the call.
         c.pop();
         if (yes) yes(c);
       }},
      {[lang] { return lang->get("platform.no"); }, [](Context& c) { c.pop(); }},
  };
  auto dialog = std::make_unique<MenuScreen>([lang, key = std::move(questionKey)] { return lang->get(key); },
                                             std::move(items), 1);
  dialog->dialog = true;
  return dialog;
}

}  // namespace orv
