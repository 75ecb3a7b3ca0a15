# The line item's display keys: withdrawal and deposit, shares, foreign
# amount and rate, security, account and category names, picture and colour.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemFeatureDisplay.h ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemFeatureDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionFeatureDisplay.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionFeatureDisplay.cpp
)

# The transactions' default pictures (drawn by resources/make_default_images.py).
qt_add_resources(mirvo_accountview_core accountview_display_images
  PREFIX "/accountview"
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources
  FILES ${CMAKE_CURRENT_LIST_DIR}/resources/images/Default_Transaction.png
        ${CMAKE_CURRENT_LIST_DIR}/resources/images/Default_Security_Tran.png)

mirvo_add_test(accountview_display_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/LineItemDisplayAmountsTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/LineItemDisplayNamesTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/LineItemDisplayPicturesTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/LineItemDisplayKeysTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/DisplayTestSupport.h
  LIBRARIES mirvo_accountview_core)
if(TARGET accountview_display_tests)
  target_include_directories(accountview_display_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
