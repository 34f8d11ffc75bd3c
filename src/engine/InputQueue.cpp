// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/InputQueue.h"

#include <algorithm>
#include <ostream>

namespace dorvash {

namespace {

// Below this much taken text, moving what waits to the front is not worth it.
constexpr std::size_t kCompactAfter = 4096;

} // namespace

void InputQueue::Drop(std::size_t count) {
    read_ += std::min(count, text_.size() - read_);
    if (read_ == text_.size()) {
        clear();
    } else if (read_ >= kCompactAfter && read_ * 2 >= text_.size()) {
        text_.erase(0, read_);
        read_ = 0;
    }
}

std::ostream& operator<<(std::ostream& out, const InputQueue& queue) {
    return out << queue.Pending();
}

} // namespace dorvash
