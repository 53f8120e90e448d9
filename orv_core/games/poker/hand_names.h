#pragma once
// The spoken name of a poker hand ("a pair of kings"), with the kicker that
// tells it from another hand of the same kind when one is given.

#include <string>

#include "games/poker/evaluator.h"

namespace orv {
struct Lang;
}

namespace orv::poker {

// The hand's text; when `other` is given and the two hands differ only in
// a kicker, the deciding kicker of this hand follows.
std::string describe(Lang const& lang, Strength const& strength, Strength const* other);

}  // namespace orv::poker
