# The currencies window and the new-currency sheet on Qt Widgets; they ask
# the document to recount its currencies and to download rates.
set(MIRVO_SECURITIESVIEW_CURRENCY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QVTCurrenciesTableModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTCurrenciesTableModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCurrencyInfoTableModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTCurrencyInfoTableModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTNewCurrencyWindowController.h ${CMAKE_CURRENT_LIST_DIR}/QVTNewCurrencyWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCurrenciesWindowController.h ${CMAKE_CURRENT_LIST_DIR}/QVTCurrenciesWindowController.cpp
)
target_sources(mirvo_securitiesview PRIVATE ${MIRVO_SECURITIESVIEW_CURRENCY_SOURCES})
target_link_libraries(mirvo_securitiesview PUBLIC mirvo_document mirvo_feature_editors)

mirvo_add_test(securitiesview_currencies_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CurrenciesWindowTests.cpp
  LIBRARIES mirvo_securitiesview mirvo_test_http Qt6::Test
  LABELS investment-windows)
if(TARGET securitiesview_currencies_tests)
  target_compile_definitions(securitiesview_currencies_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(securitiesview_currencies_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
endif()
