# The CSV column set-up sheet and the date-format chooser sheet.
target_sources(mirvo_feature_import PRIVATE
  csvsetup/QVTTableHeaderPopUpButtonCell.h
  csvsetup/QVTPopUpTableHeaderView.h csvsetup/QVTPopUpTableHeaderView.cpp
  csvsetup/QVTImportCSVSetupTableViewController.h csvsetup/QVTImportCSVSetupTableViewController.cpp
  csvsetup/QVTImportCSVSetupWindowController.h csvsetup/QVTImportCSVSetupWindowController.cpp
  datechooser/QVTDateFormatChooserWindowController.h datechooser/QVTDateFormatChooserWindowController.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_sheet_tests WIDGETS_MAIN
    SOURCES tests/ImportSheetsTests.cpp
    LIBRARIES mirvo_feature_import Qt6::Test)
  if(TARGET import_sheet_tests)
    target_compile_definitions(import_sheet_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
