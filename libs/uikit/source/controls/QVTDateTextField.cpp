/*
 * Keeps a date in a line edit and a pop-up month calendar in step. Typed text goes through the
 * formatter's parse function when Return is pressed or editing ends. Steps and calendar clicks
 * build a date directly, store it with setObjectValue, then call updateBoundObjects, so the stored
 * value has to be set before the binding is written. The calendar and its window are built on
 * demand by popupWindow and dropped together by hidePopupDatePicker. While they show, the field
 * keeps the keyboard, and its repaints keep the calendar in place.
 */
#include "controls/QVTDateTextField.h"

#include "popup/QVTMPopupWindow.h"
#include "support/QVTMFlippedGeometry.h"

#include "calendar/DateComponents.h"
#include "store/ManagedObject.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QSignalBlocker>

namespace QVTDateTextFieldDetail {

// A clicked day stays on screen a moment before the calendar closes.
constexpr int kPickedDayHideDelayMs = 200;
constexpr float kPopupDistance = 5.0f;

void presentInMessageBox(QWidget *field, const mirvo::Error &error)
{
    // Parented to the field's window and opened with open(), which returns at once, so the step
    // that was refused finishes while the box is showing. It deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), error.localizedDescription(), QMessageBox::Ok,
                                field->window());
    box->setInformativeText(error.localizedRecoverySuggestion());
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace QVTDateTextFieldDetail

QVTDateTextField::QVTDateTextField(QWidget *parent)
    : QLineEdit(parent)
    , m_formatter(defaultFormatter(mirvo::Calendar::current()))
{
    m_delayedHide.setSingleShot(true);
    m_delayedHide.setInterval(QVTDateTextFieldDetail::kPickedDayHideDelayMs);
    connect(&m_delayedHide, &QTimer::timeout, this, &QVTDateTextField::hidePopupDatePicker);
    m_errorPresenter = [this](const mirvo::Error &error) { QVTDateTextFieldDetail::presentInMessageBox(this, error); };
    // Brackets that arrive another way (a menu's paste, a drop, an input
    // method) are taken back out and step the date as typed ones do.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &edited) {
        // textEdited is not emitted by setText, so neither restoring the old text nor showing the
        // stepped date comes back here.
        if (!edited.contains(QLatin1Char('[')) && !edited.contains(QLatin1Char(']'))) {
            m_textBeforeEdit = edited;
            return;
        }
        setText(m_textBeforeEdit);
        stepForTypedText(edited);
    });
    // Return takes the typed date, so a form's default button reads it.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        // Text set by the program or by a step is not modified, so Return leaves it alone instead
        // of parsing it back.
        if (isModified() && m_formatter.parse) {
            setObjectValue(m_formatter.parse(text()));
            setModified(false);
        }
    });
}

QVTDateTextField::~QVTDateTextField()
{
    m_delayedHide.stop();
    // The window may be going too: leave its activation alone.
    m_destroying = true;
    // Besides hiding the window, this cuts the calendar's connection to the field, as the window
    // itself is deleted later.
    hidePopupDatePicker();
}

QVTDateTextField::Formatter QVTDateTextField::defaultFormatter(const mirvo::Calendar &calendar)
{
    // Both functions hold their own copy of the zone, so a formatter keeps the zone of the
    // calendar it was made from, even after setCalendar.
    const QTimeZone zone = calendar.timeZone();
    Formatter formatter;
    formatter.format = [zone](const QVariant &value) {
        if (value.typeId() != QMetaType::QDateTime)
            return value.toString();
        // The day is the one in the captured zone: 23:30 UTC on 4 March shows as 5 March where the
        // zone is an hour ahead.
        return QLocale().toString(value.toDateTime().toTimeZone(zone).date(), QLocale::ShortFormat);
    };
    formatter.parse = [zone](const QString &text) {
        const QString trimmed = text.trimmed();
        QDate date = QLocale().toDate(trimmed, QLocale::ShortFormat);
        if (!date.isValid())
            date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return QVariant();
        // Text has no time, so noon is taken. Read in a zone less than twelve hours away, it is
        // still the same day, which midnight would not be.
        return QVariant(QDateTime(date, QTime(12, 0), zone));
    };
    return formatter;
}

