target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFMessagingOperationQueue.h ${CMAKE_CURRENT_LIST_DIR}/QVTFMessagingOperationQueue.cpp
)

mirvo_add_test(foundation_messaging_queue_tests QT_MAIN
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/MessagingQueueTests.cpp
  LIBRARIES mirvo_foundation)
