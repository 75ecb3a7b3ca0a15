#pragma once

#include <array>
#include <type_traits>
#include <typeinfo>

namespace mirvo {

// dynamic_cast for the model's objects, remembering the last few dynamic
// types it judged. Accessors cast every object they read, and a
// dynamic_cast to a class with subclasses walks the hierarchy comparing
// type names each time (about 200 instructions), which an import pays
// millions of times. Whether an object is a T depends on its dynamic type
// alone, so a type seen once answers by a pointer comparison; a type seen
// through another copy of its type information simply misses.
template <typename T, typename From>
T *objectCast(From *object)
{
    static_assert(std::is_base_of_v<std::remove_cv_t<From>, std::remove_cv_t<T>>,
                  "objectCast only casts down from a base class");
    if (!object)
        return nullptr;
    struct Judged
    {
        const std::type_info *type = nullptr;
        bool isT = false;
    };
    thread_local std::array<Judged, 4> judged{};
    thread_local unsigned next = 0;
    const std::type_info *type = &typeid(*object);
    for (const Judged &j : judged) {
        if (j.type == type)
            return j.isT ? static_cast<T *>(object) : nullptr;
    }
    T *cast = dynamic_cast<T *>(object);
    judged[next++ % judged.size()] = {type, cast != nullptr};
    return cast;
}

} // namespace mirvo
