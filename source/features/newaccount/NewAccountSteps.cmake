target_sources(mirvo_feature_newaccount PRIVATE
  assistant/QVTAssistantViewController.h
  assistant/QVTAssistantWindowController.h assistant/QVTAssistantWindowController.cpp
  QVTNewAccountAssistantViewController.h QVTNewAccountAssistantViewController.cpp
  QVTNewAccountFIListViewController.h QVTNewAccountFIListViewController.cpp
  QVTNewAccountOFXSetupViewController.h QVTNewAccountOFXSetupViewController.cpp
  QVTNewAccountChangeOFXPasswordWindowController.h QVTNewAccountChangeOFXPasswordWindowController.cpp
  QVTNewAccountOFXAccountPickerViewController.h QVTNewAccountOFXAccountPickerViewController.cpp
)

# The steps' windows against an HTTPS directory and OFX server on 127.0.0.1,
# grabbed to build/screenshots; label ofx-windows with the other online-banking windows.
if(MIRVO_BUILD_TESTS AND TARGET mirvo_test_main_widgets)
  add_executable(feature_newaccount_steps_tests
    tests/NewAccountStepsTests.cpp
    ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests/OFXTestServer.cpp)
  target_link_libraries(feature_newaccount_steps_tests PRIVATE mirvo_feature_newaccount mirvo_test_main_widgets Qt6::Test)
  target_include_directories(feature_newaccount_steps_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests
    ${PROJECT_SOURCE_DIR}/source/features/onlinebanking/core/tests ${CMAKE_CURRENT_SOURCE_DIR}/core/tests)
  target_compile_definitions(feature_newaccount_steps_tests PRIVATE
    MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  set_target_properties(feature_newaccount_steps_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  gtest_discover_tests(feature_newaccount_steps_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ofx-windows ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
