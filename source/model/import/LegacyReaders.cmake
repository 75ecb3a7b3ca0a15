# The one-line text (TCF) reader and the older CSV and QFX readers.
target_sources(mirvo_import PRIVATE
  readers/TextImportUtility.h readers/TextImportUtility.cpp
  readers/LegacyCSVReader.h readers/LegacyCSVReader.cpp
  readers/QFXUtilities.h readers/QFXUtilities.cpp
)
target_link_libraries(mirvo_import PUBLIC mirvo_platform_xml)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_legacy_reader_tests QT_MAIN
    SOURCES tests/TextImportUtilityTests.cpp tests/LegacyCSVReaderTests.cpp tests/QFXUtilitiesTests.cpp
    LIBRARIES mirvo_import mirvo_test_numbers)
endif()
