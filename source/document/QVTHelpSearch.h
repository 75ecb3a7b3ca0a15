#pragma once

#include <QString>

#include <functional>

// The application's help, searched for a topic: the help menu's handler,
// installed at start, opens the search. Windows below the application
// (sheets with a Help button) reach it through here.
namespace QVTHelpSearch {

void setHandler(std::function<void(const QString &topic)> handler);
bool canSearch();
// Nothing without a handler. The topic is the English text; the handler
// localises it.
void search(const QString &topic);

} // namespace QVTHelpSearch
