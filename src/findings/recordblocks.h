#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// Records numbered by slot, kept in blocks of 4,096 that never move: a slot appended after a
// million others costs a block at most, where a vector would copy all of them once its room is
// used up, and an edit right after "laden" would pay for that copy. The slots stand in the order
// they were appended, block after block, so a walk over them reads memory front to back.
template <typename Record>
class RecordBlocks
{
public:
    static constexpr quint32 blockSize = 4096;

    quint32 size() const { return m_size; }
    // The room of the blocks held, used or not.
    size_t capacity() const { return m_blocks.size() * size_t(blockSize); }

    Record &operator[](quint32 slot) { return m_blocks[slot / blockSize][slot % blockSize]; }
    const Record &operator[](quint32 slot) const { return m_blocks[slot / blockSize][slot % blockSize]; }

    // Appends record and returns its slot; the records held stay where they are.
    quint32 append(const Record &record)
    {
        if (m_size == capacity())
            m_blocks.push_back(std::make_unique<Record[]>(blockSize));
        (*this)[m_size] = record;
        return m_size++;
    }
    // Forgets every record and keeps the blocks for the next ones.
    void clear() { m_size = 0; }
    // Forgets every record and gives the blocks back.
    void release()
    {
        m_blocks.clear();
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<Record[]>> m_blocks;
    quint32 m_size = 0;
};
