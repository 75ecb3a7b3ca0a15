#include "QVTHelpBook.h"

#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace QVTHelpBook {

namespace {

std::function<void(const QUrl &)> &pageOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

} // namespace

void setPageOpener(std::function<void(const QUrl &page)> opener)
{
    pageOpener() = std::move(opener);
}

QUrl searchURL(const QString &text)
{
    QUrl search(mirvo::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kServerURLKey)));
    search.setPath(QStringLiteral("/help/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), qvtLocalizedString(text));
    search.setQuery(query);
    return search;
}

void search(const QString &text)
{
    const QUrl page = searchURL(text);
    if (pageOpener())
        pageOpener()(page);
    else
        QDesktopServices::openUrl(page);
}

} // namespace QVTHelpBook
