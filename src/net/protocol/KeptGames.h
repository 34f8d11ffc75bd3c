#pragma once
// The kept-games extension of the lobby protocol, as the program speaks it. The grammar is
// written down with the server's wire grammar (server/Lobby.h).

#include <string>

namespace dorvash {

// The version the program announces and the server answers: keep(1).
inline constexpr const char* kKeepVersion = "1";

// Shown when the server no longer holds the seat the program came back for.
inline constexpr const char* kResumeRefused = "The game could not be resumed.";

} // namespace dorvash
