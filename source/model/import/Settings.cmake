# Per-account import settings and the date-format descriptions of the
# import windows. The settings record is an entity of the document's model,
# so its class is compiled into the model, which registers it.
target_sources(mirvo_model PRIVATE
  settings/AccountImportAttributes.h settings/AccountImportAttributes.cpp)
target_sources(mirvo_import PRIVATE
  settings/ImportDateFormatDescriptions.h settings/ImportDateFormatDescriptions.cpp)

mirvo_add_test(import_settings_tests QT_MAIN
  SOURCES tests/AccountImportAttributesTests.cpp tests/ImportDateFormatDescriptionsTests.cpp
  LIBRARIES mirvo_import)
if(TARGET import_settings_tests)
  target_include_directories(import_settings_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
