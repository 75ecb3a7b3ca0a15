#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The application's help book: its pages live on the help server, whose
// search stands for a search of the book.
namespace QVTHelpBook {

// The user default holding the help server's address.
inline constexpr auto kServerURLKey = "QVTHelpMenuItemsServerURL";

// The server's search page for the text (localized first).
QUrl searchURL(const QString &text);
// Opens that page in the browser; without one, says so in a sentence.
void search(const QString &text);
// That sentence.
QString noBrowserSentence();
// Where pages open (tests watch them); null: the desktop's browser.
void setPageOpener(std::function<void(const QUrl &page)> opener);

} // namespace QVTHelpBook
