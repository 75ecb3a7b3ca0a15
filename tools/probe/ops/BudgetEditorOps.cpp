// The budget editors as their windows run them:
//   {"op":"budget.editBudget","path","budget","name","tick":[account]|"none","end":"save|cancel"}
//     → {"nodesAtOpen":[{"account","selected"}],"error","name","sourceAccounts"}
//   {"op":"budget.editItem","path","budget","now","visiblePeriodIndex","item":id,
//    "set":{"paymentAmount","itemPeriod","itemFrequency","paymentIntervalDue"},"end":"save|cancel"}
//     → {"frequencyItems":[{"title","tag"}],"dueItems","dueEnabled","lineItems":[id],"item":{…},"undoActionName","error"}
//   {"op":"budget.newItem","path","budget","now","choose":title,"set":{…,"expense"},"end":"save|cancel"}
//     → {"menu":[title or "-"],"canChangeExpense","frequencyItems","dueItems","itemSaved":{…}|null,"error"}
#include "BudgetOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTBudgetEditorSession.h"
#include "QVTBudgetItemEditorSession.h"
#include "QVTNewBudgetItemSession.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetAccount.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

using mirvo::Decimal;
using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Runs the budget editor, the envelope editor and the new-envelope sheet from a request and
// reports what each showed and left behind. An operation opens the document, finds the budget,
// reads how the session is to end, applies the requested changes and then saves or lets the
// session go. Malformed requests fail the operation, while a value the editor refuses goes into
// the answer's "error". The two envelope operations also need a budget controller, which must
// release the budget before the document is closed or saved.
QJsonArray describeChoices(const QList<QVTBudgetDueItem> &items)
{
    QJsonArray list;
    for (const QVTBudgetDueItem &item : items)
        list.append(QJsonObject{{QStringLiteral("title"), item.title}, {QStringLiteral("tag"), item.tag}});
    return list;
}

// Takes a null item and answers JSON null, which budgetNewItem relies on when nothing was saved.
// An item without an account still gets its other settings described.
QJsonValue describeSettings(const QVTBudgetItem *item)
{
    if (!item)
        return QJsonValue();
    const QVTAccount *account = item->account();
    return QJsonObject{{QStringLiteral("uniqueID"), item->uniqueID()},
                       {QStringLiteral("account"), account ? QJsonValue(account->fullName()) : QJsonValue()},
                       {QStringLiteral("expense"), item->isExpense()},
                       {QStringLiteral("paymentAmount"), probeDecimalJson(item->paymentAmount())},
                       {QStringLiteral("itemPeriod"), qint64(item->itemPeriod())},
                       {QStringLiteral("itemFrequency"), item->itemFrequency()},
                       {QStringLiteral("paymentIntervalDue"), item->storedPaymentIntervalDue()},
                       {QStringLiteral("accumulatesBalance"), item->accumulatesBalance()}};
}

// A missing "end", or one that is not text, counts as "save"; other text than the two words is an
// error. An empty result thus means that the error has been set.
std::optional<QString> readEnd(const QJsonObject &request, Error *error)
{
    const QString end = request.value(QLatin1String("end")).toString(QStringLiteral("save"));
    if (end == QLatin1String("save") || end == QLatin1String("cancel"))
        return end;
    *error = probeMalformed(QStringLiteral("\"end\" is \"save\" or \"cancel\""));
    return std::nullopt;
}

// The settings an editor's controls set, in the order a person sets them;
// a refused value is the answer's error and stops there.
struct ItemSettings
{
    // An empty field means that the request did not set it, and that control is then left alone.
    // The three whole numbers share one type so that readSettings can fill them in one loop.
    std::optional<qint64> itemPeriod, itemFrequency, paymentIntervalDue;
    std::optional<Decimal> paymentAmount;
    std::optional<bool> expense;
};

