#pragma once

#include <cstddef>
#include <vector>

namespace mirvo {

// Memory for the objects of one context and their value blocks. Pieces are
// cut from chunks by moving a pointer, so a fetch of a hundred thousand rows
// costs a few hundred allocations instead of two per row, and the objects of
// one fetch lie side by side in the order they were read. A piece given back
// (the block of an object turned into a fault, a snapshot after a save)
// waits on a list of its size for the next request of that size; the chunks
// go with the arena, in one free each, when the context goes.
//
// Each piece carries the arena it came from in the word before it, so it
// goes back where it came from without its owner knowing; pieces taken
// without an arena, and large ones, come from the heap.
class ObjectArena
{
public:
    ObjectArena() = default;
    ~ObjectArena();
    ObjectArena(const ObjectArena &) = delete;
    ObjectArena &operator=(const ObjectArena &) = delete;

    // `size` bytes aligned for 8, from `arena` (the heap when null).
    static void *allocate(ObjectArena *arena, std::size_t size);
    // Gives back a piece of `size` bytes that allocate answered.
    static void deallocate(void *piece, std::size_t size);

    // From now on pieces given back are not kept for reuse: the owner is
    // about to drop every piece and then the arena (a context's teardown).
    void beginTeardown() { m_tearingDown = true; }
    // Pieces handed out and not given back.
    std::size_t liveCount() const { return m_live; }
    // Frees the chunks when no piece is live (after a reset); answers
    // whether it did.
    bool releaseIfEmpty();

    // The arena the objects made on this thread come from, for the time of
    // a scope (the context making them sets it).
    static ObjectArena *current();

    class Scope
    {
    public:
        explicit Scope(ObjectArena *arena);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ObjectArena *m_previous;
    };

private:
    static constexpr std::size_t kHeader = 8;
    static constexpr std::size_t kLargest = 4096; // larger pieces come from the heap
    static constexpr std::size_t kFirstChunk = 16 * 1024;
    static constexpr std::size_t kLargestChunk = 1024 * 1024;

    void *take(std::size_t total);
    void give(void *base, std::size_t total);
    void freeChunks();

    std::vector<void *> m_chunks;
    char *m_cursor = nullptr;
    char *m_end = nullptr;
    std::size_t m_nextChunk = kFirstChunk;
    std::vector<void *> m_free; // by total size / 8: heads of lists linked through the pieces
    std::size_t m_live = 0;
    bool m_tearingDown = false;
};

} // namespace mirvo
