#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

// Bytes that grow by many small pieces, as a file's encoding and the export's tables write
// them. Room is made ahead, and each piece is written through a pointer into it, without a
// call or a size update of an array per piece; a piece always stands in one place. The bytes
// are held in one of three ways:
// - in one array (the default), which doubles as it fills and is taken at the end;
// - in blocks (inBlocks), kept as they fill, so that they can be moved into another buffer
//   block by block, each let go once it is copied: the bytes are never needed twice;
// - through a sink (toSink), which is handed each block as it fills; the block is filled
//   again, so the bytes are never held whole and the block stays in the cache.
// A piece longer than a block gets a block of its own length.
class ByteBuffer
{
public:
    using Sink = std::function<void(QByteArrayView)>;

    ByteBuffer() = default;
    static ByteBuffer inBlocks(qsizetype blockSize);
    static ByteBuffer toSink(qsizetype blockSize, Sink sink);

    ByteBuffer(ByteBuffer &&other) noexcept { *this = std::move(other); }
    ByteBuffer &operator=(ByteBuffer &&other) noexcept;
    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;

    // All bytes appended, those handed to a sink included.
    qsizetype size() const { return m_before + m_used; }

    // Room for count more bytes at the end, in one place, to be taken with advance; room
    // beyond what is taken may be written, and is written over by the next piece.
    char *room(qsizetype count)
    {
        if (m_capacity - m_used < count)
            makeRoom(count);
        return m_data + m_used;
    }
    void advance(qsizetype count) { m_used += count; }
    // Room for count more bytes at the end, taken, to be written at the position returned.
    char *extend(qsizetype count)
    {
        char *const at = room(count);
        m_used += count;
        return at;
    }
    void append(QByteArrayView piece)
    {
        if (!piece.isEmpty())
            std::memcpy(extend(piece.size()), piece.data(), size_t(piece.size()));
    }

    // Cuts the bytes to size; through a sink, only bytes not yet handed to it.
    void truncate(qsizetype size);
    void chop(qsizetype count) { truncate(size() - std::min(size(), count)); }

    // In one array: makes room for size bytes in all, exactly, so that a last large piece
    // doubles nothing.
    void reserve(qsizetype size);
    // In one array: the bytes appended.
    QByteArrayView view() const { return QByteArrayView(m_data, m_used); }
    // In one array: the bytes appended; the buffer is empty afterwards.
    QByteArray take();

    // In one array or in blocks: appends the bytes to target and leaves this buffer empty,
    // letting each block go once it is copied.
    void moveInto(ByteBuffer &target);

    // Through a sink: hands it what the block holds.
    void flush();

private:
    struct Block
    {
        QByteArray bytes;
        qsizetype used;
    };

    void makeRoom(qsizetype count);
    void useBlock(QByteArray bytes, qsizetype used);

    // The current block (the whole array, in one array): all of it is room, its first
    // m_used bytes are written.
    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    // The bytes in front of the current block: in the full blocks kept, or handed to the sink.
    qsizetype m_before = 0;
    // 0 in one array.
    qsizetype m_blockSize = 0;
    std::vector<Block> m_full;
    Sink m_sink;
};
