#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

class QVTPrimaryAccount;

// Two values an account editor shows that the account does not store: its
// bank's web address as text, and how the account is reached online.

// The web address as text; empty when there is none.
QString qvtBankWebSiteURLString(const QVTPrimaryAccount *account);
// Stores the address made from the text (none for empty text or text that
// makes no address).
void qvtSetBankWebSiteURLString(QVTPrimaryAccount *account, const QString &text);
// Checks and adjusts typed text before it is stored: trimmed, "http://"
// put in front unless it mentions "http://" or "https://", empty text
// meaning no address (nullopt). Invalid text gives the error and NO.
bool qvtValidateBankWebSiteURLString(std::optional<QString> *value, mirvo::Error *error);

inline constexpr auto kQVTBankWebSiteURLErrorDomain = "Couldn't format string to URL";
inline constexpr int kQVTBankWebSiteURLErrorCode = 111;

// "OFX (direct connect)" with online-banking settings, else "Web browser"
// with a web address, else "Not set up".
QString qvtOnlineAccessMethod(const QVTPrimaryAccount *account);
bool qvtAccountHasOFXSettings(const QVTPrimaryAccount *account);
