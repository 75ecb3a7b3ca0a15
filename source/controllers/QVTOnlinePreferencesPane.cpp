/*
 * Builds the settings pane for online service addresses, the directory login and the list of
 * research sites, and writes each edit to the user defaults as soon as it is finished. Address
 * fields carry their setting key as a property, pass through one validity check, and report
 * refusals in a shared message label at the bottom. The directory's address and user name take a
 * longer path, because the password in the keyring is filed under both and has to follow when
 * either changes. The research table is rewritten to the settings as a whole, and its choice box
 * is refilled from what was stored. Showing the pane reloads the fields from the settings, which
 * discards unsaved input.
 */
#include "QVTOnlinePreferencesPane.h"

#include "QVTSecurityQuotePage.h"
#include "QVTSecurityResearchSites.h"
#include "onlinebanking/directory/QVTOFXAvailableServers.h"
#include "securities/QVTQuoteService.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTKeychain.h"
#include "primary/QVTAccountModelErrors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using mirvo::UserDefaults;

namespace {

using QVTSecurityResearchSites::kOnlineResourceNameKey;
using QVTSecurityResearchSites::kOnlineResourcesKey;
using QVTSecurityResearchSites::onlineResources;

UserDefaults &settings() { return UserDefaults::standardUserDefaults(); }

// Bridges the keys declared as C strings to the QString keys that the settings calls here use.
QString keyOf(const char *name) { return QString::fromLatin1(name); }

// Accepts a strictly parsed address with a host and a permitted scheme, but no query, fragment or
// user information. With httpsOnly false, both http and https pass; with it true, the same http
// address fails. A bare trailing question mark already counts as a query. Callers trim the text
// and deal with an empty field beforehand, since an empty string fails here.
bool isServiceAddress(const QString &text, bool httpsOnly)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool schemeOK = scheme == QLatin1String("https") || (!httpsOnly && scheme == QLatin1String("http"));
    return url.isValid() && schemeOK && !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment()
        && url.userInfo().isEmpty();
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont small = label->font();
    // Scales from the label's own font, so 11 points become 9.9; the floating-point setter keeps
    // the fraction.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    return label;
}

} // namespace

QVTOnlinePreferencesPane::QVTOnlinePreferencesPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onlinePreferencesPane"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note(qvtLocalizedString(QStringLiteral(
        "Mirvo comes without any online address. Enter those of the services you use; an empty field turns its "
        "service off."))));

    auto *quotes = new QGroupBox(qvtLocalizedString(QStringLiteral("Security Prices and Exchange Rates")));
    auto *quotesForm = new QFormLayout(quotes);
    quotesForm->addRow(qvtLocalizedString(QStringLiteral("Quote service:")),
                       addressField(kQVTQuoteServiceURLKey, "quoteServiceURLField", false));
    quotesForm->addRow(qvtLocalizedString(QStringLiteral("Price history:")),
                       addressField(kQVTQuoteHistoryURLKey, "quoteHistoryURLField", false));
    quotesForm->addRow(qvtLocalizedString(QStringLiteral("Quote page:")),
                       addressField(QVTSecurityQuotePage::kQuotePageURLKey, "quotePageURLField", false));
    layout->addWidget(quotes);

    auto *directory = new QGroupBox(qvtLocalizedString(QStringLiteral("Institution Directory")));
    auto *directoryForm = new QFormLayout(directory);
    // The one address field that demands https, and the one a password is tied to. The field's
    // handler compares itself with m_directoryURL when editing ends, so this member must be
    // assigned for an edit to take the path that moves the password.
    m_directoryURL = addressField(kQVTOFXDirectoryBaseURLKey, "directoryURLField", true);
    directoryForm->addRow(qvtLocalizedString(QStringLiteral("Address:")), m_directoryURL);
    m_directoryUser = new QLineEdit(settings().stringForKey(keyOf(kQVTOFXDirectoryUsernameKey)));
    m_directoryUser->setObjectName(QStringLiteral("directoryUsernameField"));
    // An unchanged name returns early, so merely leaving the field does not touch the keyring. The
    // name is captured by value and written inside the callback, because the old identity has to
    // be read before the setting changes.
    connect(m_directoryUser, &QLineEdit::editingFinished, this, [this] {
        const QString user = m_directoryUser->text().trimmed();
        if (user == settings().stringForKey(keyOf(kQVTOFXDirectoryUsernameKey)))
            return;
        directoryIdentityWillChange([user] {
            if (user.isEmpty())
                settings().removeObjectForKey(keyOf(kQVTOFXDirectoryUsernameKey));
            else
                settings().setString(user, keyOf(kQVTOFXDirectoryUsernameKey));
        });
    });
    directoryForm->addRow(qvtLocalizedString(QStringLiteral("User name:")), m_directoryUser);
    m_directoryPassword = new QLineEdit;
    m_directoryPassword->setObjectName(QStringLiteral("directoryPasswordField"));
    m_directoryPassword->setEchoMode(QLineEdit::Password);
    connect(m_directoryPassword, &QLineEdit::editingFinished, this, &QVTOnlinePreferencesPane::storeDirectoryPassword);
    directoryForm->addRow(qvtLocalizedString(QStringLiteral("Password:")), m_directoryPassword);
    directoryForm->addRow(note(qvtLocalizedString(QStringLiteral("The password is kept in your keyring."))));
    // Needs m_directoryPassword, so it comes after the field is created.
    refreshPasswordPlaceholder();
    layout->addWidget(directory);

    layout->addWidget(makeResearchBox());

    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("onlineSettingsMessage"));
    m_message->setWordWrap(true);
    // Refusals quote what the user typed; plain text shows any markup in it literally instead of
    // rendering it.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setStyleSheet(QStringLiteral("color: #b00020"));
    m_message->setVisible(false);
    layout->addWidget(m_message);
    layout->addStretch(1);
}

void QVTOnlinePreferencesPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

// Setting the text from code does not emit editingFinished, so refilling the fields stores
// nothing. A password typed but not yet stored is dropped, as are unfinished research rows and the
// last refusal.
void QVTOnlinePreferencesPane::reload()
{
    for (QLineEdit *field : findChildren<QLineEdit *>()) {
        const QString settingKey = field->property("settingKey").toString();
        // Only fields made by addressField carry the property. The user name and password fields
        // do not, nor does a cell editor open in the table, so they are passed over here.
        if (!settingKey.isEmpty())
            field->setText(settings().stringForKey(settingKey));
    }
    m_directoryUser->setText(settings().stringForKey(keyOf(kQVTOFXDirectoryUsernameKey)));
    m_directoryPassword->clear();
    refreshPasswordPlaceholder();
    loadResearchTable();
    refuse(QString());
}

// Visibility includes the parents, so this is empty while the pane itself is hidden, even if a
// refusal is set.
QString QVTOnlinePreferencesPane::message() const
{
    return m_message->isVisible() ? m_message->text() : QString();
}

// Shows a refusal, or clears and hides the label when the sentence is empty. Successful edits call
// it with an empty string so that an old complaint does not linger.
void QVTOnlinePreferencesPane::refuse(const QString &sentence)
{
    m_message->setText(sentence);
    m_message->setVisible(!sentence.isEmpty());
}

QLineEdit *QVTOnlinePreferencesPane::addressField(const char *settingKey, const char *objectName, bool httpsOnly)
{
    auto *field = new QLineEdit(settings().stringForKey(keyOf(settingKey)));
    field->setObjectName(QString::fromLatin1(objectName));
    field->setProperty("settingKey", keyOf(settingKey));
    field->setPlaceholderText(httpsOnly ? QStringLiteral("https://") : QStringLiteral("https:// or http://"));
    field->setMinimumWidth(320);
    const QString name = keyOf(settingKey);
    // The directory address is checked before anything moves: unchanged text returns, and invalid
    // text goes to acceptAddress just for the message and the restored field, leaving the keyring
    // alone. Valid or empty text is written inside directoryIdentityWillChange. The other
    // addresses have no password and go straight to acceptAddress.
    connect(field, &QLineEdit::editingFinished, this, [this, field, name, httpsOnly] {
        if (field == m_directoryURL) {
            const QString text = field->text().trimmed();
            if (text == settings().stringForKey(name))
                return;
            if (!text.isEmpty() && !isServiceAddress(text, true)) {
                acceptAddress(field, name, true); // refuses
                return;
            }
            directoryIdentityWillChange([this, field, name] { acceptAddress(field, name, true); });
            return;
        }
        acceptAddress(field, name, httpsOnly);
    });
    return field;
}

// Returns true when the setting was written or cleared, false when the text was refused. An empty
// field removes the key, which turns the service off. A refusal leaves the setting untouched and
// puts the stored address back in the field.
bool QVTOnlinePreferencesPane::acceptAddress(QLineEdit *field, const QString &settingKey, bool httpsOnly)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty()) {
        settings().removeObjectForKey(settingKey);
        refuse(QString());
        return true;
    }
    if (!isServiceAddress(text, httpsOnly)) {
        refuse((httpsOnly ? qvtLocalizedString(QStringLiteral("\"%1\" is not an https address; the address stays as it was."))
                          : qvtLocalizedString(
                                QStringLiteral("\"%1\" is not an http or https address; the address stays as it was.")))
                   .arg(text));
        field->setText(settings().stringForKey(settingKey));
        return false;
    }
    settings().setString(text, settingKey);
    // Shows the trimmed form, so the field matches what was stored.
    field->setText(text);
    refuse(QString());
    return true;
}

