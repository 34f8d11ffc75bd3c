// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Queue.h"

#include <charconv>
#include <limits>

namespace dorvash {

// Takes items off the opponent input queues and reads them as numbers. Neither function fails on
// bad text: an empty queue gives an empty item, and that reads as 0.
std::string PopQueueItem(InputQueue& queue) {
    const std::string_view pending = queue.Pending();
    const auto bar = pending.find('|');
    // Copied before Drop, which may erase the text that `pending` looks into.
    std::string item(pending.substr(0, bar));
    queue.Drop(bar == std::string_view::npos ? pending.size() : bar + 1);
    return item;
}

int16 QueueNumber(const std::string& item, int16 outOfRange) {
    std::size_t start = item.find_first_not_of(' ');
    if (start == std::string::npos) {
        return 0;
    }
    // std::from_chars accepts a minus sign but no plus.
    if (item[start] == '+') {
        ++start;
    }
    long value = 0;
    const char* first = item.data() + start;
    const char* last = item.data() + item.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        return outOfRange;
    }
    if (error != std::errc() || end == first) {
        return 0;
    }
    // Catches values that fit a long but not 16 bits, such as 70000.
    if (value < std::numeric_limits<int16>::min() || value > std::numeric_limits<int16>::max()) {
        return outOfRange;
    }
    return static_cast<int16>(value);
}

} // namespace dorvash
