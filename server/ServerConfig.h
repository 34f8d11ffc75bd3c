// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The configuration file of dorvash-server: one "KEY = VALUE" a line, each KEY the name of a
// command-line option without its "--"; blank lines and lines starting with "#" are skipped,
// and so is a UTF-8 byte-order mark.

#include "ServerOptions.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvash::server {

// Larger files are refused: a configuration is a few dozen lines.
inline constexpr std::size_t kMaxConfigBytes = 1 << 20;

// Applies every line of `text` to `options`; an error names `fileName` and the line, and the
// text stops being applied there. Empty when every line is good. A key given twice, and an
// option no longer used, add a line to `warnings`.
std::string ApplyServerConfig(std::string_view text, const std::string& fileName,
                              ServerOptions& options, std::vector<std::string>& warnings);

// Reads the file, which must be a regular file of at most kMaxConfigBytes, and applies it;
// an error when it cannot be read or a line is wrong.
std::string LoadServerConfig(const std::string& path, ServerOptions& options,
                             std::vector<std::string>& warnings);

} // namespace dorvash::server
