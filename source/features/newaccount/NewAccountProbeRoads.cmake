# The institution step's Continue against the probe's answer to the same row.
mirvo_add_test(feature_newaccount_probe_road_tests WIDGETS_MAIN
  SOURCES tests/NewAccountProbeRoadTests.cpp
  LIBRARIES mirvo_feature_newaccount mirvo_test_probe_client Qt6::Test)
if(TARGET feature_newaccount_probe_road_tests)
  target_include_directories(feature_newaccount_probe_road_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(feature_newaccount_probe_road_tests PRIVATE MIRVO_PROBE_BINARY="$<TARGET_FILE:mirvo-probe>")
  add_dependencies(feature_newaccount_probe_road_tests mirvo-probe)
endif()

# The sign-on step against an HTTPS bank on 127.0.0.1 and the probe's answer to the same sign-on.
mirvo_add_test(feature_newaccount_signon_probe_road_tests WIDGETS_MAIN
  SOURCES tests/NewAccountSignOnProbeRoadTests.cpp ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests/OFXTestServer.cpp
  LIBRARIES mirvo_feature_newaccount mirvo_test_probe_client Qt6::Test
  LABELS ofx-windows)
if(TARGET feature_newaccount_signon_probe_road_tests)
  target_include_directories(feature_newaccount_signon_probe_road_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests
    ${PROJECT_SOURCE_DIR}/source/features/onlinebanking/core/tests ${CMAKE_CURRENT_SOURCE_DIR}/core/tests)
  target_compile_definitions(feature_newaccount_signon_probe_road_tests PRIVATE MIRVO_PROBE_BINARY="$<TARGET_FILE:mirvo-probe>")
  add_dependencies(feature_newaccount_signon_probe_road_tests mirvo-probe)
endif()
