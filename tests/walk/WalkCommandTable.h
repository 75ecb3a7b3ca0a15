#pragma once

// The table of every command a person can reach in a document window: the
// menu bar, the toolbar, and the context menus of the source list and the
// register. Each row says where the command sits, the state it is tried in
// and what triggering it must show or change. WalkCommandTable.cpp holds
// the rows; WalkCommandTests.cpp runs them and fails when a menu holds a
// command without a row.

#include <QString>

#include <vector>

namespace walk {

// What triggering the command must do.
enum class Effect {
    Window,      // a window, sheet or dialog appears whose title or message contains `what`
                 // ("#name": the window or a widget in it has that object name)
    Content,     // the document window shows a widget of object name `what`
    TitleShows,  // the document window's title then contains `what`
    FileWritten, // the document's package on disk changes
    Minimized,   // the window it was chosen in is minimized
    Zoomed,      // the window it was chosen in fills the screen
    Closes,      // the document's window closes (with its last document, the application quits)
    Quits,       // the application quits (the delegate's last step)
    OpensUrl,    // an address containing `what` is handed to the desktop (the browser)
    Disabled,    // the command is disabled in that state
    Enabled,     // the command is enabled and triggering it leaves the application up
    Submenu,     // the item opens a submenu; its items have rows of their own
    ListEntries, // the entries a list makes at run time (recent documents, windows, help)
};

// Rows that fail today say so; the walk then expects the failure, and a
// row that starts to pass fails the walk until it is marked as passing.
enum class Today {
    Passes,
    Fails,   // the effect does not happen (yet)
    Crashes, // triggering it kills the application: not run
};

struct CommandRow
{
    // "File/Open…" (menu bar, '/' between levels), "toolbar/New Account",
    // "sourcelist/<row>/<item>" (the context menu of that source-list row),
    // "register/<item>" (the register's context menu on a transaction).
    const char *where;
    // The source-list row selected before: "" for the document as it
    // opens, "register" for Checking with its first transaction selected,
    // "brokerage register" for that account's first transaction.
    const char *state;
    Effect effect;
    const char *what;
    Today today = Today::Passes;
    // Why it fails today and whose work mends it.
    const char *note = "";
};

// The cases the rows run in, one process each: a menu's rows together,
// except a row that ends the document or the application, alone.
QString groupOf(const CommandRow &row);
const char *effectName(Effect effect);
std::vector<std::string> commandGroups();
const std::vector<CommandRow> &commandTable();

} // namespace walk