void QVTOnlinePreferencesPane::directoryIdentityWillChange(const std::function<void()> &change)
{
    // The password belongs to the address and the user name together: it
    // moves with them, or is replaced by one typed at the same time.
    const QVTOFXDirectoryConfiguration before = QVTOFXDirectoryConfiguration::fromUserDefaults();
    // Must run after the snapshot above, which holds the old address, user name and password, and
    // before storePassword, which is given only the password and no identity to file it under.
    change();
    const QString typed = m_directoryPassword->text();
    // A password waiting in the field wins over the kept one. If it was typed before any address
    // existed, storeDirectoryPassword left it in the field, and entering the address then stores
    // it from here.
    const QString carried = typed.isEmpty() ? before.password : typed;
    // Removes the item filed under the old identity, so no copy stays behind there. Without an old
    // address or host there is nothing to look up.
    if (!before.baseURL.isEmpty() && !before.baseURL.host().isEmpty()
        && QVTKeychain::checkForExistanceOfInternetPasswordItem(before.baseURL, before.username))
        QVTKeychain::deleteInternetPasswordItem(before.baseURL, before.username);
    if (!carried.isEmpty())
        QVTOFXDirectoryConfiguration::storePassword(carried);
    m_directoryPassword->clear();
    refreshPasswordPlaceholder();
}

// An empty field means no change, not removal, because the field is emptied after each successful
// store and may finish editing again. When the address is missing or the keyring declines, the
// typed text stays in the field for another try.
void QVTOnlinePreferencesPane::storeDirectoryPassword()
{
    const QString password = m_directoryPassword->text();
    if (password.isEmpty())
        return;
    if (settings().stringForKey(keyOf(kQVTOFXDirectoryBaseURLKey)).isEmpty()) {
        refuse(qvtLocalizedString(QStringLiteral("Enter the directory's address first; the password is kept for it.")));
        return;
    }
    if (!QVTOFXDirectoryConfiguration::storePassword(password)) {
        refuse(qvtLocalizedString(QStringLiteral("The keyring did not take the password; it was not kept.")));
        return;
    }
    m_directoryPassword->clear();
    refuse(QString());
    refreshPasswordPlaceholder();
}

// Tells the user that a password exists without putting it in the field, where it would be taken
// as newly typed.
void QVTOnlinePreferencesPane::refreshPasswordPlaceholder()
{
    const QVTOFXDirectoryConfiguration configuration = QVTOFXDirectoryConfiguration::fromUserDefaults();
    m_directoryPassword->setPlaceholderText(configuration.password.isEmpty()
                                                ? QString()
                                                : qvtLocalizedString(QStringLiteral("Kept in the keyring")));
}

// --- research sites ----------------------------------------------------------------------------

QWidget *QVTOnlinePreferencesPane::makeResearchBox()
{
    auto *box = new QGroupBox(qvtLocalizedString(QStringLiteral("Research")));
    auto *layout = new QVBoxLayout(box);
    m_research = new QTableWidget(0, 2);
    m_research->setObjectName(QStringLiteral("researchSitesTable"));
    m_research->setHorizontalHeaderLabels({qvtLocalizedString(QStringLiteral("Name")),
                                           qvtLocalizedString(QStringLiteral("Address"))});
    m_research->horizontalHeader()->setStretchLastSection(true);
    m_research->verticalHeader()->setVisible(false);
    m_research->setMinimumHeight(110);
    layout->addWidget(m_research);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("+"));
    add->setObjectName(QStringLiteral("addResearchSiteButton"));
    add->setToolTip(qvtLocalizedString(QStringLiteral("Add a research site")));
    auto *remove = new QPushButton(QString::fromUtf8("−"));
    remove->setObjectName(QStringLiteral("removeResearchSiteButton"));
    remove->setToolTip(qvtLocalizedString(QStringLiteral("Remove the selected research site")));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("Research with:"))));
    m_researchChoice = new QComboBox;
    m_researchChoice->setObjectName(QStringLiteral("researchSiteChoice"));
    m_researchChoice->setMinimumContentsLength(14);
    buttons->addWidget(m_researchChoice);
    layout->addLayout(buttons);

    // Fills the table before itemChanged is connected. The message label does not exist yet at
    // this point, and storing the table would write to it.
    loadResearchTable();
    // The new cells are blank, so storing skips the row until both name and address are filled in.
    connect(add, &QPushButton::clicked, this, [this] {
        const int row = m_research->rowCount();
        m_research->insertRow(row);
        m_research->setItem(row, 0, new QTableWidgetItem);
        m_research->setItem(row, 1, new QTableWidgetItem);
        m_research->editItem(m_research->item(row, 0));
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_research->currentRow();
        if (row < 0)
            return;
        // Removing a row emits no itemChanged, so the shortened table has to be stored explicitly.
        m_research->removeRow(row);
        storeResearchTable();
    });
    connect(m_research, &QTableWidget::itemChanged, this, [this] {
        if (!m_loading)
            storeResearchTable();
    });
    // The activated signal comes from user choices only, so refilling the box never rewrites the
    // setting. The "None" entry carries an empty string as data, and choosing it removes the key.
    connect(m_researchChoice, &QComboBox::activated, this, [this](int index) {
        const QString name = m_researchChoice->itemData(index).toString();
        if (name.isEmpty())
            settings().removeObjectForKey(keyOf(kOnlineResourceNameKey));
        else
            settings().setString(name, keyOf(kOnlineResourceNameKey));
    });
    return box;
}

