# The institution directory: its list and detail files over HTTPS, tidied
# and read into records.
target_sources(mirvo_onlinebanking PRIVATE
  directory/QVTOFXAvailableServers.h directory/QVTOFXAvailableServers.cpp)

mirvo_add_test(onlinebanking_directory_tests QT_MAIN
  SOURCES tests/OFXDirectoryTests.cpp tests/TlsCannedServer.h tests/OFXTestServer.h tests/OFXTestServer.cpp
  LIBRARIES mirvo_onlinebanking)
