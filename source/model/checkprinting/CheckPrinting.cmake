# Check printing: the stored layout record of an account.
set(_checkprinting ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_checkprinting}/QVTPrintCheck.h ${_checkprinting}/QVTPrintCheck.cpp)
mirvo_add_test(model_print_check_tests QT_MAIN
  SOURCES ${_checkprinting}/../tests/PrintCheckTests.cpp
  LIBRARIES mirvo_model)
