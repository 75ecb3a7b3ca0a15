# Securities, their prices, exchange rates and the common currencies,
# compiled into the model (the balances read prices and rates).
set(_securities ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_securities}/QVTSecurityPrice.h ${_securities}/QVTSecurityPrice.cpp
  ${_securities}/QVTCurrencyExchangeRate.h ${_securities}/QVTCurrencyExchangeRate.cpp
  ${_securities}/QVTCurrencyInfo.h ${_securities}/QVTCurrencyInfo.cpp
  # Quotes and rates from the finance quote service.
  ${_securities}/QVTQuoteService.h ${_securities}/QVTQuoteService.cpp
  ${_securities}/QVTHistoricalStockQuoteInfo.h ${_securities}/QVTHistoricalStockQuoteInfo.cpp
  ${_securities}/QVTStockQuote.h ${_securities}/QVTStockQuote.cpp
  ${_securities}/QVTSecurityQuoteOperation.h ${_securities}/QVTSecurityQuoteOperation.cpp
  ${_securities}/QVTSecurityQuoteUpdater.h ${_securities}/QVTSecurityQuoteUpdater.cpp
  ${_securities}/QVTExchangeRate.h ${_securities}/QVTExchangeRate.cpp
  ${_securities}/QVTCurrencyExchangeRateUpdater.h ${_securities}/QVTCurrencyExchangeRateUpdater.cpp
  # Prices by date and rates by pair kept in memory for the look-ups.
  ${_securities}/QVTSecurityPriceIndex.h ${_securities}/QVTSecurityPriceIndex.cpp
)
target_link_libraries(mirvo_model PUBLIC Qt6::Network)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(model_securities_tests QT_MAIN
    SOURCES ${_securities}/tests/SecuritiesTests.cpp
            ${_securities}/../tests/LedgerTestSupport.h ${_securities}/../tests/PackageTestSupport.h
            ${_securities}/../tests/TransportTestSupport.h
    LIBRARIES mirvo_model)
  target_include_directories(model_securities_tests PRIVATE ${_securities}/../tests)

  mirvo_add_test(model_quotes_tests QT_MAIN
    SOURCES ${_securities}/tests/QuoteDownloadTests.cpp ${_securities}/tests/QuoteStoreTests.cpp
            ${_securities}/../tests/LedgerTestSupport.h ${_securities}/../tests/TransportTestSupport.h
    LIBRARIES mirvo_model mirvo_test_http mirvo_test_numbers Qt6::Test)
  target_include_directories(model_quotes_tests PRIVATE ${_securities}/../tests)
endif()
