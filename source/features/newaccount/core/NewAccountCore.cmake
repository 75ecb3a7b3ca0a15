target_sources(mirvo_feature_newaccount_core PRIVATE
  QVTNewAccountSteps.h QVTNewAccountSteps.cpp
  QVTNewAccountSetupInfo.h
  QVTNewAccountFIInfo.h QVTNewAccountFIInfo.cpp
  QVTNewAccountFIListModel.h QVTNewAccountFIListModel.cpp
  QVTNewAccountFIListController.h QVTNewAccountFIListController.cpp
  QVTOFXAvailableAccount.h QVTOFXAvailableAccount.cpp
  QVTOFXAvailableAccountsModel.h QVTOFXAvailableAccountsModel.cpp
  QVTNewAccountOFXAnswer.h QVTNewAccountOFXAnswer.cpp
  QVTNewAccountOFXSetupController.h QVTNewAccountOFXSetupController.cpp
  QVTNewAccountOFXSettingsWriter.h QVTNewAccountOFXSettingsWriter.cpp
  QVTNewAccountOFXAccountPickerController.h QVTNewAccountOFXAccountPickerController.cpp
)

mirvo_add_test(feature_newaccount_core_tests QT_MAIN
  SOURCES tests/NewAccountFIListTests.cpp tests/NewAccountOFXAnswerTests.cpp tests/NewAccountOFXSaveTests.cpp
          ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests/OFXTestServer.cpp
  LIBRARIES mirvo_feature_newaccount_core)
if(TARGET feature_newaccount_core_tests)
  target_include_directories(feature_newaccount_core_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests
    ${PROJECT_SOURCE_DIR}/source/features/onlinebanking/core/tests)
endif()