void QVTOnlinePreferencesPane::loadResearchTable()
{
    // Setting items emits itemChanged. Without this flag, the first name placed in a row would
    // trigger a store of the half-filled table over the saved sites.
    m_loading = true;
    const QVariantList resources = onlineResources();
    m_research->setRowCount(int(resources.size()));
    for (int row = 0; row < resources.size(); ++row) {
        const QVariantMap entry = resources.at(row).toMap();
        m_research->setItem(row, 0, new QTableWidgetItem(entry.value(QStringLiteral("name")).toString()));
        m_research->setItem(row, 1, new QTableWidgetItem(entry.value(QStringLiteral("researchURL")).toString()));
    }
    m_loading = false;
    refreshResearchChoice();
}

// Rebuilds the whole list from the table. Of three rows, one complete, one with just a name and
// one with an ftp address, the first is stored, the second is skipped silently and the third is
// named in the message. Skipped and refused rows stay visible until the next reload. Changing a
// stored site's address to an invalid one therefore takes that site out of the settings.
void QVTOnlinePreferencesPane::storeResearchTable()
{
    QVariantList resources;
    QStringList refused;
    for (int row = 0; row < m_research->rowCount(); ++row) {
        // A cell that was never given an item yields null, which is treated as empty text.
        const QString name = m_research->item(row, 0) ? m_research->item(row, 0)->text().trimmed() : QString();
        const QString address = m_research->item(row, 1) ? m_research->item(row, 1)->text().trimmed() : QString();
        if (name.isEmpty() || address.isEmpty())
            continue; // still being typed
        // The security's name is added as a query, so the site's own address has none.
        if (!isServiceAddress(address, false)) {
            refused.append(address);
            continue;
        }
        resources.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("researchURL"), address}});
    }
    if (!refused.isEmpty()) {
        // With several refused addresses, only the first is named.
        refuse(qvtLocalizedString(QStringLiteral("\"%1\" is not an http or https address; the site is not kept."))
                   .arg(refused.first()));
    } else {
        refuse(QString());
    }
    if (resources.isEmpty())
        settings().removeObjectForKey(keyOf(kOnlineResourcesKey));
    else
        settings().setObject(resources, keyOf(kOnlineResourcesKey));
    // Runs after the settings are written, since the box is filled from the stored sites and not
    // from the table.
    refreshResearchChoice();
}

void QVTOnlinePreferencesPane::refreshResearchChoice()
{
    const QSignalBlocker quiet(m_researchChoice);
    m_researchChoice->clear();
    m_researchChoice->addItem(qvtLocalizedString(QStringLiteral("None")), QString());
    for (const QVariant &resource : onlineResources()) {
        const QString name = resource.toMap().value(QStringLiteral("name")).toString();
        m_researchChoice->addItem(name, name);
    }
    // Looks the stored name up in the item data. With sites A and B and B chosen, the index is 2,
    // after "None" and A. Once B is removed, findData gives -1 and the box falls back to 0,
    // "None". The stored name is not changed here, so adding B again selects it again.
    const int chosen = m_researchChoice->findData(settings().stringForKey(keyOf(kOnlineResourceNameKey)));
    m_researchChoice->setCurrentIndex(std::max(chosen, 0));
}
