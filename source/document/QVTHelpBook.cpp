#include "QVTHelpBook.h"

#include "base/QVTFLogging.h"
#include "defaults/UserDefaults.h"

#include "QVTSheetMessageBox.h"

#include <QApplication>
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

QString noBrowserSentence()
{
    return qvtLocalizedString(
        QStringLiteral("Mirvo Help could not be opened because no web browser was found on this computer."));
}

void search(const QString &text)
{
    const QUrl page = searchURL(text);
    if (pageOpener()) {
        pageOpener()(page);
        return;
    }
    if (QDesktopServices::openUrl(page))
        return;
    QMessageBox *box = qvtMakeSheetMessageBox(QApplication::activeWindow(), QMessageBox::Information, noBrowserSentence(), {});
    box->setObjectName(QStringLiteral("noBrowserAlert"));
    box->open();
}

} // namespace QVTHelpBook
