/*
 * Carries an accounts package through one request: it is built with its feature packages, read
 * from a path, saved on demand and released. Operations open a ProbeDocument, work through its
 * package or context, then close it or answer after saving. Once closed, package() is null and
 * context() must not be called, because it dereferences the package. The free functions turn
 * request fields into passwords and dates, and decimals into JSON.
 */
#include "DocumentOpSupport.h"

#include "QVTSaveFailure.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"

#include <QCoreApplication>
#include <QTimeZone>

bool probeReadPassword(const QJsonObject &request, const char *key, std::optional<QString> *password,
                       mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        password->reset();
        return true;
    }
    if (!value.isString()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a string or null").arg(QLatin1String(key)));
        return false;
    }
    *password = value.toString();
    return true;
}

ProbeDocument::ProbeDocument()
    : m_package(QVTAccountsPackage::initWithModel(qvtAccountsObjectModel()))
{
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        m_package->addFeaturePackage(feature);
}

ProbeDocument::~ProbeDocument()
{
    close();
}

bool ProbeDocument::open(const QJsonObject &request, mirvo::Error *error)
{
    const auto path = probeRequiredString(request, "path", error);
    std::optional<QString> password;
    // A missing path stops the test before the password is read, so the error stays the one about
    // the path.
    if (!path || !probeReadPassword(request, "password", &password, error))
        return false;
    return read(*path, password, error);
}

bool ProbeDocument::read(const QString &path, const std::optional<QString> &password, mirvo::Error *error)
{
    return m_package->readFromURL(path, password, error);
}

bool ProbeDocument::saveAndClose(mirvo::Error *error)
{
    // The failure is kept in a local so that the package can be closed whether or not the save
    // worked, and the caller then gets the error in its presentation form.
    mirvo::Error failure;
    const bool saved = m_package->save(&failure);
    close();
    // As the window's box words it: the cause in words, the store's text in its details.
    if (!saved)
        mirvo::setError(error, QVTSaveFailure::forPresentation(failure));
    return saved;
}

ProbeResult ProbeDocument::answerAfterSaving(const QJsonValue &answer)
{
    mirvo::Error error;
    if (!saveAndClose(&error))
        return ProbeResult::fail(error);
    return ProbeResult::ok(answer);
}

void ProbeDocument::close()
{
    // Makes a second call return at once, which the destructor relies on after an explicit close.
    if (!m_package)
        return;
    m_package.reset();
    QCoreApplication::processEvents(); // queued releases run here
}

mirvo::ManagedObjectContext *ProbeDocument::context() const
{
    return m_package->managedObjectContext();
}

QDateTime probeReadDocumentDate(const QString &value, QVTAccountsPackage *package)
{
    const QDate date = probeDateAlone(value);
    if (!date.isValid())
        return QDateTime::fromString(value, Qt::ISODateWithMs);
    // Noon keeps the day the same in zones from -12:00 up to just under +12:00. At -08:00 it is
    // 04:00 on the same day, whereas midnight UTC would be 16:00 on the day before.
    return package->packageCalendar().startOfDay(QDateTime(date, QTime(12, 0), QTimeZone::utc()));
}

QJsonValue probeDecimalJson(const std::optional<mirvo::Decimal> &value)
{
    return value && !value->isNaN() ? QJsonValue(value->toString()) : QJsonValue();
}
