# OFX requests: the SGML text of one request and its per-institution adjustments.
target_sources(mirvo_onlinebanking PRIVATE
  request/QVTOFXRequest.h request/QVTOFXRequest.cpp)

mirvo_add_test(onlinebanking_request_tests QT_MAIN
  SOURCES tests/OFXRequestTests.cpp
  LIBRARIES mirvo_onlinebanking)
