# Value transformers and amount colours: Qt Gui only, so headless tools
# (the probe) link them without widgets.
add_library(mirvo_uikit_transformers STATIC
  source/transformers/QVTValueTransformer.h source/transformers/QVTValueTransformer.cpp
  source/transformers/QVTTransformerValues.h source/transformers/QVTTransformerValues.cpp
  source/transformers/AmountColorTransformer.h source/transformers/AmountColorTransformer.cpp
  source/transformers/RedAmountColorTransformer.h source/transformers/RedAmountColorTransformer.cpp
  source/transformers/AccountBalanceColorTransformer.h source/transformers/AccountBalanceColorTransformer.cpp
  source/transformers/RedGreenAmountColorTransformer.h source/transformers/RedGreenAmountColorTransformer.cpp
  source/transformers/TransactionAmountTransformer.h source/transformers/TransactionAmountTransformer.cpp
  source/transformers/SmartAccountAmountTransformer.h source/transformers/SmartAccountAmountTransformer.cpp
  source/transformers/DateColorTransformer.h source/transformers/DateColorTransformer.cpp
  source/transformers/BudgetItemAmountTransformer.h source/transformers/BudgetItemAmountTransformer.cpp
  source/transformers/ReverseValueTransformer.h source/transformers/ReverseValueTransformer.cpp
  source/transformers/NSNumberTransformer.h source/transformers/NSNumberTransformer.cpp
)
target_include_directories(mirvo_uikit_transformers PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/source)
target_link_libraries(mirvo_uikit_transformers PUBLIC mirvo_foundation mirvo_platform_colors Qt6::Gui)
target_link_libraries(mirvo_uikit PUBLIC mirvo_uikit_transformers)

# Modal progress window, activity manager, image resize button, income level
# indicator and the small cells and windows.
target_sources(mirvo_uikit PRIVATE
  source/controls/QVTProgressIndicator.h source/controls/QVTProgressIndicator.cpp
  source/windows/QVTProgressWindow.h source/windows/QVTProgressWindow.cpp
  source/windows/QVTProgressController.h source/windows/QVTProgressController.cpp
  source/models/ActivityManager.h source/models/ActivityManager.cpp
  source/controls/ImageResizeButton.h source/controls/ImageResizeButton.cpp
  source/controls/IncomeLevelIndicator.h source/controls/IncomeLevelIndicator.cpp
  source/windows/QVTTitlelessWindow.h source/windows/QVTTitlelessWindow.cpp
  source/windows/QVTWindowTitleRoom.h source/windows/QVTWindowTitleRoom.cpp
  source/windows/QVTWindowCloseKeys.h source/windows/QVTWindowCloseKeys.cpp
  source/windows/QVTScreenFit.h source/windows/QVTScreenFit.cpp
  source/cells/QVTVerticallyAlignedTextFieldCell.h source/cells/QVTVerticallyAlignedTextFieldCell.cpp
)
