#pragma once
// Blackjack's action names stand with the other table games' in one header.
#include "games/action_names.h"
