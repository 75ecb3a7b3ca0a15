#pragma once

#include "QVTScheduleBox.h"

class QCheckBox;
class QComboBox;
class QVTDateTextField;
class QSpinBox;
class QVTPrimaryAccount;
class QVTScheduleMatchTemplateEditSession;

// One box of the schedule editor: the account, next date, interval and
// count, confirmation and calendar choices of one schedule. Every change
// goes through the editor's session, into its scratch-pad schedule.
class QVTScheduleMatchTemplateCollectionViewItem : public QVTScheduleBox
{
    Q_OBJECT

public:
    QVTScheduleMatchTemplateCollectionViewItem(QVTScheduleMatchTemplateEditSession *session, int box,
                                               QWidget *parent = nullptr);

    int box() const { return m_box; }
    QComboBox *accountPopUp() const { return m_account; }
    QVTDateTextField *dateField() const { return m_date; }
    QComboBox *intervalPopUp() const { return m_interval; }
    QSpinBox *multiplierField() const { return m_multiplier; }
    QCheckBox *unlimitedCheckBox() const { return m_unlimited; }
    QSpinBox *countField() const { return m_count; }
    QCheckBox *reminderCheckBox() const { return m_reminder; }
    QCheckBox *calendarCheckBox() const { return m_addToiCal; }
    QComboBox *calendarPopUp() const { return m_calendar; }

signals:
    void clicked(QVTScheduleMatchTemplateCollectionViewItem *item);
    // A value of the schedule changed.
    void edited();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void changed(bool accepted);

    QVTScheduleMatchTemplateEditSession *m_session = nullptr;
    int m_box = 0;
    QList<QVTPrimaryAccount *> m_accountChoices;
    QComboBox *m_account = nullptr;
    QVTDateTextField *m_date = nullptr;
    QSpinBox *m_multiplier = nullptr;
    QComboBox *m_interval = nullptr;
    QCheckBox *m_unlimited = nullptr;
    QSpinBox *m_count = nullptr;
    QCheckBox *m_reminder = nullptr;
    QCheckBox *m_addToiCal = nullptr;
    QComboBox *m_calendar = nullptr;
    bool m_loading = false;
};
