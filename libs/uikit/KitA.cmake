# Collection view, centering view, selectable box, reflected images, colour
# and name helpers, balloon views.
target_sources(mirvo_uikit PRIVATE
  source/support/QVTMFlippedGeometry.h
  source/collection/QVTMCollectionViewDelegate.h
  source/collection/QVTMCollectionView.h source/collection/QVTMCollectionView.cpp
  source/collection/QVTMSelectableCollectionViewItem.h source/collection/QVTMSelectableCollectionViewItem.cpp
  source/collection/QVTMCollectionViewSelectableItemView.h source/collection/QVTMCollectionViewSelectableItemView.cpp
  source/views/QVTMCenteringView.h source/views/QVTMCenteringView.cpp
  source/views/QVTMSelectableBox.h source/views/QVTMSelectableBox.cpp
  source/views/QVTPopupMessageView.h source/views/QVTPopupMessageView.cpp
  source/views/QVTOutlinedShadowView.h source/views/QVTOutlinedShadowView.cpp
  source/images/QVTMImageReflection.h source/images/QVTMImageReflection.cpp
  source/images/QVTMReflectedImageView.h source/images/QVTMReflectedImageView.cpp
  source/images/QVTReflectedImageView.h source/images/QVTReflectedImageView.cpp
  source/images/QVTReflectedImageCell.h source/images/QVTReflectedImageCell.cpp
  source/additions/QVTColor.h source/additions/QVTColor.cpp
  source/additions/QVTMPersonName.h source/additions/QVTMPersonName.cpp
  source/additions/QVTFViewDragImage.h source/additions/QVTFViewDragImage.cpp
)