void QVTDateTextField::setFormatter(Formatter formatter)
{
    // The stored value is shown anew in the new format, replacing typed text not yet taken.
    // Without a format function the variant's own string is used.
    m_formatter = std::move(formatter);
    setText(m_formatter.format ? m_formatter.format(m_objectValue) : m_objectValue.toString());
}

void QVTDateTextField::setObjectValue(const QVariant &value)
{
    // Compared before the value is overwritten. Setting an equal value still rewrites the text but
    // emits nothing.
    const bool changed = value != m_objectValue;
    m_objectValue = value;
    // With the default formatter, text that could not be parsed arrives as an invalid variant and
    // leaves the field empty.
    setText(m_formatter.format ? m_formatter.format(value) : value.toString());
    m_textBeforeEdit = text();
    syncDateWithPicker(dateValue());
    // Emitted last, so a listener finds the text and an open calendar already at the new value.
    if (changed)
        emit objectValueChanged(m_objectValue);
}

void QVTDateTextField::commitEditing()
{
    endEditing();
}

std::optional<QDateTime> QVTDateTextField::dateValue() const
{
    // The type is checked first because QVariant would also convert a string such as "2024-03-05",
    // and a string is no date here.
    if (m_objectValue.typeId() != QMetaType::QDateTime || !m_objectValue.toDateTime().isValid())
        return std::nullopt;
    return m_objectValue.toDateTime();
}

mirvo::Calendar QVTDateTextField::calendar() const
{
    return m_calendar ? *m_calendar : mirvo::Calendar::current();
}

void QVTDateTextField::setCalendar(const mirvo::Calendar &calendar)
{
    m_calendar = calendar;
    // The calendar counts weekdays from Sunday as 1, Qt from Monday as 1: 1 becomes 6 % 7 + 1 = 7
    // (Sunday), 2 becomes 7 % 7 + 1 = 1 (Monday).
    if (m_picker)
        m_picker->setFirstDayOfWeek(Qt::DayOfWeek((calendar.firstWeekday() + 5) % 7 + 1));
}

void QVTDateTextField::setValueBinding(mirvo::ManagedObject *object, const QString &key)
{
    // Binding moves no data in either direction; the field keeps its value until it is set or
    // stepped.
    m_boundObject = object;
    m_boundKey = key;
}

void QVTDateTextField::setErrorPresenter(std::function<void(const mirvo::Error &error)> presenter)
{
    // With an empty function, a refused value is dropped without any message.
    m_errorPresenter = std::move(presenter);
}

void QVTDateTextField::updateBoundObjects()
{
    if (!m_boundObject || m_boundKey.isEmpty())
        return;
    // Validation works on a copy, so a refusal leaves the field showing the value it had and the
    // object unwritten.
    QVariant value = m_objectValue;
    mirvo::Error error;
    if (!m_boundObject->validateValue(m_boundKey, value, &error)) {
        if (m_errorPresenter)
            m_errorPresenter(error);
        return;
    }
    if (!m_boundObject->setValue(m_boundKey, value, &error)) {
        if (m_errorPresenter)
            m_errorPresenter(error);
        return;
    }
    // Validation may have replaced the value.
    if (value != m_objectValue)
        setObjectValue(value);
}

QDateTime QVTDateTextField::pickerDate() const
{
    // The calendar widget knows only a day, so the time comes from m_pickerTime. Call this only
    // while m_picker exists.
    return QDateTime(m_picker->selectedDate(), m_pickerTime, calendar().timeZone());
}

void QVTDateTextField::changeDateByDay(int days, int weeks, int months, int years)
{
    // With no date to start from, steps count from today.
    QDateTime from;
    // An open calendar is the starting point even when the field has no value yet; it then stands
    // at the day it was opened on. Typed text not yet taken is not consulted and gets replaced.
    if (m_picker)
        from = pickerDate();
    else if (const auto date = dateValue())
        from = *date;
    else
        from = QDateTime::currentDateTime();
    mirvo::DateComponents step;
    // Weeks are folded into days, in 64 bits so the product cannot overflow: one week back is 0 +
    // 7 * -1 = -7.
    step.day = days + 7 * qint64(weeks);
    step.month = months;
    step.year = years;
    setDateVaule(calendar().dateByAddingComponents(step, from));
    updateBoundObjects();
    // setText drops the selection. Selecting everything again lets the next typed character
    // replace the date.
    selectAll();
}

