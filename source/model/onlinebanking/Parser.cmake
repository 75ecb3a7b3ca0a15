# OFX answers and files read into result dictionaries, and the balances they carry.
target_sources(mirvo_onlinebanking PRIVATE
  parser/QVTOFXParser.h parser/QVTOFXParser.cpp
  parser/QVTOFXSGMLReader.h parser/QVTOFXSGMLReader.cpp
  parser/QVTAccountBalanceInfo.h parser/QVTAccountBalanceInfo.cpp)

mirvo_add_test(onlinebanking_parser_tests QT_MAIN
  SOURCES tests/OFXParserTests.cpp tests/OFXTestSupport.h
  LIBRARIES mirvo_onlinebanking)
