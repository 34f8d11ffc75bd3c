// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a connection has yet to write: bytes of its own, and stretches of lobby-wide notices
// that every recipient references instead of copying. A notice to 10,000 users is stored
// once; a recipient that gets a run of notices holds one reference to the whole run.

#include <asio/buffer.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash::server {

// Append-only storage for notices. What has been appended never moves, so that queues may
// point into it while more is appended behind.
class NoticeBlock {
public:
    explicit NoticeBlock(std::size_t capacity)
        : data_(std::make_unique<char[]>(capacity)), capacity_(capacity) {}

    std::size_t Room() const { return capacity_ - used_; }
    std::size_t Used() const { return used_; }
    const char* Data() const { return data_.get(); }
    // Appends; the caller has checked the room.
    std::size_t Append(std::string_view bytes);

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

// One notice, or a run of notices, in a block.
struct SharedBytes {
    std::shared_ptr<const NoticeBlock> Block;
    std::size_t Offset = 0;
    std::size_t Size = 0;

    std::string_view View() const { return {Block->Data() + Offset, Size}; }
};

// Where the lobby puts its notices: blocks of a few KiB, each freed once the last queue
// that references it has written it.
class NoticeBuffer {
public:
    SharedBytes Add(std::string_view bytes);

private:
    std::shared_ptr<NoticeBlock> current_;
};

class OutputQueue {
public:
    // Bytes queued, notices counted at their full size for every recipient.
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    void AppendOwn(std::string_view bytes);
    void AppendShared(const SharedBytes& notice);
    // The front of the queue as at most `most` buffers, for one gather write.
    void Front(std::vector<asio::const_buffer>& buffers, std::size_t most) const;
    // Bytes of the pieces at the front, at most `most` pieces.
    std::size_t FrontSize(std::size_t most) const;
    // Drops `bytes` written from the front.
    void Consume(std::size_t bytes);
    // Drops everything and gives back the memory.
    void Clear();

private:
    struct Piece {
        // Null for bytes of this connection's own, kept in `Own`.
        std::shared_ptr<const NoticeBlock> Block;
        std::size_t Offset = 0;
        std::size_t Size = 0;
        std::string Own;

        const char* Data() const { return Block ? Block->Data() + Offset : Own.data() + Offset; }
    };

    // Pieces before `head_` are written; the vector is emptied whenever all are.
    std::vector<Piece> pieces_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

} // namespace dorvash::server
