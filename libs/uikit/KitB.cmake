# -- kitb: date text field, image-and-text field cell and combo box, tab bar,
# caution bar, metal slider, metal header, level indicator, gradient boxes.
target_sources(mirvo_uikit PRIVATE
  source/support/QVTMNamedImage.h source/support/QVTMNamedImage.cpp
  source/views/QVTGrayBackgroundBox.h source/views/QVTGrayBackgroundBox.cpp
  source/views/QVTDarkGrayBackgroundBox.h source/views/QVTDarkGrayBackgroundBox.cpp
  source/controls/ExpenseLevelIndicatorCell.h source/controls/ExpenseLevelIndicatorCell.cpp
  source/controls/ExpenseLevelIndicator.h source/controls/ExpenseLevelIndicator.cpp
  source/views/MetalStripDrawing.h source/views/MetalStripDrawing.cpp
  source/cells/iTableColumnHeaderCell.h source/cells/iTableColumnHeaderCell.cpp
  source/views/MetalCornerView.h source/views/MetalCornerView.cpp
  source/views/QVTMetalFrame.h source/views/QVTMetalFrame.cpp
  source/views/QVTMCautionBarView.h source/views/QVTMCautionBarView.cpp
  source/views/QVTWhiteBackgroundView.h source/views/QVTWhiteBackgroundView.cpp
  source/controls/QVTMMetalSliderCell.h source/controls/QVTMMetalSliderCell.cpp
  source/controls/QVTDateTextField.h source/controls/QVTDateTextField.cpp
  source/controls/PSMUnifiedGradientTabStyle.h source/controls/PSMUnifiedGradientTabStyle.cpp
  source/controls/QVTMTabBarControl.h source/controls/QVTMTabBarControl.cpp
  source/cells/QVTMTextFieldCell.h source/cells/QVTMTextFieldCell.cpp
  source/controls/QVTMComboBox.h source/controls/QVTMComboBox.cpp
  source/controls/QVTMElidingComboBox.h source/controls/QVTMElidingComboBox.cpp
  source/controls/QVTMElidingLabel.h source/controls/QVTMElidingLabel.cpp
)
# The pictures (drawn by resources/make_kit_images.py).
set(MIRVO_KITB_IMAGES
  warning_stripe.png metal_knob.png metal_knob_down.png metal_knob_disabled.png
  slider_gutter.png slider_gutter_disabled.png metal_column_header.png green_check.png
  AquaTabClose_Front.png AquaTabClose_Front_Pressed.png AquaTabClose_Front_Rollover.png
  AquaTabNew.png AquaTabNewPressed.png AquaTabNewRollover.png)
list(TRANSFORM MIRVO_KITB_IMAGES PREPEND ${CMAKE_CURRENT_LIST_DIR}/resources/images/)
qt_add_resources(mirvo_uikit uikit_kitb_images
  PREFIX "/uikit"
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources
  FILES ${MIRVO_KITB_IMAGES})
