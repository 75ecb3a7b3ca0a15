# The browser view on Qt WebEngine Widgets.
add_library(mirvo_feature_webview STATIC
  QVTBankWebsitePage.h QVTBankWebsitePage.cpp
  QVTBankWebsiteViewController.h QVTBankWebsiteViewController.cpp
  QVTBankWebsiteContentView.h QVTBankWebsiteContentView.cpp
)
target_include_directories(mirvo_feature_webview PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(mirvo_feature_webview PUBLIC mirvo_feature_webview_core mirvo_document mirvo_mainwindow
  mirvo_feature_import Qt6::WebEngineWidgets)
set_target_properties(mirvo_feature_webview PROPERTIES AUTOMOC ON)

# The browser against a Python bank site on 127.0.0.1 (plain HTTP, and
# HTTPS with a self-signed certificate made at test time), grabbed to
# build/screenshots; label ofx-windows with the other online-banking
# windows. Its own main sets up the web engine before the application.
if(MIRVO_BUILD_TESTS)
  add_executable(feature_webview_tests tests/BankWebsiteViewTests.cpp tests/WebViewTestMain.cpp)
  target_link_libraries(feature_webview_tests PRIVATE mirvo_feature_webview mirvo_feature_import mirvo_onlinebanking
    Qt6::Test GTest::gtest)
  target_include_directories(feature_webview_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(feature_webview_tests PRIVATE
    MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots" MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    MIRVO_BANK_SITE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/tests/bank_site.py"
    MIRVO_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  gtest_discover_tests(feature_webview_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ofx-windows ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