// Checks the form of the settings and touches no budget item; whether a value is acceptable is
// left to the editors. It returns at the first bad value, and fields filled before that keep their
// values, so the result must be dropped on failure.
bool readSettings(const QJsonObject &set, ItemSettings *settings, Error *error)
{
    // Pairs each key with the field it fills; a further whole-number setting needs a field and one
    // more pair here.
    for (const auto &[key, place] : {std::pair{"itemPeriod", &settings->itemPeriod},
                                     std::pair{"itemFrequency", &settings->itemFrequency},
                                     std::pair{"paymentIntervalDue", &settings->paymentIntervalDue}}) {
        const QJsonValue value = set.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        // toInteger() gives 0 for a number with a fraction, so the comparison catches it: 1.5
        // becomes 0, and 1.5 != 0.0 is refused, while 3 becomes 3 and passes.
        if (!value.isDouble() || value.toDouble() != double(value.toInteger())) {
            *error = probeMalformed(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key)));
            return false;
        }
        *place = value.toInteger();
    }
    const QJsonValue amount = set.value(QLatin1String("paymentAmount"));
    if (amount.isString()) {
        settings->paymentAmount = Decimal::fromStringExactly(amount.toString());
        // The exact parse gives nothing for text that is no decimal, which would otherwise look
        // like an amount that was not set.
        if (!settings->paymentAmount) {
            *error = probeMalformed(QStringLiteral("\"paymentAmount\" must be a decimal as text"));
            return false;
        }
    }
    if (set.value(QLatin1String("expense")).isBool())
        settings->expense = set.value(QLatin1String("expense")).toBool();
    return true;
}

// Edits a budget's name and source accounts. The nodes are listed before any change; the name and
// sources in the answer are read from the budget after the session has ended, not from the editor.
ProbeResult budgetEditBudget(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    // Without a budget the ending is not read, so the error from the budget lookup is the one
    // returned.
    const std::optional<QString> end = budget ? readEnd(request, &error) : std::nullopt;
    if (!end)
        return ProbeResult::fail(error);
    QVTBudgetEditorSession editor(*budget);
    QJsonArray nodes;
    for (const QVTBudgetAccountSelectionNode &node : editor.sourceAccountNodes())
        nodes.append(QJsonObject{{QStringLiteral("account"), node.account->fullName()},
                                 {QStringLiteral("selected"), node.selected}});

    if (request.value(QLatin1String("name")).isString())
        editor.setName(request.value(QLatin1String("name")).toString());
    const QJsonValue tick = request.value(QLatin1String("tick"));
    // Without "tick" the selection stays as the editor opened it. The word "none" converts to an
    // empty array, so all nodes are cleared and none is set again, just as with an empty list.
    if (tick.isArray() || tick == QJsonValue(QStringLiteral("none"))) {
        QStringList names;
        for (const QJsonValue &name : tick.toArray())
            names.append(name.toString());
        // Clears everything first, so the list is the complete selection and not an addition: with
        // A selected at the start, a "tick" of B alone leaves just B.
        for (qsizetype node = 0; node < editor.sourceAccountNodes().size(); ++node)
            editor.setSelected(node, false);
        for (const QString &name : names) {
            qsizetype found = -1;
            for (qsizetype node = 0; node < editor.sourceAccountNodes().size(); ++node)
                if (editor.sourceAccountNodes().at(node).account->fullName() == name)
                    found = node;
            // Comes before the save, so an unknown name ends the request with the changes made in
            // the editor session alone left unsaved.
            if (found < 0)
                return ProbeResult::fail(probeMalformed(QStringLiteral("no source account \"%1\"").arg(name)));
            editor.setSelected(found, true);
        }
    }
    Error refused;
    if (*end == QLatin1String("save"))
        editor.save(&refused);
    QJsonArray sources;
    // A budget without a snapshot gives an empty list, and rows without an account are left out.
    if (const QVTBudgetSnapshot *snapshot = budget->currentSnapShot())
        for (const QVTBudgetAccount *row : snapshot->budgetAccounts())
            if (const QVTAccount *account = row->account())
                sources.append(account->fullName());
    const QJsonObject answer{{QStringLiteral("nodesAtOpen"), nodes},
                             {QStringLiteral("error"), probeErrorJson(refused)},
                             {QStringLiteral("name"), budget->name()},
                             {QStringLiteral("sourceAccounts"), sources}};
    // The editor saves the document itself; what a refusal left in memory is dropped.
    document.close();
    return ProbeResult::ok(answer);
}

