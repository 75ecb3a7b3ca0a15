# The outline's content and the texts of a category's flags.
target_sources(mirvo_categories_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryCategoryController.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryCategoryController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineContent.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineContent.cpp
)
