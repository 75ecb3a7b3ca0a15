# The accounts model proper: entities, the accounts package, its feature
# packages and the model errors.
set(_primary ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_primary}/QVTAccountModelErrors.h ${_primary}/QVTAccountModelErrors.cpp
  ${_primary}/QVTUndoStepName.h
  ${_primary}/QVTAccountsModel.h ${_primary}/QVTAccountsModel.cpp
  ${_primary}/QVTModelObject.h ${_primary}/QVTModelObject.cpp
  ${_primary}/QVTModelImages.h ${_primary}/QVTModelImages.cpp
  ${_primary}/QVTAccount.h ${_primary}/QVTCategory.h ${_primary}/QVTPrimaryAccount.h
  ${_primary}/QVTGroupAccount.h ${_primary}/QVTSmartAccount.h
  ${_primary}/QVTTransaction.h ${_primary}/QVTLineItem.h ${_primary}/QVTStatement.h
  ${_primary}/QVTTransactionFileAttachment.h ${_primary}/QVTSecurity.h
  ${_primary}/SyncedEntityTracker.h ${_primary}/SyncedEntityTracker.cpp
  ${_primary}/QVTCurrency.h ${_primary}/QVTCurrency.cpp
  ${_primary}/QVTTransactionType.h ${_primary}/QVTTransactionType.cpp
  ${_primary}/QVTPasswordDigest.h ${_primary}/QVTPasswordDigest.cpp
  ${_primary}/QVTPackageFiles.h ${_primary}/QVTPackageFiles.cpp
  ${_primary}/QVTFeaturePackage.h ${_primary}/QVTFeaturePackage.cpp
  ${_primary}/QVTFeaturePackages.h ${_primary}/QVTFeaturePackages.cpp
  ${_primary}/QVTWebsiteInfo.h ${_primary}/QVTWebsiteInfo.cpp
  ${_primary}/QVTWebsiteInfoPackage.h ${_primary}/QVTWebsiteInfoPackage.cpp
  ${_primary}/QVTAccountsPackage.h ${_primary}/QVTAccountsPackage.cpp
  ${_primary}/QVTAccount.cpp ${_primary}/QVTCategory.cpp ${_primary}/QVTPrimaryAccount.cpp
  ${_primary}/QVTGroupAccount.cpp ${_primary}/QVTSmartAccount.cpp ${_primary}/QVTSecurity.cpp
  ${_primary}/QVTUniqueBankID.h ${_primary}/QVTUniqueBankID.cpp
  ${_primary}/QVTAccountTraits.h ${_primary}/QVTDerivedKeys.h
  ${_primary}/QVTAccountLineItemOrder.h ${_primary}/QVTAccountInsertion.h ${_primary}/QVTAccountLineItems.cpp
  ${_primary}/QVTPrimaryAccountBalances.cpp
  ${_primary}/QVTLineItem.cpp ${_primary}/QVTTransaction.cpp
  ${_primary}/QVTStatement.cpp ${_primary}/QVTTransactionFileAttachment.cpp
  ${_primary}/QVTAccountsPackageTransactions.cpp
)
# Copying, transport and calculations.
target_sources(mirvo_model PRIVATE
  ${_primary}/QVTMissingExchangeRates.h ${_primary}/QVTMissingExchangeRates.cpp
  ${_primary}/QVTFeaturePackagesRates.cpp
  ${_primary}/QVTDehydratedCoding.h
  ${_primary}/QVTDehydratedAccount.h ${_primary}/QVTDehydratedAccount.cpp
  ${_primary}/QVTDehydratedLineItem.h ${_primary}/QVTDehydratedLineItem.cpp
  ${_primary}/QVTDehydratedTransaction.h ${_primary}/QVTDehydratedTransaction.cpp
  ${_primary}/QVTTransactionHydrationError.h ${_primary}/QVTTransactionHydrationError.cpp
  ${_primary}/QVTAccountsPackagePasteboard.cpp
  ${_primary}/QVTAccountsPackageCalculations.cpp
  ${_primary}/QVTDehydration.cpp
  ${_primary}/QVTContextCopying.h ${_primary}/QVTContextCopying.cpp
)
