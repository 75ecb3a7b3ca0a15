# Document migration: the records older documents carry, the conversion of
# older stores into new packages with the repairs after it, and the repair
# log. Part of the model: the document's open-time repairs use it too.
set(_migration ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_migration}/QVTMigrationIssue.h ${_migration}/QVTMigrationIssue.cpp
  ${_migration}/QVTMigrationModel.h ${_migration}/QVTMigrationModel.cpp
  ${_migration}/QVTDocumentConversion.h ${_migration}/QVTDocumentConversion.cpp
  ${_migration}/legacy/QVTLegacyModels.h ${_migration}/legacy/QVTLegacyModels.cpp
)
