# Transaction templates: memorized payees and what schedules post.
set(_templates ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_templates}/QVTTransactionTemplatesModel.h ${_templates}/QVTTransactionTemplatesModel.cpp
  ${_templates}/QVTTransactionTemplate.h ${_templates}/QVTTransactionTemplate.cpp
  ${_templates}/QVTLineItemTemplate.h ${_templates}/QVTLineItemTemplate.cpp
  ${_templates}/QVTMatchTemplate.h ${_templates}/QVTMatchTemplate.cpp
  ${_templates}/QVTScheduleMatchTemplate.h ${_templates}/QVTScheduleMatchTemplate.cpp
  ${_templates}/QVTImportMatchTemplate.h ${_templates}/QVTPayeeMatchTemplate.h
  ${_templates}/QVTScheduleMatchHydrationError.h ${_templates}/QVTScheduleMatchHydrationError.cpp
  ${_templates}/QVTTransactionTemplateFeaturePackage.h ${_templates}/QVTTransactionTemplateFeaturePackage.cpp
)
# Import rules, excluded payees and copies of templates between packages.
target_sources(mirvo_model PRIVATE ${_templates}/QVTTransactionTemplateImportRules.cpp)
# Posting schedules and their events in the calendar store.
target_sources(mirvo_model PRIVATE
  ${_templates}/QVTTransactionTemplatePosting.cpp ${_templates}/QVTScheduleCalendarEvents.cpp)
target_link_libraries(mirvo_model PUBLIC mirvo_platform_calendarstore)

mirvo_add_test(model_transaction_template_tests QT_MAIN
  SOURCES ${_templates}/../tests/TransactionTemplateTests.cpp ${_templates}/../tests/TemplatePostingTests.cpp
          ${_templates}/../tests/ScheduleCalendarTests.cpp
          ${_templates}/../tests/LedgerTestSupport.h ${_templates}/../tests/PackageTestSupport.h
  LIBRARIES mirvo_model)
# What the template list shows, sorts, searches and edits in place.
target_sources(mirvo_model PRIVATE
  ${_templates}/QVTTransactionTemplateDisplay.h ${_templates}/QVTTransactionTemplateDisplay.cpp)
mirvo_add_test(transactiontemplates_display_tests QT_MAIN
  SOURCES ${_templates}/../tests/TemplateDisplayTests.cpp ${_templates}/../tests/LedgerTestSupport.h
  LIBRARIES mirvo_model)
