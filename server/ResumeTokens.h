// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Resume tokens: the secret that lets a dropped seat of a kept game come back.

#include <string>

namespace dorvash::server {

// 128 random bits as 32 lower-case hexadecimal digits, from the kernel's random source
// (getrandom, the pool behind /dev/urandom). Throws std::system_error when the kernel
// gives none, rather than hand out a guessable token.
std::string NewResumeToken();

// Compares in time that does not depend on where the texts differ.
bool SameToken(const std::string& a, const std::string& b);

} // namespace dorvash::server