void QVTDateTextField::syncDateWithPicker(const std::optional<QDateTime> &date)
{
    if (!m_picker || !date)
        return;
    // Moving the calendar is no pick.
    const QSignalBlocker blocker(m_picker);
    // Day and time are split in the calendar's zone, the same zone pickerDate joins them in, so
    // the instant survives the round trip. Without a date the calendar stays where it is.
    const QDateTime local = date->toTimeZone(calendar().timeZone());
    m_pickerTime = local.time();
    m_picker->setSelectedDate(local.date());
}

QPointF QVTDateTextField::popupAttachmentPoint(bool above) const
{
    // Half way along the field's bottom edge, or along its top edge, with y
    // counted from the bottom.
    const QPointF unflipped(width() / 2.0, above ? height() : 0);
    // In a field 120 wide and 22 high, the point before flipping is (60, 0) for below and (60, 22)
    // for above.
    return qvtmFlippedPoint(unflipped, height());
}

QVTMPopupWindow *QVTDateTextField::popupWindow()
{
    // A day clicked and then Escape leaves the timer running; without this stop it would close a
    // calendar reopened within the 200 ms.
    m_delayedHide.stop();
    if (m_popup)
        return m_popup;
    if (!m_picker) {
        auto *picker = new QCalendarWidget;
        picker->setGridVisible(false);
        picker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        picker->setFocusPolicy(Qt::NoFocus);
        picker->setFirstDayOfWeek(Qt::DayOfWeek((calendar().firstWeekday() + 5) % 7 + 1));
        picker->resize(picker->sizeHint());
        // Connected to clicked, not to a change of selection, so stepping with the keys never
        // starts the delayed close.
        connect(picker, &QCalendarWidget::clicked, this, &QVTDateTextField::pickerChoseDay);
        m_picker = picker;
    }
    // Opening on today only places the calendar. The field's own value stays empty until a step or
    // a click.
    const QDateTime start = dateValue().value_or(QDateTime::currentDateTime()).toTimeZone(calendar().timeZone());
    {
        const QSignalBlocker blocker(m_picker);
        m_pickerTime = start.time();
        m_picker->setSelectedDate(start.date());
    }
    QWidget *window = this->window();
    const QPointF point = mapTo(window, popupAttachmentPoint(false).toPoint());
    auto *popup = new QVTMPopupWindow(m_picker, point, window, QVTMPositionBottom, QVTDateTextFieldDetail::kPopupDistance);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setHasArrow(0);
    popup->setCornerRadius(0);
    // Lets eventFilter notice when the window gets activated in spite of the attribute above.
    popup->installEventFilter(this);
    m_popup = popup;
    return popup;
}

void QVTDateTextField::updatePopupDatePickerPosition()
{
    if (!m_popup)
        return;
    QWidget *window = this->window();
    const QPointF below = mapTo(window, popupAttachmentPoint(false).toPoint());
    // Every redraw of the field asks again; an unchanged place needs no new layout.
    if (m_popup->side() == QVTMPositionBottom && m_popup->point() == below)
        return;
    m_popup->setPoint(below, QVTMPositionBottom, window);
    // Without room below, the pop-up would take the side above the field's
    // bottom edge and cover the field: it goes above its top edge instead.
    if (m_popup->side() != QVTMPositionBottom)
        m_popup->setPoint(mapTo(window, popupAttachmentPoint(true).toPoint()), QVTMPositionTop, window);
}

bool QVTDateTextField::beginEditingForPopup()
{
    // A read-only field can have the focus without editing, so this is the test that keeps its
    // calendar shut.
    if (isReadOnly() || !isEnabled())
        return false;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    return hasFocus();
}

void QVTDateTextField::showPopupDatePicker()
{
    if (m_popup)
        return;
    if (!hasFocus()) {
        setFocus(Qt::OtherFocusReason);
        if (!hasFocus())
            return;
    }
    if (!m_editing && !beginEditingForPopup())
        return;
    QVTMPopupWindow *popup = popupWindow();
    // Placed before it is shown, so it does not appear in one spot and jump to another.
    updatePopupDatePickerPosition();
    popup->show();
    popup->raise();
    keepWindowActive();
}

bool QVTDateTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && qobject_cast<QVTMPopupWindow *>(watched))
        keepWindowActive();
    return QLineEdit::eventFilter(watched, event);
}

