# Saving edits, moving, combining and deleting categories, and the budget test.
target_sources(mirvo_categories_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryEditing.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryTreeEditing.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryTreeEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryDeletionPlan.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryDeletionPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryBudgetUse.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryBudgetUse.cpp
)
