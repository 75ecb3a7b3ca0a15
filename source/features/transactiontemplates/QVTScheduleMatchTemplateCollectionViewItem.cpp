/*
 * Builds the controls for one schedule of an edit session and passes each edit straight to that
 * session. The constructor lays out the controls, fills them through load() and only then connects
 * them to the session. Each handler calls a session setter for m_box and hands the result to
 * changed(), which emits edited() if the value was accepted. Presses and focus, on the box or in
 * its controls, come out as clicked(). The handlers use the session without a check, so it has to
 * outlive the box.
 */
#include "QVTScheduleMatchTemplateCollectionViewItem.h"
#include "localization/QVTCountedUnitTitles.h"

#include "QVTEditorSupport.h"
#include "QVTScheduleMatchTemplateEditSession.h"

#include "calendar/Calendar.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include "controls/QVTDateTextField.h"

#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

// The box number is a zero-based index that has to be in range, since load() looks it up with
// at(). The title counts from one: box 0 reads "Schedule 1".
QVTScheduleMatchTemplateCollectionViewItem::QVTScheduleMatchTemplateCollectionViewItem(
    QVTScheduleMatchTemplateEditSession *session, int box, QWidget *parent)
    : QVTScheduleBox(parent)
    , m_session(session)
    , m_box(box)
{
    setFixedSize(kQVTScheduleBoxWidth, kQVTScheduleBoxHeight);
    setTitle(qvtEditorText("Schedule %1").arg(box + 1));
    auto *layout = new QVBoxLayout(this);
    // The controls start 8 below the title. That edge follows from the font and border width at
    // this moment; a later change to either does not move the controls.
    layout->setContentsMargins(8, int(titleRect().bottom()) + 8, 8, 8);
    layout->setSpacing(4);

    auto small = [](QWidget *widget) {
        widget->setAttribute(Qt::WA_MacSmallSize);
        return widget;
    };
    layout->addWidget(new QLabel(qvtEditorText("Post to:")));
    m_account = new QComboBox;
    m_account->setObjectName(QStringLiteral("accountPopUp"));
    layout->addWidget(small(m_account));

    // The row and its widgets have no parent yet; adding the row to the box's own layout makes the
    // box their parent, so it deletes them and findChildren() finds them.
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(qvtEditorText("Next:")));
    m_date = new QVTDateTextField;
    m_date->setObjectName(QStringLiteral("dateField"));
    dateRow->addWidget(m_date, 1);
    layout->addLayout(dateRow);

    auto *everyRow = new QHBoxLayout;
    everyRow->addWidget(new QLabel(qvtEditorText("Every")));
    m_multiplier = new QSpinBox;
    m_multiplier->setObjectName(QStringLiteral("multiplierField"));
    m_multiplier->setRange(1, 999);
    everyRow->addWidget(m_multiplier);
    m_interval = new QComboBox;
    m_interval->setObjectName(QStringLiteral("intervalPopUp"));
    // In the order of the stored interval numbers.
    static constexpr const char *kUnits[] = {"Weeks", "Two Weeks", "Months", "Quarters", "Years", "Days"};
    for (const char *name : kUnits)
        m_interval->addItem(qvtEditorText(name));
    qvtKeepUnitTitlesCounted(m_interval, m_multiplier, [](int item, int number) {
        return qvtCountedUnitTitle(kUnits[item], number, [](const char *english) { return qvtEditorText(english); });
    });
    everyRow->addWidget(m_interval, 1);
    layout->addLayout(everyRow);

    m_unlimited = new QCheckBox(qvtEditorText("Repeat without end"));
    m_unlimited->setObjectName(QStringLiteral("unlimitedCheckBox"));
    layout->addWidget(m_unlimited);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(qvtEditorText("Post")));
    m_count = new QSpinBox;
    m_count->setObjectName(QStringLiteral("countField"));
    m_count->setRange(0, 9999);
    countRow->addWidget(m_count);
    countRow->addWidget(new QLabel(qvtEditorText("more times")), 1);
    layout->addLayout(countRow);

    m_reminder = new QCheckBox(qvtEditorText("Confirm before posting"));
    m_reminder->setObjectName(QStringLiteral("reminderCheckBox"));
    layout->addWidget(m_reminder);
    m_addToiCal = new QCheckBox(qvtEditorText("Show in calendar:"));
    m_addToiCal->setObjectName(QStringLiteral("calendarCheckBox"));
    layout->addWidget(m_addToiCal);
    m_calendar = new QComboBox;
    m_calendar->setObjectName(QStringLiteral("calendarPopUp"));
    layout->addWidget(small(m_calendar));
    layout->addStretch(1);

    // Has to come before the connections: valueChanged and toggled also fire for changes made by
    // code, and the handlers call the session before changed() looks at m_loading, so the flag
    // alone would not stop loading from writing back.
    load();

    connect(m_account, &QComboBox::activated, this, [this](int index) {
        changed(m_session->setAccount(m_box, m_accountChoices.value(index, nullptr), nullptr));
    });
    connect(m_date, &QVTDateTextField::objectValueChanged, this, [this](const QVariant &value) {
        if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
            return;
        const QDate day = value.toDateTime().date();
        const QVTScheduleWrapper &wrapper = m_session->scratchPadScheduleWrappers().at(m_box);
        const QTimeZone zone = m_session->scratchPadAccountsPackage()->packageCalendar().timeZone();
        // The day changes; the time of day the schedule posts at stays.
        const QDateTime old = wrapper.schedule->nextDate().toTimeZone(zone);
        // A schedule at 21:00 on the 4th, moved to the 10th, becomes 21:00 on the 10th in the
        // package's time zone. Without a valid old date the time is midnight.
        changed(m_session->setNextDate(m_box, QDateTime(day, old.isValid() ? old.time() : QTime(0, 0), zone), nullptr));
    });
    connect(m_multiplier, &QSpinBox::valueChanged, this,
            [this](int value) { changed(m_session->setRepeatMultiplier(m_box, value, nullptr)); });
    // The row number is passed on as the interval number, and load() selects the row the same way,
    // so reordering kUnits would change what a stored interval shows as.
    connect(m_interval, &QComboBox::activated, this,
            [this](int index) { changed(m_session->setRepeatInterval(m_box, index, nullptr)); });
    connect(m_unlimited, &QCheckBox::toggled, this, [this](bool on) {
        m_count->setEnabled(!on);
        changed(m_session->setUnlimitedRepeat(m_box, on, nullptr));
    });
    connect(m_count, &QSpinBox::valueChanged, this,
            [this](int value) { changed(m_session->setNumberOfPosts(m_box, value, nullptr)); });
    connect(m_reminder, &QCheckBox::toggled, this,
            [this](bool on) { changed(m_session->setHasReminderNotification(m_box, on, nullptr)); });
    connect(m_addToiCal, &QCheckBox::toggled, this, [this](bool on) {
        m_calendar->setEnabled(on);
        changed(m_session->setAddToiCal(m_box, on, nullptr));
    });
    connect(m_calendar, &QComboBox::activated, this, [this](int index) {
        changed(m_session->setSelectedCalendar(m_box, m_calendar->itemText(index), nullptr));
    });
    // Runs after the controls are built, because widgets added later would not be watched.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Pop-up items are appended without clearing, so this expects empty pop-ups.
