# The account content view and the base of its aspects.
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountAspectViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountAspectViewController.cpp
)
