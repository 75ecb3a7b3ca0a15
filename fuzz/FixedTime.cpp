// Every target runs as if at one moment, 2026-01-01 00:00 UTC, so that a run
// from a fixed seed repeats itself: libxml2 seeds the hashing of its
// dictionaries with time(NULL), and where its allocations then fall moves
// every address after them (and with them the order of hashes of pointers).
// Defined in the executable, this time() is the one the libraries call too.
#include <ctime>

extern "C" time_t time(time_t *out) noexcept
{
    const time_t fixed = 1767225600;
    if (out)
        *out = fixed;
    return fixed;
}
