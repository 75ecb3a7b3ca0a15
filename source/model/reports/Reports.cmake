# Reports: the stored report definitions, their feature package, the
# parameters the report data classes ask of them, and the calendar arithmetic
# of report periods and intervals.
set(_reports ${CMAKE_CURRENT_LIST_DIR})
