/*
 * Binds the context's speech queue to this speaker's own owner.
 */
#include "frame/speaker.h"

#include "frame/context.h"

namespace orv {

Speech::Voice Speaker::voice(Context& ctx) const { return ctx.speech->as(own); }

}  // namespace orv
