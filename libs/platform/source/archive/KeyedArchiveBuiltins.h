#pragma once

namespace mirvo {

class KeyedArchiveRegistry;

// The platform's own classes: collections, strings, numbers, data, dates,
// decimal numbers, URLs, errors and null, with their archived class names
// and keys.
void registerBuiltinArchiveClasses(KeyedArchiveRegistry &registry);

} // namespace mirvo
