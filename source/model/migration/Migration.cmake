# Document migration: the records older documents carry, the older models,
# the conversion of older stores into new packages with the repairs after
# it, the numbered repairs at open, and the repair log. Part of the model:
# the document's open-time repairs use it too.
set(_migration ${CMAKE_CURRENT_LIST_DIR})
set(_primary_repairs ${CMAKE_CURRENT_LIST_DIR}/../primary)
target_sources(mirvo_model PRIVATE
  ${_migration}/QVTMigrationIssue.h ${_migration}/QVTMigrationIssue.cpp
  ${_migration}/QVTMigrationModel.h ${_migration}/QVTMigrationModel.cpp
  ${_migration}/QVT20toCurrentMigrationPolicy.h ${_migration}/QVT20toCurrentMigrationPolicy.cpp
  ${_migration}/QVTStoreMigration.h ${_migration}/QVTStoreMigration.cpp
  ${_migration}/QVTDocumentConversion.h ${_migration}/QVTDocumentConversion.cpp
  ${_migration}/QVTMigrationOperation.h ${_migration}/QVTMigrationOperation.cpp
  ${_migration}/legacy/QVTLegacyModels.h ${_migration}/legacy/QVTLegacyModels.cpp
  ${_migration}/legacy/QVTLegacyPassword.h ${_migration}/legacy/QVTLegacyPassword.cpp
  ${_primary_repairs}/QVTAccountsPackageMigration.h ${_primary_repairs}/QVTAccountsPackageMigration.cpp
  ${_primary_repairs}/QVTAccountsPackageFixupDatabase.h ${_primary_repairs}/QVTAccountsPackageFixupDatabase.cpp
)

# The key with which older documents enciphered their password (the
# document's own setting; the conversion reads the same).
set(MIRVO_LEGACY_PASSWORD_KEY "MirvoPassword" CACHE STRING
    "Key (13 ASCII letters) of the password cipher of older documents")
set_source_files_properties(${_migration}/legacy/QVTLegacyPassword.cpp PROPERTIES
  COMPILE_DEFINITIONS "MIRVO_LEGACY_PASSWORD_KEY=\"${MIRVO_LEGACY_PASSWORD_KEY}\"")
