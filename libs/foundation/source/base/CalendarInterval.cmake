# Calendar intervals, unit helpers and the older short-date helpers.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFCalendarInterval.h ${CMAKE_CURRENT_LIST_DIR}/QVTFCalendarInterval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFNSCalendar+Date.h ${CMAKE_CURRENT_LIST_DIR}/QVTFNSCalendar+Date.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XNSCalendarDate.h ${CMAKE_CURRENT_LIST_DIR}/XNSCalendarDate.cpp
)
mirvo_add_test(foundation_calendar_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/CalendarIntervalTests.cpp
  LIBRARIES mirvo_foundation)
