// The import library's own translation unit: a static library needs one
// even before its pieces add theirs.
namespace mirvo::import {
int importLibraryVersion() { return 1; }
} // namespace mirvo::import
