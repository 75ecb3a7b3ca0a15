# The QIF reader with its transfer clean-up, and the guessing of a file's
# date format.
target_sources(mirvo_import PRIVATE
  readers/QIFUtilities.h readers/QIFUtilities.cpp
  readers/QIFTransferCleanup.h readers/QIFTransferCleanup.cpp
  readers/QVTDateFormatInterpreter.h readers/QVTDateFormatInterpreter.cpp
  readers/QVTQIFDateFormatParser.h readers/QVTQIFDateFormatParser.cpp
  readers/QVTQIFReadOperation.h readers/QVTQIFReadOperation.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_qif_tests QT_MAIN
    SOURCES tests/QIFReaderTests.cpp tests/QIFTransferCleanupTests.cpp tests/DateFormatGuessingTests.cpp
    LIBRARIES mirvo_import mirvo_test_numbers)
endif()
