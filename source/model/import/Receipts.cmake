# Receipt PDFs: their creator and keywords read through poppler-qt6, and
# their insertion as transactions with the PDF attached.
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
target_sources(mirvo_import PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/receipts/QVTNeatReceipts.h ${CMAKE_CURRENT_LIST_DIR}/receipts/QVTNeatReceipts.cpp
)
target_link_libraries(mirvo_import PRIVATE PkgConfig::POPPLER_QT6)

if(MIRVO_BUILD_TESTS)
  # Receipt PDFs are drawn by QPdfWriter, so the tests run a GUI application.
  mirvo_add_test(import_receipts_tests WIDGETS_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/receipts/tests/NeatReceiptsTests.cpp ${CMAKE_CURRENT_LIST_DIR}/receipts/tests/ReceiptPDFs.h
    LIBRARIES mirvo_import mirvo_test_numbers Qt6::Gui)
  target_include_directories(import_receipts_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests ${CMAKE_CURRENT_LIST_DIR}/receipts
    ${CMAKE_CURRENT_LIST_DIR}/receipts/tests)
endif()
