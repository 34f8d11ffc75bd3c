#pragma once
// The configuration file of dorvash-server: one "KEY = VALUE" a line, each KEY the name of a
// command-line option without its "--"; blank lines and lines starting with "#" are skipped.

#include "ServerOptions.h"

#include <string>
#include <string_view>

namespace dorvash::server {

// Applies every line of `text` to `options`; an error names `fileName` and the line, and the
// text stops being applied there. Empty when every line is good.
std::string ApplyServerConfig(std::string_view text, const std::string& fileName,
                              ServerOptions& options);

// Reads the file and applies it; an error when it cannot be read or a line is wrong.
std::string LoadServerConfig(const std::string& path, ServerOptions& options);

} // namespace dorvash::server
