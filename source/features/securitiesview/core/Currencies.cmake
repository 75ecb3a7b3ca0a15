# The currencies window's rules without a widget: what the new-currency
# sheet offers, what keeps a currency from being deleted and the deletion.
set(MIRVO_SECURITIESVIEW_CORE_CURRENCY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QVTOfferedCurrencies.h ${CMAKE_CURRENT_LIST_DIR}/QVTOfferedCurrencies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCurrencyUsage.h ${CMAKE_CURRENT_LIST_DIR}/QVTCurrencyUsage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCurrencyDeletion.h ${CMAKE_CURRENT_LIST_DIR}/QVTCurrencyDeletion.cpp
)
target_sources(mirvo_securitiesview_core PRIVATE ${MIRVO_SECURITIESVIEW_CORE_CURRENCY_SOURCES})

mirvo_add_test(securitiesview_currency_core_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CurrencyRulesTests.cpp
  LIBRARIES mirvo_securitiesview_core
  LABELS investment-windows)
if(TARGET securitiesview_currency_core_tests)
  target_include_directories(securitiesview_currency_core_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
