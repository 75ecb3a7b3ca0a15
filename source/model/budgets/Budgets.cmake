# Envelope budgets: the stored budgets, snapshots, envelopes and cash moves,
# and the budget feature of a package.
set(_budgets ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_budgets}/QVTBudgetsModel.h ${_budgets}/QVTBudgetsModel.cpp
  ${_budgets}/QVTBudget.h ${_budgets}/QVTBudget.cpp
  ${_budgets}/QVTBudgetSnapshot.h ${_budgets}/QVTBudgetSnapshot.cpp
  ${_budgets}/QVTBudgetItem.h ${_budgets}/QVTBudgetItem.cpp
  ${_budgets}/QVTBudgetPeriodInfo.h ${_budgets}/QVTBudgetPeriodInfo.cpp
  ${_budgets}/QVTBudgetText.h ${_budgets}/QVTBudgetText.cpp
  ${_budgets}/QVTBudgetController.h ${_budgets}/QVTBudgetController.cpp
  ${_budgets}/QVTBudgetItemController.h ${_budgets}/QVTBudgetItemController.cpp
  ${_budgets}/QVTBudgetSetupCategoryInfo.h
  ${_budgets}/QVTBudgetSetupInfo.h ${_budgets}/QVTBudgetSetupInfo.cpp
  ${_budgets}/QVTBudgetItemDisplay.h ${_budgets}/QVTBudgetItemDisplay.cpp
  ${_budgets}/QVTBudgetAccount.h ${_budgets}/QVTBudgetAccount.cpp
  ${_budgets}/QVTBudgetCashFlow.h ${_budgets}/QVTBudgetCashFlow.cpp
  ${_budgets}/QVTBudgetCashFlowTransaction.h ${_budgets}/QVTBudgetCashFlowTransaction.cpp
  ${_budgets}/QVTBudgetModelErrors.h ${_budgets}/QVTBudgetModelErrors.cpp
  ${_budgets}/QVTBudgetFeaturePackage.h ${_budgets}/QVTBudgetFeaturePackage.cpp
)

mirvo_add_test(model_budget_tests QT_MAIN
  SOURCES ${_budgets}/../tests/BudgetTests.cpp ${_budgets}/../tests/BudgetFigureTests.cpp ${_budgets}/../tests/BudgetControllerTests.cpp ${_budgets}/../tests/BudgetSetupTests.cpp
          ${_budgets}/../tests/LedgerTestSupport.h ${_budgets}/../tests/PackageTestSupport.h
  LIBRARIES mirvo_model)
