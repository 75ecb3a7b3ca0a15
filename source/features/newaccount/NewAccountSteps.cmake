target_sources(mirvo_feature_newaccount PRIVATE
  QVTNewAccountAssistantViewController.h QVTNewAccountAssistantViewController.cpp
  QVTNewAccountFIListViewController.h QVTNewAccountFIListViewController.cpp
  QVTNewAccountOFXSetupViewController.h QVTNewAccountOFXSetupViewController.cpp
  QVTNewAccountChangeOFXPasswordWindowController.h QVTNewAccountChangeOFXPasswordWindowController.cpp
  QVTNewAccountOFXAccountPickerViewController.h QVTNewAccountOFXAccountPickerViewController.cpp
)

# The steps' windows against an HTTPS directory and OFX server on 127.0.0.1,
# grabbed to build/screenshots; label ofx-windows with the other online-banking windows.
mirvo_add_test(feature_newaccount_steps_tests WIDGETS_MAIN
  SOURCES tests/NewAccountStepsTests.cpp ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests/OFXTestServer.cpp
  LIBRARIES mirvo_feature_newaccount Qt6::Test
  LABELS ofx-windows)
if(TARGET feature_newaccount_steps_tests)
  target_include_directories(feature_newaccount_steps_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests
    ${PROJECT_SOURCE_DIR}/source/features/onlinebanking/core/tests ${CMAKE_CURRENT_SOURCE_DIR}/core/tests)
  target_compile_definitions(feature_newaccount_steps_tests PRIVATE
    MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
