/*
 * Serves small pieces from an arena's chunks and the rest from the heap. allocate records the
 * source in the header word and deallocate reads it back, so the scope current at release does not
 * matter. take reuses a returned piece of the same rounded size before it cuts a new one. Scopes
 * nest per thread, each restoring the arena it replaced.
 */
#include "store/ObjectArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace mirvo {

namespace {

thread_local ObjectArena *t_current = nullptr;

constexpr std::size_t roundUp8(std::size_t n)
{
    return (n + 7) & ~std::size_t(7);
}

} // namespace

ObjectArena::~ObjectArena()
{
    freeChunks();
}

ObjectArena *ObjectArena::current()
{
    return t_current;
}

ObjectArena::Scope::Scope(ObjectArena *arena) : m_previous(t_current)
{
    t_current = arena;
}

ObjectArena::Scope::~Scope()
{
    t_current = m_previous;
}

void *ObjectArena::allocate(ObjectArena *arena, std::size_t size)
{
    // A size of 20 makes 28 with the header, rounded up to 32. The floor of 16 leaves room for the
    // free-list link behind the header.
    const std::size_t total = std::max<std::size_t>(16, roundUp8(size + kHeader));
    void *base;
    if (arena && total <= kLargest) {
        base = arena->take(total);
    } else {
        base = ::operator new(total);
        arena = nullptr;
    }
    *static_cast<ObjectArena **>(base) = arena;
    return static_cast<char *>(base) + kHeader;
}

// For arena pieces `size` must match the one given to allocate: it picks the free list, and a
// larger one would later hand out too short a piece.
void ObjectArena::deallocate(void *piece, std::size_t size)
{
    if (!piece)
        return;
    void *base = static_cast<char *>(piece) - kHeader;
    if (ObjectArena *arena = *static_cast<ObjectArena **>(base))
        arena->give(base, std::max<std::size_t>(16, roundUp8(size + kHeader)));
    else
        ::operator delete(base);
}

void *ObjectArena::take(std::size_t total)
{
    ++m_live;
    const std::size_t list = total / 8;
    if (list < m_free.size() && m_free[list]) {
        void *base = m_free[list];
        m_free[list] = *reinterpret_cast<void **>(static_cast<char *>(base) + kHeader);
        return base;
    }
    // The tail of the old chunk is abandoned until the chunks are freed.
    if (std::size_t(m_end - m_cursor) < total) {
        // Chunks grow with the context: a small scratch pad takes little, a
        // report's hundreds of thousands of rows take few chunks.
        const std::size_t bytes = std::max(m_nextChunk, total);
        void *chunk = std::malloc(bytes);
        if (!chunk)
            throw std::bad_alloc();
        m_chunks.push_back(chunk);
        m_cursor = static_cast<char *>(chunk);
        m_end = m_cursor + bytes;
        m_nextChunk = std::min(m_nextChunk * 2, kLargestChunk);
    }
    void *base = m_cursor;
    m_cursor += total;
    return base;
}

void ObjectArena::give(void *base, std::size_t total)
{
    if (m_tearingDown)
        return;
    --m_live;
    const std::size_t list = total / 8;
    // 4096 / 8 + 1 makes 513 heads, so the largest total still has its index, 512.
    if (list >= m_free.size())
        m_free.resize(kLargest / 8 + 1, nullptr);
    // The link sits after the header word, which keeps naming this arena.
    *reinterpret_cast<void **>(static_cast<char *>(base) + kHeader) = m_free[list];
    m_free[list] = base;
}

bool ObjectArena::releaseIfEmpty()
{
    if (m_live != 0)
        return false;
    freeChunks();
    return true;
}

void ObjectArena::freeChunks()
{
    for (void *chunk : m_chunks)
        std::free(chunk);
    m_chunks.clear();
    // The list heads point into the chunks just freed.
    m_free.clear();
    m_cursor = m_end = nullptr;
    m_nextChunk = kFirstChunk;
    m_live = 0;
}

} // namespace mirvo
