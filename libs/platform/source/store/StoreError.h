#pragma once

#include "core/Error.h"

namespace mirvo {

// Errors of the object store. Validation codes come first, store codes after.
inline constexpr auto kStoreErrorDomain = "MirvoStoreErrorDomain";

// User-info keys of store errors.
inline constexpr auto kStoreErrorObjectIDKey = "MirvoStoreObjectID";          // QString: the object's id text
inline constexpr auto kStoreErrorKeyKey = "MirvoStoreKey";                    // QString: the property concerned
inline constexpr auto kStoreErrorEntityKey = "MirvoStoreEntity";              // QString: the entity concerned
inline constexpr auto kStoreErrorConflictsKey = "MirvoStoreConflicts";        // QStringList: ids in conflict
inline constexpr auto kStoreErrorPathKey = "MirvoStorePath";                  // QString: the store file
inline constexpr auto kStoreErrorSqliteCodeKey = "MirvoStoreSqliteCode";      // int: SQLite's extended code
inline constexpr auto kStoreErrorSystemCodeKey = "MirvoStoreSystemCode";      // int: the errno under SQLite's error

enum StoreErrorCode {
    // Validation
    StoreValidationMissingMandatoryProperty = 1570,
    StoreValidationRelationshipDeniedDelete = 1600,
    StoreValidationValueInvalid = 1610,       // refused by the object's own validation
    StoreValidationMultipleErrors = 1560,     // user info lists the errors under "MirvoStoreDetailedErrors"

    // Objects
    StoreObjectNotFound = 133000,             // the row of an object id is gone
    StoreObjectInvalidID = 133001,            // an id of another store or a malformed id text
    StoreUnknownEntity = 134001,
    StoreUnknownKey = 134002,
    StoreFetchCancelled = 3072,               // the fetch's shouldCancel answered true

    // Saving
    StoreSaveConflict = 133020,               // optimistic locking: the store changed under the save
    StoreNoPersistentStore = 134060,          // the coordinator has no store yet

    // Files
    StoreFileNotADatabase = 259,              // not an SQLite file, or a damaged one
    StoreFileNotAMirvoStore = 260,            // an SQLite file without this store's layout
    StoreIncompatibleVersionHash = 134100,    // made with another version of the model, not upgradable in place
    StoreNewerVersion = 134110,               // written by a newer version of the model: never touched
    StoreFileOpenFailed = 256,
    StoreFileWriteFailed = 512,
    StoreSqliteError = 134180,                // any other SQLite failure; see kStoreErrorSqliteCodeKey
    StoreInvalidModel = 134190,
};

inline constexpr auto kStoreDetailedErrorsKey = "MirvoStoreDetailedErrors"; // QVariantList of Error

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::Error)
