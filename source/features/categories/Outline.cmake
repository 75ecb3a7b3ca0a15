# The content view, its outline and its detail pane.
target_sources(mirvo_categories PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoriesView.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoriesView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoriesViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoriesViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineView.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryColorWell.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryColorWell.cpp
)
