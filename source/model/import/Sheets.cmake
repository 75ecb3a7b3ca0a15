# What the CSV column set-up and the date-format chooser decide without a
# window: the columns' codes and which may be chosen, and the chosen date
# format as a pattern.
target_sources(mirvo_import PRIVATE
  sheets/QVTCSVColumnSetup.h sheets/QVTCSVColumnSetup.cpp
  sheets/QVTDateFormatChoice.h sheets/QVTDateFormatChoice.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_sheet_choice_tests
    SOURCES tests/ImportSheetChoicesTests.cpp
    LIBRARIES mirvo_import)
endif()
