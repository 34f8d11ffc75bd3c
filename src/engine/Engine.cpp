// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

// Only references are kept, so all three arguments must outlive the engine.
Engine::Engine(Game& game, const Settings& settings, EngineHost& host)
    : game_(game), settings_(settings), host_(host) {}

} // namespace dorvash
