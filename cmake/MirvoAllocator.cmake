# mirvo_use_allocator(<target>...)
#
# The programs allocate through mimalloc. The model makes hundreds of
# thousands of small objects at a time (a statement imported, the schedules
# due since a document was last open) and frees none meanwhile: glibc serves
# each of them from its slow path, about a tenth of the work. Linked into
# the executables, mimalloc stands in for malloc in every library they load.
# The fuzz targets keep their sanitizers' allocator.
option(MIRVO_USE_MIMALLOC "Allocate through mimalloc" ON)
if(MIRVO_USE_MIMALLOC AND NOT MIRVO_BUILD_FUZZERS)
  find_package(mimalloc 2.0 REQUIRED)
endif()

function(mirvo_use_allocator)
  if(TARGET mimalloc)
    foreach(target IN LISTS ARGN)
      target_link_libraries(${target} PRIVATE mimalloc)
    endforeach()
  endif()
endfunction()
