# The page margins sheet and its place in the page set-up.
target_sources(mirvo_document PRIVATE MarginController.h MarginController.cpp)
