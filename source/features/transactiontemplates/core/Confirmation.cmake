# The schedule confirmation sheet without its widgets: the proposed rows in
# a scratch pad, posting and skipping them, and what printing them does.
target_sources(mirvo_transactiontemplates_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTScheduledTransactionsConfirmation.h ${CMAKE_CURRENT_LIST_DIR}/QVTScheduledTransactionsConfirmation.cpp)

mirvo_add_test(transactiontemplates_confirmation_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleConfirmationTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateCoreTestSupport.h
  LIBRARIES mirvo_transactiontemplates_core)
if(TARGET transactiontemplates_confirmation_tests)
  target_include_directories(transactiontemplates_confirmation_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
