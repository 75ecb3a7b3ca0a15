# OFX requests posted over HTTPS and their answers parsed.
target_sources(mirvo_onlinebanking PRIVATE
  transport/QVTOFXConnect.h transport/QVTOFXConnect.cpp)

mirvo_add_test(onlinebanking_transport_tests QT_MAIN
  SOURCES tests/OFXConnectTests.cpp tests/OFXTestSupport.h tests/OFXTestServer.h tests/OFXTestServer.cpp
  LIBRARIES mirvo_onlinebanking)
