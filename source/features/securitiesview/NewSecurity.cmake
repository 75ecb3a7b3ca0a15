# The new-security sheet, in a library of its own: the securities view and
# the register's in-place editor both open it.
add_library(mirvo_securitiesview_sheets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QVTNewSecurityWindowController.h ${CMAKE_CURRENT_LIST_DIR}/QVTNewSecurityWindowController.cpp
)
target_include_directories(mirvo_securitiesview_sheets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mirvo_securitiesview_sheets PUBLIC mirvo_feature_editors mirvo_model Qt6::Widgets)
set_target_properties(mirvo_securitiesview_sheets PROPERTIES AUTOMOC ON)

target_link_libraries(mirvo_securitiesview PUBLIC mirvo_securitiesview_sheets)
# The register's editor opens it for a symbol that matches no security.
target_link_libraries(mirvo_transactioneditor PUBLIC mirvo_securitiesview_sheets)

mirvo_add_test(securitiesview_new_security_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/NewSecuritySheetTests.cpp
  LIBRARIES mirvo_securitiesview_sheets Qt6::Test
  LABELS investment-windows)
if(TARGET securitiesview_new_security_tests)
  target_compile_definitions(securitiesview_new_security_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(securitiesview_new_security_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/libs/uikit/tests)
endif()
