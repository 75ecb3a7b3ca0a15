#pragma once

#include "popup/QVTMPopupWindow.h"

#include "calendar/Calendar.h"
#include "core/Error.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace mirvo {
class ManagedObject;
}

// A text field whose value is a date. The arrow keys and the bracket keys
// step the date (up and down open a month calendar under the field, then
// step by weeks; left and right step by days while it is open; "[" and "]"
// step a day back or forward and never appear in the text), a day clicked
// in the calendar is taken at once, and every step is written straight to
// the bound object. Escape closes the calendar.
//
// The field parses nothing itself: its formatter turns text into a value
// and back, and a value that is not a date counts as no date.
class QVTDateTextField : public QLineEdit
{
    Q_OBJECT

public:
    struct Formatter
    {
        std::function<QString(const QVariant &value)> format;
        // An invalid variant when the text is no value.
        std::function<QVariant(const QString &text)> parse;
    };

    explicit QVTDateTextField(QWidget *parent = nullptr);
    ~QVTDateTextField() override;

    void setFormatter(Formatter formatter);
    // The locale's short date: what the field uses until it is given one.
    static Formatter defaultFormatter(const mirvo::Calendar &calendar);

    QVariant objectValue() const { return m_objectValue; }
    // Shows the value and moves an open calendar to it without taking it
    // back as a pick.
    void setObjectValue(const QVariant &value);
    std::optional<QDateTime> dateValue() const;
    // The field's own setter (not QDateTimeEdit's): sets the object value.
    void setDateVaule(const QDateTime &date) { setObjectValue(date); }

    // The user's calendar until one is set.
    mirvo::Calendar calendar() const;
    void setCalendar(const mirvo::Calendar &calendar);

    // The object and key the field writes its date to; the object is not
    // owned and must outlive the binding (bind to nullptr to let go).
    void setValueBinding(mirvo::ManagedObject *object, const QString &key);
    // Shows a refused value's error; a window-modal message box by default.
    void setErrorPresenter(std::function<void(const mirvo::Error &error)> presenter);
    // Writes the date through the binding after the object has validated
    // it; shows the (possibly replaced) value, or presents the error.
    void updateBoundObjects();

    // Steps the calendar's date (the field's when it is closed, today when
    // there is none), shows it selected and writes it to the bound object.
    void changeDateByDay(int days, int weeks, int months, int years);

    bool isPopupDatePickerShowing() const { return m_popup != nullptr; }
    void showPopupDatePicker();
    void hidePopupDatePicker();
    // Attaches the calendar below the field, or above it when below would
    // leave the screen.
    void updatePopupDatePickerPosition();
    QVTMPopupWindow *popupWindow();
    QCalendarWidget *datePicker() const { return m_picker; }
    // Whether a clicked day's delayed close is still to come.
    bool hasPendingHide() const { return m_delayedHide.isActive(); }
    bool isEditingDate() const { return m_editing; }

    // Leaves editing without taking the typed text.
    void abortEditing();
    // Takes the typed text as the value (Return does the same), as a form
    // does before it reads the field.
    void commitEditing();

    // The calendar's attachment point in the field, and its side of it.
    QPointF popupAttachmentPoint(bool above) const;

signals:
    // The value changed: typed and taken, stepped, picked or set.
    void objectValueChanged(const QVariant &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool beginEditingForPopup();
    void syncDateWithPicker(const std::optional<QDateTime> &date);
    void pickerChoseDay(const QDate &day);
    void endEditing();
    // Steps for typed text: "[" one day back, else "]" one forward.
    bool stepForTypedText(const QString &text);
    QDateTime pickerDate() const;
    void keepWindowActive();

    Formatter m_formatter;
    QVariant m_objectValue;
    QString m_textBeforeEdit;
    std::optional<mirvo::Calendar> m_calendar;
    // The popup and the calendar inside it exist exactly while it shows.
    QPointer<QVTMPopupWindow> m_popup;
    QPointer<QCalendarWidget> m_picker;
    QTime m_pickerTime;
    QTimer m_delayedHide;
    bool m_editing = false;
    bool m_destroying = false;
    mirvo::ManagedObject *m_boundObject = nullptr;
    QString m_boundKey;
    std::function<void(const mirvo::Error &error)> m_errorPresenter;
};
