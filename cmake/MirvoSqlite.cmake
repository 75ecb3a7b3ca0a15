# The project's SQLite, with page-level encryption (ChaCha20-Poly1305 by
# default). scripts/install-deps.sh fetches its amalgamation into .deps/;
# every store links this one, so a document opens the same way in the
# application, the probe, the tests and the benchmarks.
set(MIRVO_SQLITE_DIR "${CMAKE_SOURCE_DIR}/.deps/sqlite3mc" CACHE PATH "The encrypting SQLite amalgamation")
if(NOT EXISTS "${MIRVO_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "No SQLite amalgamation in ${MIRVO_SQLITE_DIR}: run scripts/install-deps.sh first")
endif()

find_package(Threads REQUIRED)
# A second tree of the same checkout (the fuzz build) may link the library
# the first one compiled, rather than compiling the amalgamation again.
set(MIRVO_SQLITE_PREBUILT "" CACHE FILEPATH "A libmirvo_sqlite.a built from the same amalgamation")
if(MIRVO_SQLITE_PREBUILT AND EXISTS "${MIRVO_SQLITE_PREBUILT}")
  add_library(mirvo_sqlite STATIC IMPORTED GLOBAL)
  set_target_properties(mirvo_sqlite PROPERTIES IMPORTED_LOCATION "${MIRVO_SQLITE_PREBUILT}")
  target_include_directories(mirvo_sqlite SYSTEM INTERFACE "${MIRVO_SQLITE_DIR}")
  target_link_libraries(mirvo_sqlite INTERFACE Threads::Threads ${CMAKE_DL_LIBS} m)
  return()
endif()

add_library(mirvo_sqlite STATIC "${MIRVO_SQLITE_DIR}/sqlite3.c")
set_target_properties(mirvo_sqlite PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
target_include_directories(mirvo_sqlite SYSTEM PUBLIC "${MIRVO_SQLITE_DIR}")
target_compile_definitions(mirvo_sqlite PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_OMIT_LOAD_EXTENSION # nothing loads extensions; nothing may
  HAVE_USLEEP=1
)
# Third-party code: its warnings are not ours to mend, and the fuzz build's
# sanitizers watch our code, not SQLite's (it has its own fuzzing).
target_compile_options(mirvo_sqlite PRIVATE -w -fno-sanitize=all)
target_link_libraries(mirvo_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
