# The update check: the shared update controller and the running version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/MirvoVersion.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/MirvoVersion.h @ONLY)
target_include_directories(mirvo_app_controllers PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_sources(mirvo_app_controllers PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdateController.h ${CMAKE_CURRENT_LIST_DIR}/UpdateController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirvoVersion.h.in
)
