#pragma once

inline constexpr auto kQVTExportErrorDomain = "QVTExportErrorDomain";

enum QVTExportErrorCode {
    // Amounts would be converted without a known rate; nothing was written.
    QVTExportMissingExchangeRatesError = 1,
    // The file could not be written; nothing was left behind.
    QVTExportWriteError = 2,
};
