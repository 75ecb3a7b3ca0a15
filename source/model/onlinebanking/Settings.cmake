# Each account's direct-download set-up. The settings record is an entity of
# the document's model, so its class is compiled into the model, which
# registers it; the account-type rules the set-up and the download share
# live with online banking.
target_sources(mirvo_model PRIVATE
  settings/OFXSettings.h settings/OFXSettings.cpp)
target_sources(mirvo_onlinebanking PRIVATE
  settings/CVLOFXSetupAccountTypes.h settings/CVLOFXSetupAccountTypes.cpp)

mirvo_add_test(onlinebanking_settings_tests QT_MAIN
  SOURCES tests/OFXSettingsTests.cpp
  LIBRARIES mirvo_onlinebanking)
if(TARGET onlinebanking_settings_tests)
  target_include_directories(onlinebanking_settings_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
