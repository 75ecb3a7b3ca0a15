#pragma once

#include "QVTScheduleWrapper.h"

#include "core/Error.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

class QVTAccountsPackage;
class QVTPrimaryAccount;
class QVTScheduleMatchTemplate;
class QVTTransactionTemplate;

// Every box of the schedule editor is this size, whatever the window's.
inline constexpr int kQVTScheduleBoxWidth = 204;
inline constexpr int kQVTScheduleBoxHeight = 264;

inline constexpr auto kQVTScheduleEditorErrorDomain = "QVTScheduleMatchTemplateEditorErrorDomain";
enum QVTScheduleEditorErrorCode {
    QVTScheduleEditorNoSuchBox = 1,
    QVTScheduleEditorNoCalendar = 2,
    QVTScheduleEditorNoSuchAccount = 3,
    QVTScheduleEditorBadValue = 4,
};

// What the schedule editor does without its window: one box per schedule
// of a template, edited as copies in a scratch pad; applying writes the
// boxes back into the document's package, with their calendar events, and
// deletes the schedules whose boxes were deleted. Cancelling writes nothing.
//
// Both packages belong to the caller and outlive the session.
class QVTScheduleMatchTemplateEditSession
{
public:
    using Clock = std::function<QDateTime()>;

    // `now` dates new boxes; without one the current date and time.
    QVTScheduleMatchTemplateEditSession(QVTAccountsPackage *accountsPackage, QVTAccountsPackage *scratchPadAccountsPackage,
                                        Clock now = {});
    QVTScheduleMatchTemplateEditSession(const QVTScheduleMatchTemplateEditSession &) = delete;
    QVTScheduleMatchTemplateEditSession &operator=(const QVTScheduleMatchTemplateEditSession &) = delete;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage; }
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPad; }

    // The template's schedules in the document's package, in box order.
    const QList<QVTScheduleMatchTemplate *> &scheduleMatchTemplates() const { return m_scheduleMatchTemplates; }
    void setScheduleMatchTemplates(QList<QVTScheduleMatchTemplate *> schedules);
    QVTTransactionTemplate *transactionTemplate() const { return m_transactionTemplate; }
    void setTransactionTemplate(QVTTransactionTemplate *transactionTemplate) { m_transactionTemplate = transactionTemplate; }

    // Builds the boxes and selects the first; a template without schedules
    // gets one new box. Without a template it asserts and shows nothing.
    void open();

    const QList<QVTScheduleWrapper> &scratchPadScheduleWrappers() const { return m_wrappers; }
    // The selected box, -1 for none.
    int selectionIndex() const { return m_selectionIndex; }
    void setSelectionIndex(int index);
    const QVTScheduleWrapper *selectedScheduleMatchTemplate() const;

    bool edited() const { return m_edited; }
    void setEdited(bool edited) { m_edited = edited; }

    // A new box dated now, in the last active source account, selected.
    const QVTScheduleWrapper *addSchedule();
    // Drops the selected box (its schedule goes on applying); the box at the
    // same place, else the last, is selected. Marks the editor edited, so
    // the host asks before throwing the deletion away.
    bool deleteSchedule();
    // Selects that box and deletes it; a box that is not there is refused.
    bool deleteSchedule(int box, mirvo::Error *error);

    // -- the values of one box; each marks the editor edited
    bool setAddToiCal(int box, bool addToiCal, mirvo::Error *error);
    bool setSelectedCalendar(int box, const QString &calendar, mirvo::Error *error);
    // An active source account of the scratch pad.
    bool setAccount(int box, QVTPrimaryAccount *account, mirvo::Error *error);
    bool setNextDate(int box, const QDateTime &date, mirvo::Error *error);
    bool setRepeatInterval(int box, int interval, mirvo::Error *error);
    bool setRepeatMultiplier(int box, qint64 multiplier, mirvo::Error *error);
    bool setUnlimitedRepeat(int box, bool unlimited, mirvo::Error *error);
    bool setNumberOfPosts(int box, qint64 posts, mirvo::Error *error);
    bool setHasReminderNotification(int box, bool reminder, mirvo::Error *error);

    // Writes the boxes into the document's package (unsaved) and clears the
    // edited flag. Applying again writes the same schedules, none twice.
    void applyChanges();
    // Clears the edited flag; nothing is written.
    void cancel() { m_edited = false; }

private:
    QVTScheduleWrapper makeWrapper(QVTScheduleMatchTemplate *copy) const;
    QVTScheduleMatchTemplate *scheduleOfBox(int box, mirvo::Error *error) const;
    void applyCalendarEvent(const QVTScheduleWrapper &wrapper, QVTScheduleMatchTemplate *counterpart) const;

    QVTAccountsPackage *m_accountsPackage = nullptr;
    QVTAccountsPackage *m_scratchPad = nullptr;
    Clock m_now;
    QList<QVTScheduleMatchTemplate *> m_scheduleMatchTemplates;
    QVTTransactionTemplate *m_transactionTemplate = nullptr;
    QList<QVTScheduleWrapper> m_wrappers;
    // The scratch-pad copy of each schedule shown: only these are deleted
    // when their boxes are.
    QHash<QVTScheduleMatchTemplate *, QVTScheduleMatchTemplate *> m_shownCopies;
    // Boxes added here and already written once: written again, not twice.
    QHash<QVTScheduleMatchTemplate *, QVTScheduleMatchTemplate *> m_writtenBack;
    int m_selectionIndex = -1;
    bool m_edited = false;
};
