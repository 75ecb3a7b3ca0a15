# Sources and tests of the review, its matching and its rules.
target_sources(mirvo_import_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTImportMatching.h ${CMAKE_CURRENT_LIST_DIR}/QVTImportMatching.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTImportRules.h ${CMAKE_CURRENT_LIST_DIR}/QVTImportRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTPendingTransactions.h ${CMAKE_CURRENT_LIST_DIR}/QVTPendingTransactions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTImportReviewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTImportReviewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTImportFileSteps.h ${CMAKE_CURRENT_LIST_DIR}/QVTImportFileSteps.cpp)

mirvo_add_test(import_review_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ImportMatchingTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ImportReviewTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/ReviewTestSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/ImportRulesTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/ImportLearningTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ImportRuleTemplatesTests.cpp
  LIBRARIES mirvo_import_core mirvo_transactioneditor_core mirvo_translations)
if(TARGET import_review_tests)
  target_include_directories(import_review_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
