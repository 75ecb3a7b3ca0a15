#include "QVTHelpSearch.h"

namespace QVTHelpSearch {

namespace {

std::function<void(const QString &)> &handler()
{
    static std::function<void(const QString &)> installed;
    return installed;
}

} // namespace

void setHandler(std::function<void(const QString &topic)> installed)
{
    handler() = std::move(installed);
}

bool canSearch()
{
    return bool(handler());
}

void search(const QString &topic)
{
    if (handler())
        handler()(topic);
}

} // namespace QVTHelpSearch
