# The kit's last pieces: the income level cell, the reverse grey box and the
# fixed-size reflection view.
target_sources(mirvo_uikit PRIVATE
  source/controls/IncomeLevelIndicatorCell.h source/controls/IncomeLevelIndicatorCell.cpp
  source/views/QVTReverseGrayBackgroundBox.h source/views/QVTReverseGrayBackgroundBox.cpp
  source/images/QVTFixedSizeReflectionImageView.h source/images/QVTFixedSizeReflectionImageView.cpp
)
