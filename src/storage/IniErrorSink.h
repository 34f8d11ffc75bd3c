// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the INI primitives report being used before any section and file were registered.
// The main window shows it as a message box; tests record it.

#include <string>

namespace dorvash {

class IniErrorSink {
public:
    virtual ~IniErrorSink() = default;

    // OK message box with a stop (critical) icon, the given title and text.
    virtual void ShowIniError(const std::string& title, const std::string& text) = 0;
};

} // namespace dorvash