void QVTScheduleMatchTemplateCollectionViewItem::load()
{
    m_loading = true;
    const QVTScheduleWrapper &wrapper = m_session->scratchPadScheduleWrappers().at(m_box);
    const QVTScheduleMatchTemplate *schedule = wrapper.schedule;
    QVTAccountsPackage *package = m_session->scratchPadAccountsPackage();
    m_accountChoices = package->orderedActiveSourceAccounts();
    for (const QVTPrimaryAccount *account : std::as_const(m_accountChoices))
        m_account->addItem(account->fullName());
    // An account missing from the choices gives -1, which leaves the pop-up without a selection.
    m_account->setCurrentIndex(int(m_accountChoices.indexOf(schedule->account())));
    const QTimeZone zone = package->packageCalendar().timeZone();
    // Shows the day as the package's time zone counts it: 02:00 UTC on the 5th is still the 4th
    // where clocks are five hours behind. The noon is only for the field; the handler reads back
    // just the day.
    if (schedule->nextDate().isValid())
        m_date->setObjectValue(QDateTime(schedule->nextDate().toTimeZone(zone).date(), QTime(12, 0)));
    // Clamped before the cast, so a huge number cannot wrap to a negative int. A stored 5000 shows
    // as 999, and loading leaves the 5000 in the schedule.
    m_multiplier->setValue(int(std::min<quint64>(schedule->repeatMultiplier(), 999)));
    m_interval->setCurrentIndex(int(schedule->repeatInterval()));
    m_unlimited->setChecked(schedule->unlimitedRepeat());
    m_count->setValue(int(std::min<quint64>(schedule->numberOfPosts(), 9999)));
    // Set by hand, since the toggled handler is not connected yet.
    m_count->setEnabled(!schedule->unlimitedRepeat());
    m_reminder->setChecked(schedule->hasReminderNotification());
    m_calendar->addItems(wrapper.calendars);
    m_calendar->setCurrentText(wrapper.selectedCalendar);
    m_calendar->setEnabled(wrapper.addToiCal);
    m_addToiCal->setChecked(wrapper.addToiCal);
    // Without a calendar there is nowhere to put an event: the box says so.
    const bool noCalendar = wrapper.calendars.isEmpty();
    m_addToiCal->setEnabled(!noCalendar);
    m_addToiCal->setToolTip(noCalendar ? tr("There is no calendar yet: choose or make a calendar folder in Preferences.")
                                       : QString());
    m_calendar->setPlaceholderText(noCalendar ? tr("See Preferences") : QString());
    m_loading = false;
}

void QVTScheduleMatchTemplateCollectionViewItem::changed(bool accepted)
{
    if (m_loading)
        return;
    if (accepted)
        emit edited();
}

void QVTScheduleMatchTemplateCollectionViewItem::mousePressEvent(QMouseEvent *event)
{
    // The base call follows the signal, so a slot must not delete this item directly.
    emit clicked(this);
    QVTScheduleBox::mousePressEvent(event);
}

bool QVTScheduleMatchTemplateCollectionViewItem::eventFilter(QObject *watched, QEvent *event)
{
    // A click into a control selects its box too.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)
        emit clicked(this);
    // Passes the event on, so the control still acts on it. One click can emit clicked() twice,
    // for the press and for the focus it brings, so slots have to bear repeats.
    return QVTScheduleBox::eventFilter(watched, event);
}
