# Where each field of a template row sits: the editor's layout helper and
# the places of its controls, the two-row header with its click tracking,
# and the row cell's text places and grid lines.
target_sources(mirvo_transactiontemplates_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateEditorLayoutHelper.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateEditorLayoutHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateEditorControlPlacement.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateEditorControlPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateTableHeaderViewCell.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateTableHeaderViewCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateTableHeaderClickTracker.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateTableHeaderClickTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateCellGeometry.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateCellGeometry.cpp
)
# The register's picture-column preference, which template rows follow too.
target_link_libraries(mirvo_transactiontemplates_core PRIVATE mirvo_accountview_core)

mirvo_add_test(transactiontemplates_geometry_tests QT_MAIN
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateLayoutHelperTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateControlPlacementTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateHeaderCellTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateHeaderClickTrackerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateCellGeometryTests.cpp
  LIBRARIES mirvo_transactiontemplates_core)
