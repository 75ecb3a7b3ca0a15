#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// The Online page of Preferences: the addresses of the quote service and
// its price history, of a security's quote page and of the institution
// directory with its user name and password (the password goes into the
// keychain, never into the settings), and the web sites a security can be
// researched on with the one chosen. Everything is empty out of the box:
// the program ships no address.
//
// An address is taken when the field is left: an empty one clears the
// setting, a whole http or https address (https only for the directory,
// which is sent a password) replaces it, anything else is refused in one
// sentence and the setting stays as it was.
class QVTOnlinePreferencesPane : public QWidget
{
    Q_OBJECT

public:
    explicit QVTOnlinePreferencesPane(QWidget *parent = nullptr);

    // The one sentence of the last refusal; empty while all is well.
    QString message() const;

protected:
    // The fields follow the settings each time the page is shown.
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    QLineEdit *addressField(const char *key, const char *objectName, bool httpsOnly);
    bool acceptAddress(QLineEdit *field, const QString &key, bool httpsOnly);
    void directoryIdentityWillChange(const std::function<void()> &change);
    void storeDirectoryPassword();
    void refreshPasswordPlaceholder();
    QWidget *makeResearchBox();
    void loadResearchTable();
    void storeResearchTable();
    void refreshResearchChoice();
    void refuse(const QString &sentence);

    QLineEdit *m_directoryURL = nullptr;
    QLineEdit *m_directoryUser = nullptr;
    QLineEdit *m_directoryPassword = nullptr;
    QTableWidget *m_research = nullptr;
    QComboBox *m_researchChoice = nullptr;
    QLabel *m_message = nullptr;
    bool m_loading = false;
};
