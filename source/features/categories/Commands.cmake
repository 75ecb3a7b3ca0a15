# The sheet of the delete command.
target_sources(mirvo_categories PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTDeleteCategoryOptionsWindowController.h ${CMAKE_CURRENT_LIST_DIR}/QVTDeleteCategoryOptionsWindowController.cpp
)