// Changes one existing envelope. The item is edited through its controller, so the budget
// controller has to be set up for the requested budget and period first.
ProbeResult budgetEditItem(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    if (!budget)
        return ProbeResult::fail(error);
    QVTBudgetController controller;
    ItemSettings settings;
    // The checks run from left to right and stop at the first failure, so the error belongs to
    // that one. Since all settings are read here, a malformed one is reported before an editor
    // exists.
    const std::optional<QString> end = probeSetUpBudgetController(request, document, budget, controller, &error)
                                           && readSettings(request.value(QLatin1String("set")).toObject(), &settings, &error)
                                       ? readEnd(request, &error)
                                       : std::nullopt;
    if (!end)
        return ProbeResult::fail(error);
    const QString id = request.value(QLatin1String("item")).toString();
    QVTBudgetItemController *envelope = nullptr;
    // Searches income and expense envelopes alike, but just those of this controller; an item of
    // another budget is reported as missing.
    for (QVTBudgetItemController *candidate : controller.incomeControllers() + controller.expenseControllers())
        if (candidate->budgetItem()->uniqueID() == id)
            envelope = candidate;
    if (!envelope)
        return ProbeResult::fail(probeMalformed(QStringLiteral("no envelope \"%1\"").arg(id)));

    QJsonObject answer;
    {
        // The editor lives in this block alone, so it is gone before the item is described and the
        // controller lets go of the budget.
        QVTBudgetItemEditorSession editor(*envelope);
        Error refused;
        bool accepted = true;
        // The order is period, frequency, due, amount. The first refusal turns "accepted" off and
        // skips the rest: if the frequency is refused, the new period has been set but the due and
        // the amount have not.
        if (settings.itemPeriod)
            accepted = editor.setItemPeriod(*settings.itemPeriod, &refused);
        if (accepted && settings.itemFrequency)
            accepted = editor.setItemFrequency(*settings.itemFrequency, &refused);
        if (accepted && settings.paymentIntervalDue)
            editor.setPaymentIntervalDue(*settings.paymentIntervalDue);
        if (accepted && settings.paymentAmount)
            accepted = editor.setPaymentAmount(*settings.paymentAmount, &refused);
        QJsonArray lineItems;
        for (const QVTLineItem *line : editor.lineItems())
            lineItems.append(line->uniqueID());
        // The choices are taken before the save and show the settings accepted so far, also after
        // a refusal.
        answer = QJsonObject{{QStringLiteral("frequencyItems"), describeChoices(editor.popUps().frequencyItems)},
                             {QStringLiteral("selectedFrequency"), editor.popUps().selectedFrequency},
                             {QStringLiteral("dueItems"), describeChoices(editor.popUps().dueItems)},
                             {QStringLiteral("selectedDue"), editor.popUps().selectedDue},
                             {QStringLiteral("dueEnabled"), editor.popUps().dueEnabled},
                             {QStringLiteral("lineItems"), lineItems}};
        // A refused setting blocks the save even when the request asks for it; with "cancel" the
        // editor simply goes out of scope.
        if (accepted && *end == QLatin1String("save"))
            accepted = editor.save(&refused);
        answer[QStringLiteral("error")] = probeErrorJson(refused);
    }
    const QString undoName = document.context()->undoManager() ? document.context()->undoManager()->undoActionName() : QString();
    // Read from the item itself once the editor is gone, so it shows what really stayed on it
    // after a save or a cancel.
    answer[QStringLiteral("item")] = describeSettings(envelope->budgetItem());
    answer[QStringLiteral("undoActionName")] = undoName.isEmpty() ? QJsonValue() : QJsonValue(undoName);
    // Must come before the document is closed: close() runs below, while the controller itself
    // lives until the method returns.
    controller.setBudget(nullptr);
    // With no changes in the context there is nothing to store, so the document is just closed.
    if (!document.context()->hasChanges()) {
        document.close();
        return ProbeResult::ok(answer);
    }
    return document.answerAfterSaving(answer);
}

