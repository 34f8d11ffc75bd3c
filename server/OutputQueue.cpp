// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputQueue.h"

#include <algorithm>
#include <cstring>

namespace dorvash::server {

namespace {

// Small enough that a few notices do not hold much, large enough that a storm of them
// costs few allocations.
constexpr std::size_t kNoticeBlockBytes = 16 * 1024;

} // namespace

// Does not check the room itself: Add makes sure of it before calling. Returns the offset at which
// the bytes start.
std::size_t NoticeBlock::Append(std::string_view bytes) {
    const std::size_t at = used_;
    std::memcpy(data_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return at;
}

SharedBytes NoticeBuffer::Add(std::string_view bytes) {
    if (!current_ || current_->Room() < bytes.size()) {
        // A notice above the usual block size gets a block of its own length. The previous block
        // lives on as long as a queue refers to it.
        current_ = std::make_shared<NoticeBlock>(std::max(kNoticeBlockBytes, bytes.size()));
    }
    const std::size_t at = current_->Append(bytes);
    return {current_, at, bytes.size()};
}

void OutputQueue::AppendOwn(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    // Own bytes join the last piece only if that one is own too; behind a shared piece a new one
    // starts, which keeps the sending order.
    if (pieces_.size() == head_ || pieces_.back().Block) {
        pieces_.push_back({});
    }
    Piece& last = pieces_.back();
    last.Own.append(bytes);
    last.Size += bytes.size();
    size_ += bytes.size();
}

void OutputQueue::AppendShared(const SharedBytes& notice) {
    if (notice.Size == 0) {
        return;
    }
    // The notice right behind the last one this queue references extends that reference.
    if (pieces_.size() > head_) {
        Piece& last = pieces_.back();
        // A piece at offset 0 with size 40 takes in a notice at offset 40 of the same block.
        if (last.Block == notice.Block && last.Offset + last.Size == notice.Offset) {
            last.Size += notice.Size;
            size_ += notice.Size;
            return;
        }
    }
    pieces_.push_back({notice.Block, notice.Offset, notice.Size, {}});
    size_ += notice.Size;
}

// The limit counts buffers, not bytes. The buffers only refer to the queued bytes, and FrontSize
// gives their total for the same limit.
void OutputQueue::Front(std::vector<asio::const_buffer>& buffers, std::size_t most) const {
    buffers.clear();
    for (std::size_t i = head_; i < pieces_.size() && buffers.size() < most; ++i) {
        buffers.emplace_back(pieces_[i].Data(), pieces_[i].Size);
    }
}

std::size_t OutputQueue::FrontSize(std::size_t most) const {
    std::size_t bytes = 0;
    for (std::size_t i = head_; i < pieces_.size() && i - head_ < most; ++i) {
        bytes += pieces_[i].Size;
    }
    return bytes;
}

// With pieces of 10 and 20 bytes, consuming 15 drops the first and leaves the second at offset 5
// with size 15.
void OutputQueue::Consume(std::size_t bytes) {
    size_ -= std::min(bytes, size_);
    while (bytes > 0 && head_ < pieces_.size()) {
        Piece& front = pieces_[head_];
        if (bytes < front.Size) {
            front.Offset += bytes;
            front.Size -= bytes;
            return;
        }
        bytes -= front.Size;
        // Lets go of the block or own bytes now, although the empty slot stays until the pieces
        // are compacted.
        front = {};
        ++head_;
    }
    if (head_ == pieces_.size()) {
        Clear();
    } else if (head_ >= 64 && head_ * 2 >= pieces_.size()) {
        // Runs only when at least half the slots are used up, so it never moves more pieces than
        // it removes.
        pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void OutputQueue::Clear() {
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<Piece>().swap(pieces_);
    head_ = 0;
    size_ = 0;
}

} // namespace dorvash::server
