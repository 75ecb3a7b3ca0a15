# The background balance calculations.
set(_calculations ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_calculations}/QVTCalculationFeaturePackage.h ${_calculations}/QVTCalculationFeaturePackage.cpp
  ${_calculations}/QVTAccountSpecialBalanceCalcOpertation.h ${_calculations}/QVTAccountSpecialBalanceCalcOpertation.cpp
  ${_calculations}/QVTAccountBackgroundBalances.cpp
  ${_calculations}/QVTListedBalance.h ${_calculations}/QVTListedBalance.cpp
)
