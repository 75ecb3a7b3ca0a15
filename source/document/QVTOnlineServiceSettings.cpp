/*
 * Tells the user that an online service's address is not set, either in an alert or in a notice
 * placed inside a window, and offers the way to Preferences. Both look for an installed opener
 * once, while they are built, so setPreferencesOpener() has to run before them for their button to
 * appear. The click itself calls whichever opener is installed by then. The notice keeps its own
 * predicate and asks it again when the user defaults change and when its window is shown or
 * activated.
 */
#include "QVTOnlineServiceSettings.h"

#include "primary/QVTAccountModelErrors.h"

#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace QVTOnlineServiceSettings {

namespace {

// A static inside the function is built on first use, so the opener can be set or asked for
// whatever the order in which files are initialised. It is empty until setPreferencesOpener()
// fills it.
std::function<void()> &opener()
{
    static std::function<void()> installed;
    return installed;
}

} // namespace

void setPreferencesOpener(std::function<void()> installed)
{
    opener() = std::move(installed);
}

bool canOpenPreferences()
{
    return bool(opener());
}

void openPreferences()
{
    if (opener())
        opener()();
}

QMessageBox *presentMissingAddress(const QString &sentence, QWidget *window)
{
    auto *box = new QMessageBox(QMessageBox::Information, QString(), sentence, QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("serviceAddressAlert"));
    // Plain text keeps a sentence that looks like markup from being rendered as rich text.
    box->setTextFormat(Qt::PlainText);
    // Stays null without an opener; OK is then the default button and the handler below does
    // nothing.
    QPushButton *open = nullptr;
    if (canOpenPreferences()) {
        open = box->addButton(qvtLocalizedString(QString::fromUtf8("Open Preferences…")), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("openOnlinePreferencesButton"));
    }
    QPushButton *ok = box->addButton(qvtLocalizedString(QStringLiteral("OK")), QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("okButton"));
    box->setDefaultButton(open ? open : ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Escape counts as OK, the only button with the reject role, so only a real click on the other
    // button leads to Preferences.
    QObject::connect(box, &QMessageBox::finished, box, [box, open] {
        if (open && box->clickedButton() == open)
            openPreferences();
    });
    box->open();
    return box;
}

QVTMissingAddressNotice::QVTMissingAddressNotice(const QString &sentence, std::function<bool()> isMissing,
                                                 QWidget *parent)
    : QWidget(parent), m_isMissing(std::move(isMissing))
{
    setObjectName(QStringLiteral("missingAddressNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(sentence);
    text->setObjectName(QStringLiteral("missingAddressSentence"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text, 1);
    if (canOpenPreferences()) {
        auto *open = new QPushButton(qvtLocalizedString(QString::fromUtf8("Open Preferences…")));
        open->setObjectName(QStringLiteral("openOnlinePreferencesButton"));
        layout->addWidget(open, 0, Qt::AlignTop);
        connect(open, &QPushButton::clicked, this, [] { openPreferences(); });
    }
    // Shown with its parent while missing; setVisible(true) here would make
    // a window of it.
    if (!m_isMissing || !m_isMissing())
        hide();
    m_settingsChanges = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(mirvo::kUserDefaultsDidChangeNotification), nullptr, this, [this](const mirvo::Notification &) {
            // Before its parent shows it, showing would make a window of it.
            if (parentWidget())
                refresh();
        });
}

// An empty predicate counts as nothing missing, so the notice hides.
void QVTMissingAddressNotice::refresh()
{
    setVisible(m_isMissing && m_isMissing());
}

// The window is looked up here because the notice may be put into its window after it is built.
// Moved to another window, it takes its filter off the old one first.
void QVTMissingAddressNotice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

// Hiding the notice leaves the filter in place, so it can come back if the address is cleared
// again. The event is only observed and goes on to the window.
bool QVTMissingAddressNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show))
        refresh();
    return QWidget::eventFilter(watched, event);
}

QString quoteServiceMissingSentence()
{
    return qvtLocalizedString(
        QStringLiteral("To download security prices, set the address of the quote service on the Online page of Preferences."));
}

// Names the same quote service as the sentence for security prices; only the purpose differs.
QString exchangeRateServiceMissingSentence()
{
    return qvtLocalizedString(
        QStringLiteral("To update exchange rates, set the address of the quote service on the Online page of Preferences."));
}

QString quotePageMissingSentence()
{
    return qvtLocalizedString(
        QStringLiteral("To show a security's quote page, set the address of the quote page on the Online page of Preferences."));
}

QString researchSiteMissingSentence()
{
    return qvtLocalizedString(QStringLiteral(
        "To research a security online, add a research site and choose it on the Online page of Preferences."));
}

QString institutionDirectoryMissingSentence()
{
    return qvtLocalizedString(QStringLiteral(
        "To find your bank in the list of institutions, set the address of the institution directory on the Online page of Preferences."));
}

} // namespace QVTOnlineServiceSettings
