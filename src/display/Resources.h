// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's built-in pictures and help pages live in static-library resources, which
// must be registered once before the first lookup.

namespace dorvash {

void InitResources();

} // namespace dorvash
