#pragma once

#include "notifications/ObserverToken.h"

#include <QString>
#include <QWidget>

#include <functional>

class QMessageBox;
class QWidget;

// The addresses of the online services (the quote service, the quote page,
// the institution directory) are the user's to set, on the Online page of
// Preferences; the program ships none. A command that needs one that is
// not set says so in one sentence, with a button that opens that page.
namespace QVTOnlineServiceSettings {

// Installed by the application: shows Preferences on its Online page.
// Without one the alert has no button.
void setPreferencesOpener(std::function<void()> opener);
bool canOpenPreferences();
void openPreferences();

// The alert (object name "serviceAddressAlert") as a sheet on `window`, or
// application-modal without one; its buttons "Open Preferences…" (object
// name "openOnlinePreferencesButton") and "OK". Returned open; it deletes
// itself when closed.
QMessageBox *presentMissingAddress(const QString &sentence, QWidget *window);

// The same sentence and button inside a window (object name
// "missingAddressNotice"), shown while `isMissing` answers true: checked
// whenever the notice is shown and whenever its window becomes active, so
// it goes the moment the address is set in Preferences.
class QVTMissingAddressNotice : public QWidget
{
public:
    QVTMissingAddressNotice(const QString &sentence, std::function<bool()> isMissing, QWidget *parent = nullptr);
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::function<bool()> m_isMissing;
    QWidget *m_watchedWindow = nullptr;
    mirvo::ObserverToken m_settingsChanges;
};

// The sentences.
QString quoteServiceMissingSentence();
QString exchangeRateServiceMissingSentence();
QString quotePageMissingSentence();
QString researchSiteMissingSentence();
QString institutionDirectoryMissingSentence();

} // namespace QVTOnlineServiceSettings
