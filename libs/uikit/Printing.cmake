# Page set-up: the print info value and the page-layout dialog.
target_sources(mirvo_uikit PRIVATE
  source/printing/PrintInfo.h source/printing/PrintInfo.cpp
  source/printing/QVTMPageLayoutDialog.h source/printing/QVTMPageLayoutDialog.cpp
)
