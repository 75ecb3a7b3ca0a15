#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that asks how a file writes its dates when they do not tell: a
// date text of the file, a pop-up of formats (dd/mm/yyyy and the like) and a
// field for a format of one's own. It hands back the choice as a date
// pattern (d/M/yyyy), or nothing when cancelled, with the caller's context.
class QVTDateFormatChooserWindowController : public QDialog
{
    Q_OBJECT

public:
    using EndCallback = std::function<void(QVTDateFormatChooserWindowController *chooser,
                                           const std::optional<QString> &dateFormat, const QVariant &context)>;

    explicit QVTDateFormatChooserWindowController(const QString &sampleDate, QWidget *parent = nullptr);

    QString sampleDate() const { return m_sampleDate; }
    bool customDateFormat() const { return m_customDateFormat; }
    void setCustomDateFormat(bool custom);

    void beginSheetModalForWindow(QWidget *parentWindow, EndCallback end, QVariant context = {});
    // The buttons: end the sheet with return code 1 and 0. OK does nothing
    // while the custom field is chosen and empty.
    void ok();
    void cancel();

    // The format as a pattern: the field's text as it stands (typing in
    // progress included) or the pop-up's title, "d/M/yy" when there is
    // neither; nothing while the custom field is chosen and empty.
    std::optional<QString> chosenDateFormat() const;
    static QString convertTo10_6AndUpFormat(const QString &format);

    QComboBox *popUpButton() const { return m_popUpButton; }
    QLineEdit *customDateFormatField() const { return m_customDateFormatField; }
    QCheckBox *customDateFormatCheckBox() const { return m_customCheckBox; }
    QPushButton *okButton() const { return m_okButton; }

protected:
    void accept() override;
    void reject() override;

private:
    void updateControls();
    void endSheet(int returnCode);

    QString m_sampleDate;
    bool m_customDateFormat = false;
    QLabel *m_sampleLabel = nullptr;
    QComboBox *m_popUpButton = nullptr;
    QCheckBox *m_customCheckBox = nullptr;
    QLineEdit *m_customDateFormatField = nullptr;
    QPushButton *m_okButton = nullptr;
    EndCallback m_end;
    QVariant m_context;
    bool m_running = false;
};
