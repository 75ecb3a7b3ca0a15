# The register's row and tick cells, its header view and the picture cache.
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)

target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterItemRoles.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterRowPlan.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterRowPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterImages.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTImageCache.h ${CMAKE_CURRENT_LIST_DIR}/QVTImageCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTThumbnailMaker.h ${CMAKE_CURRENT_LIST_DIR}/QVTThumbnailMaker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRowPictureRepainter.h ${CMAKE_CURRENT_LIST_DIR}/QVTRowPictureRepainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTClearedGlyphClickTracker.h ${CMAKE_CURRENT_LIST_DIR}/QVTClearedGlyphClickTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableViewCell.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableViewCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableViewCheckboxCell.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableViewCheckboxCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableHeaderView.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableHeaderView.cpp
)
# PDF attachments are shown by their first page.
target_link_libraries(mirvo_accountview PRIVATE PkgConfig::POPPLER_QT6)

# The rows' glyphs, paperclip and tick boxes (drawn by resources/make_register_images.py).
qt_add_resources(mirvo_accountview accountview_register_images
  PREFIX "/accountview"
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources
  FILES ${CMAKE_CURRENT_LIST_DIR}/resources/register/line_item_uncleared.png
        ${CMAKE_CURRENT_LIST_DIR}/resources/register/line_item_cleared.png
        ${CMAKE_CURRENT_LIST_DIR}/resources/register/line_item_reconciled.png
        ${CMAKE_CURRENT_LIST_DIR}/resources/register/line_item_reconciled_small.png
        ${CMAKE_CURRENT_LIST_DIR}/resources/register/paperclip.png
        ${CMAKE_CURRENT_LIST_DIR}/resources/register/green_check.png
        ${CMAKE_CURRENT_LIST_DIR}/resources/register/unchecked.png)

mirvo_add_test(accountview_rows_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/RowPlanTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/RowPaintingTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ClearedGlyphTrackingTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/HeaderViewTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ImageCacheTests.cpp
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_rows_tests)
  target_include_directories(accountview_rows_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(accountview_rows_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()

# The table's rows with pictures made on the workers, and the register's
# screenshot over a small household book (its generator built in here, so
# that the test does not need the benchmarks).
mirvo_add_test(accountview_register_pictures_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/RegisterThumbnailTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/RegisterScreenshotTests.cpp
          ${PROJECT_SOURCE_DIR}/bench/BookGenerator.h ${PROJECT_SOURCE_DIR}/bench/BookGenerator.cpp
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_register_pictures_tests)
  target_include_directories(accountview_register_pictures_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/bench)
  target_compile_definitions(accountview_register_pictures_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
