// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The opponent input queues: texts of items, each item followed by "|".

#include "GameState.h"

#include <string>

namespace dorvash {

// Removes the first item and its "|" from the queue and returns the item; a queue without
// a "|" is taken whole.
std::string PopQueueItem(InputQueue& queue);

// The number at the start of an item (blanks skipped, optional sign, digits); 0 when the
// item does not start with a number. Values beyond 16 bits give `outOfRange`, which no
// square, kind or slot uses.
int16 QueueNumber(const std::string& item, int16 outOfRange = -1);

} // namespace dorvash
