# The schedule editor without its window: the boxes over a template's
# schedules in a scratch pad, their calendar events, and writing them back.
target_sources(mirvo_transactiontemplates_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTScheduleWrapper.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTScheduleMatchTemplateEditSession.h ${CMAKE_CURRENT_LIST_DIR}/QVTScheduleMatchTemplateEditSession.cpp)

mirvo_add_test(transactiontemplates_schedule_editor_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleEditSessionTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateCoreTestSupport.h
  LIBRARIES mirvo_transactiontemplates_core)
if(TARGET transactiontemplates_schedule_editor_tests)
  target_include_directories(transactiontemplates_schedule_editor_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
