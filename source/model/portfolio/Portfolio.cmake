# Lots of an investment account: purchases, sales, splits and incomes,
# rebuilt in memory from the line items.
set(_portfolio ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_portfolio}/QVTSecurityLot.h ${_portfolio}/QVTSecurityLot.cpp
  ${_portfolio}/QVTSecurityIncome.h
  ${_portfolio}/QVTPortfolioSecurityItem.h ${_portfolio}/QVTPortfolioSecurityItem.cpp
  ${_portfolio}/QVTAccountPortfolio.h ${_portfolio}/QVTAccountPortfolio.cpp
)

mirvo_add_test(model_portfolio_tests QT_MAIN
  SOURCES ${_portfolio}/tests/SecurityLotTests.cpp ${_portfolio}/tests/AccountPortfolioTests.cpp
          ${_portfolio}/../tests/LedgerTestSupport.h ${_portfolio}/../tests/PackageTestSupport.h
          ${_portfolio}/../tests/TransportTestSupport.h
  LIBRARIES mirvo_model)
target_include_directories(model_portfolio_tests PRIVATE ${_portfolio}/../tests)
