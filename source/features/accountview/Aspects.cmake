# The account content view and the base of its aspects.
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableViewControllerDelegate.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTPrintedTransactionList.h ${CMAKE_CURRENT_LIST_DIR}/QVTPrintedTransactionList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterReportPrintOperation.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterReportPrintOperation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountAspectViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountAspectViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTEmptyAspectViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTEmptyAspectViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTSegmentedControl.h ${CMAKE_CURRENT_LIST_DIR}/QVTSegmentedControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountViewController.cpp
)

mirvo_add_test(accountview_aspects_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/AccountViewTests.cpp
  LIBRARIES mirvo_accountview mirvo_mainwindow Qt6::Test)
if(TARGET accountview_aspects_tests)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
  target_link_libraries(accountview_aspects_tests PRIVATE PkgConfig::POPPLER_QT6)
  target_compile_definitions(accountview_aspects_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(accountview_aspects_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
endif()

mirvo_add_test(accountview_newtransaction_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/NewTransactionTests.cpp
  LIBRARIES mirvo_accountview mirvo_mainwindow Qt6::Test)
if(TARGET accountview_newtransaction_tests)
  target_compile_definitions(accountview_newtransaction_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(accountview_newtransaction_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
endif()