void QVTDateTextField::keepWindowActive()
{
    // The calendar never takes the keyboard from the field: where the window
    // system activated it anyway (or left no window active when it went),
    // the field's window becomes the active one again.
    QWidget *active = QApplication::activeWindow();
    // When some other window is active, such as an error's message box, it is left alone.
    if (!active || (m_popup && active == m_popup))
        window()->activateWindow();
}

void QVTDateTextField::hidePopupDatePicker()
{
    if (!m_popup)
        return;
    QVTMPopupWindow *popup = m_popup;
    // Cleared before the window is hidden: hiding can move focus and lead back here through
    // endEditing, and that nested call must find nothing to close.
    m_popup = nullptr;
    if (m_picker) {
        disconnect(m_picker, nullptr, this, nullptr);
        m_picker = nullptr;
    }
    // Read before hiding, since afterwards the pop-up is no longer the active window.
    const bool wasActive = QApplication::activeWindow() == popup;
    popup->hide();
    // The calendar goes with the window; a click may still be on its way.
    popup->deleteLater();
    if (!m_destroying && (wasActive || !QApplication::activeWindow()))
        keepWindowActive();
}

void QVTDateTextField::pickerChoseDay(const QDate &day)
{
    // A click changes the day and keeps the time: 09:30 on the 4th becomes 09:30 on the 12th.
    setDateVaule(QDateTime(day, m_pickerTime, calendar().timeZone()));
    updateBoundObjects();
    // A second click within the delay starts it over.
    m_delayedHide.start();
}

bool QVTDateTextField::stepForTypedText(const QString &text)
{
    // However many brackets the text holds, it makes one step: "]]" is one day forward, and "[5]"
    // one day back. True tells the caller the text is used up.
    if (text.contains(QLatin1Char('['))) {
        changeDateByDay(-1, 0, 0, 0);
        return true;
    }
    if (text.contains(QLatin1Char(']'))) {
        changeDateByDay(1, 0, 0, 0);
        return true;
    }
    return false;
}

void QVTDateTextField::keyPressEvent(QKeyEvent *event)
{
    const bool showing = isPopupDatePickerShowing();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The first press only opens the calendar; the next one moves by a week.
        if (!showing)
            showPopupDatePicker();
        else
            changeDateByDay(0, event->key() == Qt::Key_Up ? -1 : 1, 0, 0);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (showing) {
            changeDateByDay(event->key() == Qt::Key_Left ? -1 : 1, 0, 0, 0);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (showing) {
            hidePopupDatePicker();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Checked before the paste happens, because the key event's own text does not hold the
    // clipboard's contents.
    if (event->matches(QKeySequence::Paste) && stepForTypedText(QApplication::clipboard()->text())) {
        event->accept();
        return;
    }
    if (!event->text().isEmpty() && stepForTypedText(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QVTDateTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_editing = !isReadOnly();
}

void QVTDateTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar's window taking activation (by a click into it, or
    // because the window system activates what is shown) ends no editing.
    const auto *calendarWindow = qobject_cast<const QVTMPopupWindow *>(QApplication::activeWindow());
    // Only a calendar belonging to this field's window counts; for one of another window, editing
    // ends as usual.
    if (calendarWindow && calendarWindow->parentWindow() == window())
        return;
    endEditing();
}

void QVTDateTextField::endEditing()
{
    // Unmodified text is not parsed back, as that would lose what the text does not show: with the
    // default formatter 09:30 would turn into 12:00.
    if (m_editing && isModified() && m_formatter.parse)
        setObjectValue(m_formatter.parse(text()));
    syncDateWithPicker(dateValue());
    hidePopupDatePicker();
    m_editing = false;
}

void QVTDateTextField::abortEditing()
{
    // Cleared first, so the focus loss caused by clearFocus finds no editing to end and takes no
    // text.
    m_editing = false;
    hidePopupDatePicker();
    setText(m_formatter.format ? m_formatter.format(m_objectValue) : m_objectValue.toString());
    clearFocus();
}

void QVTDateTextField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!m_popup || !m_popup->isVisible())
        return;
    // Scrolled partly out of view, the field lets its calendar go.
    if (visibleRegion().boundingRect() == rect())
        updatePopupDatePickerPosition();
    else
        hidePopupDatePicker();
}
