// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test cases write the command separator as {S}, so that they read like the wire.

#include "net/protocol/CommandForm.h"

#include <string>

namespace dorvash::testing {

inline std::string Wire(std::string text) {
    for (std::size_t at; (at = text.find("{S}")) != std::string::npos;) {
        text.replace(at, 3, 1, kCommandSeparator);
    }
    return text;
}

} // namespace dorvash::testing
