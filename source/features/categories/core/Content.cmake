# The outline's content, its item model and the texts of a category's flags.
target_sources(mirvo_categories_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryCategoryController.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryCategoryController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineContent.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineContent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryOutlineModel.cpp
)