// Makes a new envelope through the sheet: it lists the menu, chooses an entry if asked, adjusts
// the prepared item and saves it. Unlike budgetEditItem, it sets the values on the item itself and
// so has to call the item's checks on its own.
ProbeResult budgetNewItem(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTBudget *budget = probeBudgetNamed(document, request, &error);
    if (!budget)
        return ProbeResult::fail(error);
    QVTBudgetController controller;
    ItemSettings settings;
    const std::optional<QString> end = probeSetUpBudgetController(request, document, budget, controller, &error)
                                           && readSettings(request.value(QLatin1String("set")).toObject(), &settings, &error)
                                       ? readEnd(request, &error)
                                       : std::nullopt;
    if (!end)
        return ProbeResult::fail(error);

    QJsonObject answer;
    // Kept outside the block because the item is described after the sheet is gone. It stays null
    // on a cancel, a refusal or a failed save.
    QVTBudgetItem *saved = nullptr;
    {
        QVTNewBudgetItemSession sheet(controller);
        QJsonArray menu;
        for (const auto &entry : sheet.categoryMenu())
            menu.append(entry.kind == QVTNewBudgetItemSession::MenuEntry::Kind::Separator ? QStringLiteral("-") : entry.title);
        const QJsonValue choice = request.value(QLatin1String("choose"));
        if (choice.isString()) {
            qsizetype chosen = -1;
            // Stops at the first entry whose title or account's full name fits. Separators are
            // passed over, so "-" cannot be chosen, and the index counts them because choose()
            // takes a position in the whole menu.
            for (qsizetype i = 0; i < sheet.categoryMenu().size() && chosen < 0; ++i) {
                const auto &entry = sheet.categoryMenu().at(i);
                if (entry.kind != QVTNewBudgetItemSession::MenuEntry::Kind::Separator
                    && (entry.title == choice.toString() || (entry.account && entry.account->fullName() == choice.toString())))
                    chosen = i;
            }
            if (chosen < 0)
                return ProbeResult::fail(probeMalformed(QStringLiteral("the menu offers no \"%1\"").arg(choice.toString())));
            sheet.choose(chosen);
        }
        Error refused;
        // With no prepared item the settings are skipped without an error.
        if (QVTBudgetItem *prepared = sheet.preparedBudgetItem()) {
            // The check fills "refused" and the value is set only if it passes. The later settings
            // test "refused" first, so they stop after the first refusal.
            if (settings.itemPeriod && prepared->validateItemPeriod(*settings.itemPeriod, &refused))
                prepared->setItemPeriod(QVTFCalendarIntervalType(*settings.itemPeriod));
            if (!refused && settings.itemFrequency && prepared->validateItemFrequency(*settings.itemFrequency, &refused))
                prepared->setItemFrequency(*settings.itemFrequency);
            if (!refused && settings.paymentIntervalDue)
                prepared->setPaymentIntervalDue(*settings.paymentIntervalDue);
            if (!refused && settings.paymentAmount)
                prepared->setPaymentAmount(*settings.paymentAmount);
            // When the sheet does not let the kind be changed, the request's "expense" is passed
            // over and no error is given; "canChangeExpense" in the answer tells why.
            if (!refused && settings.expense && sheet.canChangeExpense())
                prepared->setExpense(*settings.expense);
        }
        // Copied after the settings but before the save, so the choices belong to the item as it
        // was prepared.
        const QVTBudgetItemPopUps popUps = sheet.popUps();
        // The tests are ordered so that save() is not called after a refusal or for "cancel"; its
        // own refusal lands in the same error.
        if (!refused && *end == QLatin1String("save") && sheet.save(&refused))
            saved = sheet.itemSaved();
        answer = QJsonObject{{QStringLiteral("menu"), menu},
                             {QStringLiteral("canChangeExpense"), sheet.canChangeExpense()},
                             {QStringLiteral("frequencyItems"), describeChoices(popUps.frequencyItems)},
                             {QStringLiteral("dueItems"), describeChoices(popUps.dueItems)},
                             {QStringLiteral("dueEnabled"), popUps.dueEnabled},
                             {QStringLiteral("error"), probeErrorJson(refused)}};
    }
    answer[QStringLiteral("itemSaved")] = describeSettings(saved);
    controller.setBudget(nullptr);
    // Nothing saved means nothing to keep, so the document is closed directly, dropping what the
    // sheet prepared in memory.
    if (!saved) {
        document.close();
        return ProbeResult::ok(answer);
    }
    return document.answerAfterSaving(answer);
}

MIRVO_PROBE_OP("budget.editBudget", budgetEditBudget);
MIRVO_PROBE_OP("budget.editItem", budgetEditItem);
MIRVO_PROBE_OP("budget.newItem", budgetNewItem);

} // namespace
