// One row per command of a document window. To add a command: add its row
// where its menu's rows are, with the state it is tried in and the effect a
// person sees (see WalkCommandTable.h). A command that does not work yet
// gets `Today::Fails` and a note naming what fails; whoever mends it turns
// the row to passing (the walk fails while a row marked failing passes).

#include "WalkCommandTable.h"

#include <QRegularExpression>

#include <algorithm>

namespace walk {

namespace {
// Holds, as plain data, what each command is expected to do, and derives from that data the names
// by which the rows are divided into groups. The table is built once and read through a const
// reference; groupOf turns one row into a group name, and commandGroups runs it over the whole
// table to collect the distinct names. A new row therefore reaches its group, or creates a new
// one, with no separate list to keep in step. effectName stands apart from the table and puts an
// expected effect into words. Row order carries meaning, both for the state rows leave behind and
// for the order of the groups.
constexpr Today Fails = Today::Fails;
constexpr Today Crashes = Today::Crashes;
} // namespace

// Returns the one shared table, building it on the first call. The initialization of a
// function-local static is thread-safe in C++, and the vector then lives until the program's
// static objects are destroyed, so references to its rows stay valid between calls. Nothing can be
// added at run time, because the vector is const.
const std::vector<CommandRow> &commandTable()
{
    using E = Effect;
    // Each row gives a slash-separated path, the state, the expected effect and a text that goes
    // with the effect. Window rows carry a text such as "Password" or a name with a leading #,
    // while Enabled, Disabled and Submenu rows leave it empty. A path ending in * stands for a
    // list whose entries are not spelled out, and goes with ListEntries. Keep the order within a
    // menu: Edit/Paste counts on Edit/Cut before it, and View/Sort By/Balance on the sort by date
    // just above. A row that leaves a lasting change behind belongs at its menu's end.
    static const std::vector<CommandRow> rows = {
        // --- File
        {"File/New Document", "", E::Window, "#QVTAssistantWindow"},
        {"File/Open…", "", E::Window, "Open"},
        {"File/Open Recent", "", E::Submenu, ""},
        {"File/Open Recent/*", "", E::ListEntries, "the recent documents and Clear Menu"},
        {"File/Close", "Checking", E::Closes, ""},
        {"File/Save", "register", E::Enabled, ""},
        {"File/Set Password…", "Checking", E::Window, "Password"},
        {"File/Import…", "Checking", E::Window, "Import"},
        {"File/Show Import Window", "Checking", E::Window, "Import"},
        {"File/Export…", "Checking", E::Window, "Export"},
        {"File/Print…", "Checking", E::Window, "Print"},
        {"File/Export as PDF…", "Checking", E::Window, "PDF"},
        {"File/Page Setup…", "Checking", E::Window, "Page"},
        {"File/Page Margins…", "Checking", E::Window, "Margins"},
        {"File/Quit", "Checking", E::Quits, ""},

        // --- Edit
        {"Edit/Undo", "Checking", E::Disabled, ""},
        {"Edit/Redo", "Checking", E::Disabled, ""},
        {"Edit/Cut", "register", E::Enabled, ""},
        {"Edit/Copy", "register", E::Enabled, ""},
        {"Edit/Paste", "Checking", E::Enabled, ""}, // the register answers; Cut left a transaction to paste
        {"Edit/Delete", "Checking", E::Window, "delete the account named \"Checking\""},
        {"Edit/Find", "Checking", E::Enabled, ""},
        {"Edit/Preferences…", "Checking", E::Window, "Preferences"},

        // --- View
        {"View/Show or Hide Summary", "Checking", E::Enabled, ""},
        {"View/Sort By", "register", E::Submenu, ""},
        {"View/Sort By/Date", "register", E::Enabled, ""},
        {"View/Sort By/Balance", "register", E::Enabled, ""}, // while sorted by date
        {"View/Sort By/Payee", "register", E::Enabled, ""},
        {"View/Sort By/Withdrawal", "register", E::Enabled, ""},
        {"View/Sort By/Deposit", "register", E::Enabled, ""},
        {"View/Sort By/Category", "register", E::Enabled, ""},
        {"View/Sort By/Type", "register", E::Enabled, ""},
        {"View/Sort By/Check Number", "register", E::Enabled, ""},
        {"View/Sort By/Cleared", "register", E::Enabled, ""},
        {"View/Sort By/Memo", "register", E::Enabled, ""},
        {"View/Sort By/Exchange Rate", "register", E::Enabled, ""},
        {"View/Sort By/Foreign Amount", "register", E::Enabled, ""},
        {"View/Sort By/Security", "brokerage register", E::Enabled, ""},
        {"View/Sort By/Price per Share", "brokerage register", E::Enabled, ""},
        {"View/Sort By/Commission", "brokerage register", E::Enabled, ""},
        {"View/Sort By/Shares In", "brokerage register", E::Enabled, ""},
        {"View/Sort By/Shares Out", "brokerage register", E::Enabled, ""},
        {"View/Sort By/Income", "brokerage register", E::Enabled, ""},
        {"View/Sort By/Account", "register", E::Enabled, ""},
        // Last of its menu: the account stays reconciling.
        {"View/Reconcile View", "Checking", E::Content, "reconcileView"},

        // --- Accounts
        {"Accounts/New Account…", "Checking", E::Window, "#QVTAssistantWindow"},
        {"Accounts/New Account Group…", "Checking", E::Window, "Group"},
        {"Accounts/New Smart Account…", "Checking", E::Window, "Smart"},
        {"Accounts/Edit Account…", "Checking", E::Window, "#QVTPrimaryAccountEditorWindow"},
        {"Accounts/Open in New Window", "Checking", E::Window, "Checking"},
        {"Accounts/Delete Account…", "Checking", E::Window, "delete the account named \"Checking\""},
        {"Accounts/Account Manager…", "Checking", E::Window, "Account Manager"},
        {"Accounts/Tax Codes", "Checking", E::Window, "Tax"},
        {"Accounts/Currencies…", "Checking", E::Window, "Currencies"},
        {"Accounts/Import Settings…", "Checking", E::Window, "Import"},
        {"Accounts/Adjust Balance…", "Checking", E::Window, "Balance"},
        {"Accounts/Edit Loan…", "Car Loan", E::Window, "Loan"},
        {"Accounts/Delete Loan…", "Car Loan", E::Window, "Delete Loan?"},
        {"Accounts/Include in Total", "Checking", E::Enabled, ""},
        {"Accounts/Set Up Check Printing…", "Checking", E::Window, "Check"},
        {"Accounts/Print Checks…", "Checking", E::Window, "Print"},

        // --- Transactions
        {"Transactions/New Transaction", "register", E::Enabled, ""},
        // The register's commands answer while the source list has the focus.
        {"Transactions/Delete Transaction", "Checking", E::Window, "Delete Transaction?"},
        {"Transactions/Change Category", "Checking", E::Submenu, ""},
        {"Transactions/Change Category/*", "Checking", E::ListEntries, "the document's categories and accounts"},
        {"Transactions/Change Transaction Type", "Checking", E::Submenu, ""},
        {"Transactions/Change Transaction Type/*", "Checking", E::ListEntries, "the document's transaction types"},
        {"Transactions/Change Security", "Checking", E::Submenu, ""},
        {"Transactions/Change Security/*", "Checking", E::ListEntries, "the document's securities"},
        {"Transactions/Mark as Cleared", "register", E::Enabled, ""},
        {"Transactions/Mark as Uncleared", "register", E::Enabled, ""},
        {"Transactions/Go to Transfer", "Checking", E::Disabled, ""},
        {"Transactions/New Statement…", "register", E::Window, "Statement"},
        {"Transactions/Memorize Transactions", "register", E::FileWritten, ""}, // the memorized transaction is saved
        // The schedule is made; the window stays on the register while the
        // new transaction an earlier row opened does not commit.
        {"Transactions/Make Scheduled Transactions", "register", E::Enabled, ""},
        {"Transactions/Confirm Scheduled Transactions…", "Checking", E::Window, "Scheduled"},
        {"Transactions/Reset Excluded Payees", "Checking", E::Disabled, ""}, // no payee is excluded
        // Last of its menu: the splits stay open.
        {"Transactions/Show Transaction Splits", "register", E::Content, "detailsTable"},

        // --- Online
        {"Online/Set Up Online Banking…", "Checking", E::Window, "Online"},
        {"Online/Download Transactions", "Checking", E::Disabled, ""},
        {"Online/Show Bank Web Site", "Checking", E::Disabled, ""},
        {"Online/Update Exchange Rates", "Checking", E::Enabled, ""},
        {"Online/Download Security Prices", "Checking", E::Window, "Online"}, // no quote address: the alert says where it is set
        {"Online/Turn Off Online Banking", "Checking", E::Disabled, ""}, // Checking has no online banking

        // --- Reports
        {"Reports/New Report…", "Checking", E::Window, "#QVTAssistantWindow"},
        {"Reports/New Budget…", "Checking", E::Window, "#QVTAssistantWindow"},
        {"Reports/Move Cash…", "Checking", E::Disabled, ""}, // no envelope chosen; the budget walk moves cash by it

        // --- Window
        {"Window/Minimize", "", E::Minimized, ""},
        {"Window/Zoom", "", E::Zoomed, ""},
        {"Window/*", "", E::ListEntries, "the open documents' windows"},

        // --- Help
        {"Help/Mirvo Help", "", E::OpensUrl, "help"},
        {"Help/*", "", E::ListEntries, "the Help list from the help server"},

        // --- toolbar
        {"toolbar/New Account", "Checking", E::Window, "#QVTAssistantWindow"},
        {"toolbar/Download", "Checking", E::Disabled, ""},

        // --- source list context menus
        {"sourcelist/Checking/Edit…", "", E::Window, "#QVTPrimaryAccountEditorWindow"},
        {"sourcelist/Checking/Open in New Window", "", E::Window, "Checking"},
        {"sourcelist/Checking/Delete…", "", E::Window, "delete the account named \"Checking\""},
        {"sourcelist/Checking/Set Up Online Banking…", "", E::Window, "Online"},
        {"sourcelist/Checking/Turn Off Online Banking", "", E::Disabled, ""}, // not set up
        {"sourcelist/Brokerage/Edit…", "", E::Window, "#QVTPrimaryAccountEditorWindow"},
        {"sourcelist/Brokerage/Open in New Window", "", E::Window, "Brokerage"},
        {"sourcelist/Brokerage/Delete…", "", E::Window, "delete the account named \"Brokerage\""},
        {"sourcelist/Brokerage/Set Up Online Banking…", "", E::Window, "Online"},
        {"sourcelist/Brokerage/Turn Off Online Banking", "", E::Disabled, ""},
        {"sourcelist/Car Loan/Edit…", "", E::Window, "#QVTPrimaryAccountEditorWindow"},
        {"sourcelist/Car Loan/Open in New Window", "", E::Window, "Car Loan"},
        {"sourcelist/Car Loan/Delete…", "", E::Window, "delete the account named \"Car Loan\""},
        {"sourcelist/Car Loan/Set Up Online Banking…", "", E::Window, "Online"},
        {"sourcelist/Car Loan/Turn Off Online Banking", "", E::Disabled, ""},
        {"sourcelist/Categories/Edit…", "", E::Disabled, ""},
        {"sourcelist/Categories/Open in New Window", "", E::Window, "Categories"},
        {"sourcelist/Categories/Delete…", "", E::Disabled, ""},
        {"sourcelist/Scheduled Transactions/Edit…", "", E::Disabled, ""},
        {"sourcelist/Scheduled Transactions/Open in New Window", "", E::Window, "Scheduled Transactions"},
        {"sourcelist/Scheduled Transactions/Delete…", "", E::Disabled, ""},

        // --- the register's context menu
        {"register/Change Category", "register", E::Submenu, ""},
        {"register/Change Category/*", "register", E::ListEntries, "the document's categories and accounts"},
        {"register/Change Transaction Type", "register", E::Submenu, ""},
        {"register/Change Transaction Type/*", "register", E::ListEntries, "the document's transaction types"},
        {"register/Change Security", "register", E::Submenu, ""},
        {"register/Change Security/*", "register", E::ListEntries, "the document's securities"},
        {"register/Mark as Cleared", "register", E::Enabled, ""},
        {"register/Mark as Uncleared", "register", E::Enabled, ""},
        {"register/Cut", "register", E::Enabled, ""},
        {"register/Copy", "register", E::Enabled, ""},
        {"register/Paste", "register", E::Enabled, ""},
        {"register/Delete Transaction", "register", E::Window, "Delete Transaction?"},
        {"register/Go to Transfer", "register", E::Disabled, ""}, // the first transaction is no transfer
        {"register/New Scheduled Transactions from Selection", "register", E::Window, "#QVTScheduleMatchTemplateEditorWindow"},
    };
    // Handed out by reference, so callers that loop over the table, as commandGroups does, don't
    // copy the rows.
    return rows;
}

// Works out the group from the path and the effect alone; the state and the row's position play no
// part. Usually the group is the first part of the path, so "View/Sort By/Date" and
// "View/Reconcile View" both give "View", however deep the submenu. The source list rows likewise
// all fall into "sourcelist", whichever account they name.
QString groupOf(const CommandRow &row)
{
    // The paths contain characters outside ASCII, such as the ellipsis in "File/Open…", so the
    // bytes have to be decoded as UTF-8 for the later steps to see whole characters.
    const QString where = QString::fromUtf8(row.where);
    // Sections 0 to 0 are the text before the first slash. A path without a slash comes back
    // whole, and an empty path gives an empty group.
    QString group = where.section(QLatin1Char('/'), 0, 0);
    // A row that closes the window or quits gets a group of its own, apart from the rows of its
    // menu that still need a window. Section -1 counts from the end, so "File/Close" becomes
    // "File_Close" and "File/Quit" becomes "File_Quit", while "File/Save" stays in "File". The
    // test is on the effect, not the command's name: changing a row's effect to or from these two
    // also moves it to another group.
    if (row.effect == Effect::Closes || row.effect == Effect::Quits)
        group += QLatin1Char('_') + where.section(QLatin1Char('/'), -1);
    // Leaves only ASCII letters, digits and underscores, so a group name has no spaces, slashes or
    // punctuation; a first part such as "Source List" would become "SourceList". The underscore
    // must stay in the allowed set, or "File_Close" would collapse to "FileClose". Names that
    // differ only in removed characters end up as the same group.
    return group.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
}

// Gives a verb phrase in the bare infinitive, to be fitted into a longer sentence. The results are
// string literals, so the pointer stays valid for the whole run and the caller must not free it.
const char *effectName(Effect effect)
{
    // There is no default case, which lets compilers that check switches over enums warn when a
    // new Effect value has no phrase here.
    switch (effect) {
    case Effect::Window: return "show the window";
    case Effect::Content: return "show the view";
    case Effect::TitleShows: return "title the window";
    case Effect::FileWritten: return "write the document";
    case Effect::Minimized: return "minimize the window";
    case Effect::Zoomed: return "zoom the window";
    case Effect::Closes: return "close the window";
    case Effect::Quits: return "quit";
    case Effect::OpensUrl: return "open the address";
    case Effect::Disabled: return "be disabled";
    case Effect::Enabled: return "be enabled";
    case Effect::Submenu: return "open a submenu";
    case Effect::ListEntries: return "list entries";
    }
    // Reached only by a value that none of the cases covers; it keeps the function from running
    // off its end without a result.
    return "?";
}

// Lists each group once, in the order in which the table first mentions it. With the present rows
// that is "File", "File_Close", "File_Quit", "Edit", "View" and so on to "register", 14 names in
// all. Moving a menu's rows within the table moves its group in this list too.
std::vector<std::string> commandGroups()
{
    std::vector<std::string> groups;
    for (const CommandRow &row : commandTable()) {
        // Goes through groupOf rather than reading the path again, so a name listed here is
        // exactly the one groupOf gives for the rows that belong to it.
        const std::string group = groupOf(row).toStdString();
        // Searches all names found so far, not just the last one, because a group's rows need not
        // be adjacent: "File/Save" follows "File/Close" and has to find the "File" entered
        // earlier. A sorted set would also drop the duplicates but lose the table's order. The
        // linear search costs little with so few groups.
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    return groups;
}

} // namespace walk
