# The key mapping of OFX items into import dictionaries, with the shipped list.
target_sources(mirvo_onlinebanking PRIVATE
  mapping/QVTOFXKeyMapping.h mapping/QVTOFXKeyMapping.cpp
  mapping/QVTOFXParserKeyMapping.cpp)
qt_add_resources(mirvo_onlinebanking onlinebanking_resources
  PREFIX "/onlinebanking"
  BASE resources
  FILES resources/OFXKeyMappings.plist)

mirvo_add_test(onlinebanking_mapping_tests QT_MAIN
  SOURCES tests/OFXKeyMappingTests.cpp tests/OFXTestSupport.h
  LIBRARIES mirvo_onlinebanking mirvo_test_numbers)
