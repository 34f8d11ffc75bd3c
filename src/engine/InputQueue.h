// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One opponent input queue: a text of items, each followed by "|".

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace dorvash {

// Items are taken off the front by moving a read position, so that taking one costs the
// same however many wait behind it; the text already taken is let go in one piece once it
// is most of what is held, which keeps the memory within twice what waits.
class InputQueue {
public:
    InputQueue& operator=(std::string_view text) {
        text_.assign(text);
        read_ = 0;
        return *this;
    }
    InputQueue& operator+=(std::string_view more) {
        text_.append(more);
        return *this;
    }
    InputQueue& operator+=(char c) {
        text_.push_back(c);
        return *this;
    }
    bool empty() const { return read_ == text_.size(); }
    void clear() {
        text_.clear();
        read_ = 0;
    }
    // The items not yet taken.
    std::string_view Pending() const { return std::string_view(text_).substr(read_); }
    // Takes the first `count` bytes of what waits.
    void Drop(std::size_t count);

    friend bool operator==(const InputQueue& queue, std::string_view text) {
        return queue.Pending() == text;
    }
    // Two queues are equal when the same items wait, whatever each has already given out.
    friend bool operator==(const InputQueue& a, const InputQueue& b) {
        return a.Pending() == b.Pending();
    }

private:
    std::string text_;
    std::size_t read_ = 0;
};

std::ostream& operator<<(std::ostream& out, const InputQueue& queue);

} // namespace dorvash
