// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Splitting file text into lines: CR LF, a lone LF and a lone CR all end a line; a final line
// without an ending still counts.

#include <string_view>
#include <vector>

namespace dorvash {

std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace dorvash
