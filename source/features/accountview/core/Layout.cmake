# Where each field of a register entry sits: the line item's layout style,
# the layout helper, the header segments and the row's grid lines.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemLayoutStyle.h ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemLayoutStyle.cpp
)
