# What the securities view decides without a widget: its graph data and
# month bands, the first and last dates, the search and the quote page.
set(MIRVO_SECURITIESVIEW_CORE_VIEW_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritiesViewGraphData.h ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritiesViewGraphData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritySearch.h ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritySearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTSecurityQuotePage.h ${CMAKE_CURRENT_LIST_DIR}/QVTSecurityQuotePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTSecurityResearchSites.h ${CMAKE_CURRENT_LIST_DIR}/QVTSecurityResearchSites.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTSecurityTypeImage.h ${CMAKE_CURRENT_LIST_DIR}/QVTSecurityTypeImage.cpp
)
target_sources(mirvo_securitiesview_core PRIVATE ${MIRVO_SECURITIESVIEW_CORE_VIEW_SOURCES})

mirvo_add_test(securitiesview_core_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SecuritiesViewCoreTests.cpp
  LIBRARIES mirvo_securitiesview_core
  LABELS investment-windows)
if(TARGET securitiesview_core_tests)
  target_include_directories(securitiesview_core_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
