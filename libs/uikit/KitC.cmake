# Persistent table columns, key-down and combo-box views, menu buttons, small views.

# The column layout rules know nothing of widgets, so the conformance
# harness links them without the rest of the kit.
add_library(mirvo_uikit_columns STATIC
  source/tables/QVTPersistentColumnsState.h source/tables/QVTPersistentColumnsState.cpp
)
target_include_directories(mirvo_uikit_columns PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/source)
target_link_libraries(mirvo_uikit_columns PUBLIC mirvo_platform)
target_link_libraries(mirvo_uikit PUBLIC mirvo_uikit_columns)

target_sources(mirvo_uikit PRIVATE
  source/support/QVTMTargetAction.h source/support/QVTMTargetAction.cpp
  source/tables/QVTTableViewInteraction.h source/tables/QVTTableViewInteraction.cpp
  source/tables/QVTColumnRoom.h source/tables/QVTColumnRoom.cpp
  source/tables/QVTPersistentColumns.h source/tables/QVTPersistentColumns.cpp
  source/tables/PersistentColumnsTableView.h source/tables/PersistentColumnsTableView.cpp
  source/tables/PersistentColumnsOutlineView.h source/tables/PersistentColumnsOutlineView.cpp
  source/tables/PortfolioTableView.h source/tables/PortfolioTableView.cpp
  source/tables/QVTTableView.h source/tables/QVTTableView.cpp
  source/tables/QVTKeyDownOutlineView.h source/tables/QVTKeyDownOutlineView.cpp
  source/tables/QVTKeyDownTableView.h source/tables/QVTKeyDownTableView.cpp
  source/tables/SecurityIndexTableView.h source/tables/SecurityIndexTableView.cpp
  source/tables/QVTComboBoxPopupEditing.h source/tables/QVTComboBoxPopupEditing.cpp
  source/tables/QVTComboBoxPopUpTableView.h source/tables/QVTComboBoxPopUpTableView.cpp
  source/tables/QVTComboBoxPopUpOutlineView.h source/tables/QVTComboBoxPopUpOutlineView.cpp
  source/tables/ReconcileTransactionsOutlineView.h source/tables/ReconcileTransactionsOutlineView.cpp
  source/tables/UnreconciledTransactionsOutlineView.h source/tables/UnreconciledTransactionsOutlineView.cpp
  source/tables/PopUpListTableView.h source/tables/PopUpListTableView.cpp
  source/controls/ActionButton.h source/controls/ActionButton.cpp
  source/controls/CornerViewPopupButton.h source/controls/CornerViewPopupButton.cpp
  source/cells/ColorPickerCell.h source/cells/ColorPickerCell.cpp
  source/cells/ButtonlessComboBoxCell.h source/cells/ButtonlessComboBoxCell.cpp
  source/views/QVTButtonScrollView.h source/views/QVTButtonScrollView.cpp
  source/views/WhiteBackgroundView.h source/views/WhiteBackgroundView.cpp
  source/views/TransactionImageView.h source/views/TransactionImageView.cpp
  source/windows/QVTDatePickerWindow.h source/windows/QVTDatePickerWindow.cpp
  source/windows/CVLDocWindow.h source/windows/CVLDocWindow.cpp
  source/ruleeditor/AutoLocalizePredicateEditorRowTemplate.h source/ruleeditor/AutoLocalizePredicateEditorRowTemplate.cpp
)
