<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
    <context>
        <name>CVLOFXConnectController</name>
        <message>
            <source>%1 has no online banking server address.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The server answered %1 and sent no statement.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The server answered %1.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The server reported error %1.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The server's answer could not be read.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The server's answer has no sign-on status.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CVLOFXConnectSheet</name>
        <message>
            <source>%1 of %2 accounts finished</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Downloading Transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>None of the accounts could be downloaded.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CVLOFXConnectionsModel</name>
        <message>
            <source>Connecting…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Done</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Downloading…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Failed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Waiting</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CVLOFXSetupController</name>
        <message>
            <source>The password could not be stored in the keychain.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>There is no account to set up.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CheckPrinting</name>
        <message>
            <source>Pay to the order of %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The checks could not be written to "%1".</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>There are no checks to print.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Currencies</name>
        <message>
            <source>Add…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Close</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Currencies</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exchange Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Symbol</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Update Exchange Rates</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Localizable</name>
        <message>
            <source>%1 - %2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>%1 records could not be read and were left out.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>%1 transactions to import</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>%d reconciled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>%d unreconciled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>&amp;Accounts</source>
            <translation>&amp;Konten</translation>
        </message>
        <message>
            <source>&amp;Edit</source>
            <translation>&amp;Bearbeiten</translation>
        </message>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Ablage</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Hilfe</translation>
        </message>
        <message>
            <source>&amp;Online</source>
            <translation>&amp;Online</translation>
        </message>
        <message>
            <source>&amp;Reports</source>
            <translation>&amp;Berichte</translation>
        </message>
        <message>
            <source>&amp;Transactions</source>
            <translation>&amp;Buchungen</translation>
        </message>
        <message>
            <source>&amp;View</source>
            <translation>&amp;Darstellung</translation>
        </message>
        <message>
            <source>&amp;Window</source>
            <translation>&amp;Fenster</translation>
        </message>
        <message>
            <source>1 transaction to import</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>A new document can't be made in “%1”.</source>
            <translation>In „%1“ kann kein neues Dokument angelegt werden.</translation>
        </message>
        <message>
            <source>Account</source>
            <translation>Konto</translation>
        </message>
        <message>
            <source>Account Manager</source>
            <translation>Kontenverwaltung</translation>
        </message>
        <message>
            <source>Account Name:</source>
            <translation>Kontoname:</translation>
        </message>
        <message>
            <source>Account Not Found.</source>
            <translation>Konto nicht gefunden.</translation>
        </message>
        <message>
            <source>Account Type:</source>
            <translation>Kontoart:</translation>
        </message>
        <message>
            <source>Account and Security Currencies Do Not Match.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Account:</source>
            <translation>Konto:</translation>
        </message>
        <message>
            <source>Accounts</source>
            <translation>Konten</translation>
        </message>
        <message>
            <source>Add</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add Column</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add Rule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add Schedule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add Split</source>
            <translation>Aufteilung hinzufügen</translation>
        </message>
        <message>
            <source>Adjust</source>
            <translation>Anpassen</translation>
        </message>
        <message>
            <source>Adjust Balance</source>
            <translation>Saldo anpassen</translation>
        </message>
        <message>
            <source>Adjust Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adjust Rate…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>All budgets must have a name. Please enter a name for this budget.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>All files (*)</source>
            <translation>Alle Dateien (*)</translation>
        </message>
        <message>
            <source>Allow other applications and scripts to read accounts and add transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Amount</source>
            <translation>Betrag</translation>
        </message>
        <message>
            <source>An account matching the original could not be found.</source>
            <translation>Es wurde kein Konto gefunden, das dem ursprünglichen entspricht.</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the %1 named "%2"?</source>
            <translation>Möchten Sie „%2“ (%1) wirklich löschen?</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected statement?</source>
            <translation>Möchten Sie den ausgewählten Kontoauszug wirklich löschen?</translation>
        </message>
        <message>
            <source>Ask Again Later</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Back</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Backup Folder</source>
            <translation>Sicherungsordner</translation>
        </message>
        <message>
            <source>Backup folder:</source>
            <translation>Sicherungsordner:</translation>
        </message>
        <message>
            <source>Balance</source>
            <translation>Saldo</translation>
        </message>
        <message>
            <source>Balance adjust</source>
            <translation>Saldoanpassung</translation>
        </message>
        <message>
            <source>Balance after import:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Balance:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Balance: %1</source>
            <translation>Saldo: %1</translation>
        </message>
        <message>
            <source>Blank</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Budget Item Change</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Budget item period %d is not supported at this time.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>COMM</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CSV Import</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CSV column order (drag the headers):</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CSV date format:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CSV separator:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Can Not Make New Browser Window</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Can not delete security</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Cannot Delete Currency</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cash</source>
            <translation>Bargeld</translation>
        </message>
        <message>
            <source>Cash Types</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Category</source>
            <translation>Kategorie</translation>
        </message>
        <message>
            <source>Category Name:</source>
            <translation>Kategoriename:</translation>
        </message>
        <message>
            <source>Change Preferences...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Check Now</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Check for updates when Mirvo starts</source>
            <translation>Beim Start von Mirvo nach Updates suchen</translation>
        </message>
        <message>
            <source>Check the columns, then continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose File</source>
            <translation>Datei auswählen</translation>
        </message>
        <message>
            <source>Choose Picture File…</source>
            <translation>Bilddatei auswählen …</translation>
        </message>
        <message>
            <source>Choose a currency to add to this document:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose what each column holds from the pop-up menu at the top of the column. Columns left at u201cDon't Importu201d are not imported.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose…</source>
            <translation>Auswählen …</translation>
        </message>
        <message>
            <source>Clear Menu</source>
            <translation>Menü leeren</translation>
        </message>
        <message>
            <source>Cleared</source>
            <translation>Bestätigt</translation>
        </message>
        <message>
            <source>Click the + button to the right to add a statement</source>
            <translation>Klicken Sie rechts auf „+“, um einen Kontoauszug hinzuzufügen</translation>
        </message>
        <message>
            <source>Closing Balance:</source>
            <translation>Endsaldo:</translation>
        </message>
        <message>
            <source>Code</source>
            <translation>Code</translation>
        </message>
        <message>
            <source>Confirm before posting</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Confirm:</source>
            <translation>Bestätigen:</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Cover Flow</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Create</source>
            <translation>Erstellen</translation>
        </message>
        <message>
            <source>Create accounts for the file's accounts</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Currencies</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Currency:</source>
            <translation>Währung:</translation>
        </message>
        <message>
            <source>Current Balance:</source>
            <translation>Aktueller Saldo:</translation>
        </message>
        <message>
            <source>Custom</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Custom format:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>DIV/INT INC.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Date</source>
            <translation>Datum</translation>
        </message>
        <message>
            <source>Date Change</source>
            <translation>Datumsänderung</translation>
        </message>
        <message>
            <source>Date Format</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Date format, such as M/d/yy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Date format:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Date in the file:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Delete %d Transactions</source>
            <translation>%d Buchungen löschen</translation>
        </message>
        <message>
            <source>Delete Category</source>
            <translation>Kategorie löschen</translation>
        </message>
        <message>
            <source>Delete Rule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete Schedule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete Statement</source>
            <translation>Kontoauszug löschen</translation>
        </message>
        <message>
            <source>Delete Transaction</source>
            <translation>Buchung löschen</translation>
        </message>
        <message>
            <source>Delete Transaction?</source>
            <translation>Buchung löschen?</translation>
        </message>
        <message>
            <source>Delete any transactions using this security and try again.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete…</source>
            <translation>Löschen …</translation>
        </message>
        <message>
            <source>Deleting the selected transactions will also delete any transfers.</source>
            <translation>Beim Löschen der ausgewählten Buchungen werden auch alle Umbuchungen gelöscht.</translation>
        </message>
        <message>
            <source>Deposit</source>
            <translation>Einzahlung</translation>
        </message>
        <message>
            <source>Difference:</source>
            <translation>Differenz:</translation>
        </message>
        <message>
            <source>Discard</source>
            <translation>Verwerfen</translation>
        </message>
        <message>
            <source>Do Not Post</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Do not show this message again</source>
            <translation>Diese Meldung nicht mehr anzeigen</translation>
        </message>
        <message>
            <source>Do you want to edit this transaction?</source>
            <translation>Möchten Sie diese Buchung bearbeiten?</translation>
        </message>
        <message>
            <source>Do you want to post the selected transactions now that they have been printed?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Do you want to save the changes made to the document “%1”?</source>
            <translation>Möchten Sie die Änderungen am Dokument „%1“ sichern?</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Laden</translation>
        </message>
        <message>
            <source>Drop a file here to attach it</source>
            <translation>Legen Sie eine Datei hier ab, um sie anzuhängen</translation>
        </message>
        <message>
            <source>EX. RATE</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Edit</source>
            <translation>Bearbeiten</translation>
        </message>
        <message>
            <source>Edit Cleared Transaction</source>
            <translation>Bestätigte Buchung bearbeiten</translation>
        </message>
        <message>
            <source>Edit Currencies…</source>
            <translation>Währungen bearbeiten …</translation>
        </message>
        <message>
            <source>Edit Reconciled Transaction</source>
            <translation>Abgeglichene Buchung bearbeiten</translation>
        </message>
        <message>
            <source>Edit Transaction</source>
            <translation>Buchung bearbeiten</translation>
        </message>
        <message>
            <source>Edit the loan details of account "%@" to change the template.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Edit…</source>
            <translation>Bearbeiten …</translation>
        </message>
        <message>
            <source>Empty budget name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>End Date:</source>
            <translation>Enddatum:</translation>
        </message>
        <message>
            <source>Enter Password</source>
            <translation>Passwort eingeben</translation>
        </message>
        <message>
            <source>Enter the period and the balances of the statement.</source>
            <translation>Geben Sie den Zeitraum und die Salden des Kontoauszugs ein.</translation>
        </message>
        <message>
            <source>Error Opening Last Document</source>
            <translation>Fehler beim Öffnen des letzten Dokuments</translation>
        </message>
        <message>
            <source>Every</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Every condition of a rule needs a text to compare with.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exact Date</source>
            <translation>Genaues Datum</translation>
        </message>
        <message>
            <source>Example date:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exchange Rate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Expense Categories</source>
            <translation>Ausgabenkategorien</translation>
        </message>
        <message>
            <source>Expense category</source>
            <translation>Ausgabenkategorie</translation>
        </message>
        <message>
            <source>Extra principal:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>FOREIGN</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>False</source>
            <translation>Falsch</translation>
        </message>
        <message>
            <source>File:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Files of this kind are converted into a new document, which this version of Mirvo cannot do yet.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Finishing Up...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Forward</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Go to Transfer</source>
            <translation>Zur Umbuchung</translation>
        </message>
        <message>
            <source>Go to Transfer in "%@"</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Group Name:</source>
            <translation>Gruppenname:</translation>
        </message>
        <message>
            <source>Hidden</source>
            <translation>Ausgeblendet</translation>
        </message>
        <message>
            <source>Hide Transaction Splits</source>
            <translation>Aufteilungen ausblenden</translation>
        </message>
        <message>
            <source>Identify to banks as:</source>
            <translation>Gegenüber Banken ausweisen als:</translation>
        </message>
        <message>
            <source>Import</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Import CSV</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Import Rules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Import downloads into:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Import into:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Importable files</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Imported transactions that match a rule take this template's payee, category and type.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Importing Rules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Importing rules for %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Importing...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Include hidden accounts in reports and smart accounts</source>
            <translation>Ausgeblendete Konten in Berichte und intelligente Konten einbeziehen</translation>
        </message>
        <message>
            <source>Include in account totals</source>
            <translation>In Kontosummen einbeziehen</translation>
        </message>
        <message>
            <source>Income Categories</source>
            <translation>Einnahmenkategorien</translation>
        </message>
        <message>
            <source>Incorrect password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Incorrect password, please try again.</source>
            <translation>Falsches Passwort, bitte versuchen Sie es erneut.</translation>
        </message>
        <message>
            <source>Interest %1, principal %2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Interest category:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Interest rate:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Invalid Password</source>
            <translation>Ungültiges Passwort</translation>
        </message>
        <message>
            <source>Invalid Selection - No Securities</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Invalid frequency</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Invalid period</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Invalid security symbol</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>It holds no OFX or QFX statement.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>It is a web page, not a statement.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>It may have been moved or deleted.</source>
            <translation>Es wurde möglicherweise bewegt oder gelöscht.</translation>
        </message>
        <message>
            <source>Last Import:</source>
            <translation>Letzter Import:</translation>
        </message>
        <message>
            <source>Last Used Document</source>
            <translation>Zuletzt benutztes Dokument</translation>
        </message>
        <message>
            <source>Lender:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Line %1: %2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Line %1: the %2 “%3” does not read</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loan Setup</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Locked</source>
            <translation>Gesperrt</translation>
        </message>
        <message>
            <source>Margins</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Memo</source>
            <translation>Notiz</translation>
        </message>
        <message>
            <source>Minimum Balance:</source>
            <translation>Mindestsaldo:</translation>
        </message>
        <message>
            <source>Mirvo</source>
            <translation>Mirvo</translation>
        </message>
        <message>
            <source>Mirvo can automatically check for new updates.  You can change how Mirvo checks for updates in Mirvo Preferences.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mirvo could not open the last used document at %1. Please choose File&gt;Open... and navigate to your document to open it.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mirvo documents (*.mirvo *.mirvoxml *.qif)</source>
            <translation>Mirvo-Dokumente (*.mirvo *.mirvoxml *.qif)</translation>
        </message>
        <message>
            <source>Mirvo doesn't support requests to make new windows while browsing.  If this is critical to getting data from your bank, please use Safari or another browser.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Move transactions to:</source>
            <translation>Buchungen verschieben nach:</translation>
        </message>
        <message>
            <source>My Finances</source>
            <translation>Meine Finanzen</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Never</source>
            <translation>Nie</translation>
        </message>
        <message>
            <source>New Account</source>
            <translation>Neues Konto</translation>
        </message>
        <message>
            <source>New Account Group</source>
            <translation>Neue Kontengruppe</translation>
        </message>
        <message>
            <source>New Balance:</source>
            <translation>Neuer Saldo:</translation>
        </message>
        <message>
            <source>New Category</source>
            <translation>Neue Kategorie</translation>
        </message>
        <message>
            <source>New Currency</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New Security</source>
            <translation>Neues Wertpapier</translation>
        </message>
        <message>
            <source>New Smart Account</source>
            <translation>Neues intelligentes Konto</translation>
        </message>
        <message>
            <source>New Statement</source>
            <translation>Neuer Kontoauszug</translation>
        </message>
        <message>
            <source>New Transaction</source>
            <translation>Neue Buchung</translation>
        </message>
        <message>
            <source>New payment:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New rate (%):</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Next payment:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Next:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>No Account</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>No Color</source>
            <translation>Keine Farbe</translation>
        </message>
        <message>
            <source>No account found for the transaction (identifier "%1").</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>No open document takes the transaction.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>No scheduled payment</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>None</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Not set up</source>
            <translation>Nicht eingerichtet</translation>
        </message>
        <message>
            <source>Note:</source>
            <translation>Notiz:</translation>
        </message>
        <message>
            <source>Number</source>
            <translation>Nummer</translation>
        </message>
        <message>
            <source>Number of payments:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OFX (direct connect)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Older documents are converted into a new document, which this version of Mirvo cannot do yet.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>One record could not be read and was left out.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Online Access:</source>
            <translation>Onlinezugang:</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Öffnen</translation>
        </message>
        <message>
            <source>Open Recent</source>
            <translation>Benutzte Dokumente</translation>
        </message>
        <message>
            <source>Open in New Window</source>
            <translation>In neuem Fenster öffnen</translation>
        </message>
        <message>
            <source>Open it with the version of Mirvo that made it, or a later one.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Opening Balance:</source>
            <translation>Anfangssaldo:</translation>
        </message>
        <message>
            <source>Overview</source>
            <translation>Übersicht</translation>
        </message>
        <message>
            <source>Paid every:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Password:</source>
            <translation>Passwort:</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Einsetzen</translation>
        </message>
        <message>
            <source>Paste Picture</source>
            <translation>Bild einsetzen</translation>
        </message>
        <message>
            <source>Pay from:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Payee</source>
            <translation>Empfänger</translation>
        </message>
        <message>
            <source>Payment:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pictures</source>
            <translation>Bilder</translation>
        </message>
        <message>
            <source>Please choose one of the following: %@.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Post</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Post Selected Transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Post to:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Print Checks</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Protect this document with a password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QIF Date Format</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QIF date format:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Quit</source>
            <translation>Beenden</translation>
        </message>
        <message>
            <source>Quotes could not be downloaded for %1.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Reconcile</source>
            <translation>Abgleichen</translation>
        </message>
        <message>
            <source>Reconciled</source>
            <translation>Abgeglichen</translation>
        </message>
        <message>
            <source>Records Left Out</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Register</source>
            <translation>Register</translation>
        </message>
        <message>
            <source>Reinvest</source>
            <translation>Reinvestieren</translation>
        </message>
        <message>
            <source>Reload</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Remove Column</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Remove Split</source>
            <translation>Aufteilung entfernen</translation>
        </message>
        <message>
            <source>Remove password protection</source>
            <translation>Passwortschutz entfernen</translation>
        </message>
        <message>
            <source>Repeat without end</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Reset Warnings</source>
            <translation>Warnungen zurücksetzen</translation>
        </message>
        <message>
            <source>Revert</source>
            <translation>Zurücksetzen</translation>
        </message>
        <message>
            <source>Revert to Defaults</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Risk:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rows left out: %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>SH. IN</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>SH. OUT</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>SH. PRICE</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Save Changes</source>
            <translation>Änderungen sichern</translation>
        </message>
        <message>
            <source>Save Transaction Changes?</source>
            <translation>Änderungen an der Buchung sichern?</translation>
        </message>
        <message>
            <source>Schedule %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Scheduled Transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Schedules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Search</source>
            <translation>Suchen</translation>
        </message>
        <message>
            <source>Security Types</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set Password</source>
            <translation>Passwort festlegen</translation>
        </message>
        <message>
            <source>Show Transaction Splits</source>
            <translation>Aufteilungen einblenden</translation>
        </message>
        <message>
            <source>Show as the transaction's picture</source>
            <translation>Als Bild der Buchung anzeigen</translation>
        </message>
        <message>
            <source>Show cleared transactions in bold</source>
            <translation>Bestätigte Buchungen fett anzeigen</translation>
        </message>
        <message>
            <source>Show in calendar:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Smart Account Name:</source>
            <translation>Name des intelligenten Kontos:</translation>
        </message>
        <message>
            <source>Sort By</source>
            <translation>Sortieren nach</translation>
        </message>
        <message>
            <source>Splits</source>
            <translation>Aufteilungen</translation>
        </message>
        <message>
            <source>Start Date:</source>
            <translation>Startdatum:</translation>
        </message>
        <message>
            <source>Starting Balance</source>
            <translation>Anfangssaldo</translation>
        </message>
        <message>
            <source>Starting Balance:</source>
            <translation>Anfangssaldo:</translation>
        </message>
        <message>
            <source>Symbol</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Symbol:</source>
            <translation>Symbol:</translation>
        </message>
        <message>
            <source>Tax</source>
            <translation>Steuer</translation>
        </message>
        <message>
            <source>Tax Code:</source>
            <translation>Steuerschlüssel:</translation>
        </message>
        <message>
            <source>Tax Codes</source>
            <translation>Steuerschlüssel</translation>
        </message>
        <message>
            <source>Tax Codes…</source>
            <translation>Steuerschlüssel …</translation>
        </message>
        <message>
            <source>Tax related</source>
            <translation>Steuerrelevant</translation>
        </message>
        <message>
            <source>The %1 has no property "%2".</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The %1 view is not available yet</source>
            <translation>Die Ansicht „%1“ ist noch nicht verfügbar</translation>
        </message>
        <message>
            <source>The account could not take a new transaction.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The account is not in the document.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The amount is not a finite number.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The amount text is longer than %1 characters.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The attachment could not be made.</source>
            <translation>Der Anhang konnte nicht erstellt werden.</translation>
        </message>
        <message>
            <source>The content could not be printed.</source>
            <translation>Der Inhalt konnte nicht gedruckt werden.</translation>
        </message>
        <message>
            <source>The currencies of the securities must be the same.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The date is neither a date nor ISO 8601 text.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The dates of this QIF file can be read in more than one way. Choose the format its dates are written in.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The dates of this file could not be read. How are they written?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The document "%1" is not open yet.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The document has no file to save to.</source>
            <translation>Das Dokument hat keine Datei, in die es gesichert werden kann.</translation>
        </message>
        <message>
            <source>The document “%1” could not be found.</source>
            <translation>Das Dokument „%1“ wurde nicht gefunden.</translation>
        </message>
        <message>
            <source>The document “%1” was made by a newer version of Mirvo.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The document “%1” was made by an older version of Mirvo.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The download failed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The download folder could not be made.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The file could not be imported.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The file “%1” can no longer be found.</source>
            <translation>Die Datei „%1“ ist nicht mehr auffindbar.</translation>
        </message>
        <message>
            <source>The file “%1” could not be attached.</source>
            <translation>Die Datei „%1“ konnte nicht angehängt werden.</translation>
        </message>
        <message>
            <source>The folder holds no document data.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The last document could not be opened automatically. Please try opening it by choosing File&gt;Open... or open it from the Finder.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The minimum payment is too small.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The minimum payment should be more than %@.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The passwords don't match.</source>
            <translation>Die Passwörter stimmen nicht überein.</translation>
        </message>
        <message>
            <source>The payment is too small to repay the balance.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The picture could not be kept for the attachment.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The property "%1" of the %2 cannot be set.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The selected currency is in use by: %@. It cannot be deleted.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The text is longer than %1 characters.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The type for this transaction can only be changed in the account that created it.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The value must be a boolean.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The value must be a finite number.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The value must be text.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The value of %1 is longer than %2 characters.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The value of %1 is not text.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>There is no account "%1".</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>There is no document %1.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>There is no object "%1".</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>These scheduled transactions are waiting for your confirmation:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This action will also delete all accounts inside the group.</source>
            <translation>Dabei werden auch alle Konten in der Gruppe gelöscht.</translation>
        </message>
        <message>
            <source>This action won't delete any transactions.</source>
            <translation>Dabei werden keine Buchungen gelöscht.</translation>
        </message>
        <message>
            <source>This document is protected by a password.</source>
            <translation>Dieses Dokument ist durch ein Passwort geschützt.</translation>
        </message>
        <message>
            <source>This transaction has been cleared by your bank. Changing this transaction may cause this transaction to no longer match with your bank. Do you want to edit this transaction?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This transaction has been reconciled with your bank statement. Changing this transaction may cause the statement to no longer balance. Do you want to edit this transaction?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>This transaction is currently reconciled.</source>
            <translation>Diese Buchung ist zurzeit abgeglichen.</translation>
        </message>
        <message>
            <source>This transaction template is used for a loan.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>To remove a website clear the URL from the corresponding account using the popup inspector.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Toolbar</source>
            <translation>Symbolleiste</translation>
        </message>
        <message>
            <source>Transaction Change</source>
            <translation>Buchungsänderung</translation>
        </message>
        <message>
            <source>Transaction Image</source>
            <translation>Bild der Buchung</translation>
        </message>
        <message>
            <source>Transaction Template Not Editable</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transactions are assigned to the categories you are deleting. They can be moved to another category first.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transactions in the Account</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transactions to Import</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transactions:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transfer</source>
            <translation>Umbuchung</translation>
        </message>
        <message>
            <source>True</source>
            <translation>Wahr</translation>
        </message>
        <message>
            <source>Try Again</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Try inserting the transactions into an account named %@.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Try inserting the transactions into an account with %@ currency.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Try re-entering your password.</source>
            <translation>Geben Sie Ihr Passwort erneut ein.</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
        <message>
            <source>Type:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Uncategorized</source>
            <translation>Ohne Kategorie</translation>
        </message>
        <message>
            <source>Uncleared</source>
            <translation>Nicht bestätigt</translation>
        </message>
        <message>
            <source>Unlock</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unlock the selected statement (if necessary) and use the checkbox in the column to the left to unreconcile this transaction.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Untitled</source>
            <translation>Ohne Titel</translation>
        </message>
        <message>
            <source>Untrusted Certificate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use Minimum</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use for This Account</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Use small items in the source list</source>
            <translation>Kleine Einträge in der Seitenleiste verwenden</translation>
        </message>
        <message>
            <source>Verify:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Warnings:</source>
            <translation>Warnungen:</translation>
        </message>
        <message>
            <source>Web browser</source>
            <translation>Webbrowser</translation>
        </message>
        <message>
            <source>Websites are generated dynamically from your accounts' URLs and can not be directly deleted.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>When %d is divided by the frequency (%d), the result must be a whole number.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Where should the picture come from?</source>
            <translation>Woher soll das Bild kommen?</translation>
        </message>
        <message>
            <source>Withdrawal</source>
            <translation>Auszahlung</translation>
        </message>
        <message>
            <source>Would you like to save the changes to the import rules of this transaction?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Would you like to save the changes to the scheduling of this transaction?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Would you like to save the changes to this account?</source>
            <translation>Möchten Sie die Änderungen an diesem Konto sichern?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this transaction?</source>
            <translation>Möchten Sie die Änderungen an dieser Buchung sichern?</translation>
        </message>
        <message>
            <source>You can remove this transaction from the statement %@ by switching to the statement view.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your changes will be lost if you don’t save them.</source>
            <translation>Ihre Änderungen gehen verloren, wenn Sie sie nicht sichern.</translation>
        </message>
        <message>
            <source>Zoom reports to fit the page</source>
            <translation>Berichte an die Seite anpassen</translation>
        </message>
        <message>
            <source>account</source>
            <translation>Konto</translation>
        </message>
        <message>
            <source>account group</source>
            <translation>Kontengruppe</translation>
        </message>
        <message>
            <source>account or category</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>accounts</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>accounts and categories</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>amount</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>and %1 more</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>before</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>budgets</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>categories</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>category</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>combined</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>date</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>detailed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>every statement must have an account</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>image
 here</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>more times</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>name for type not found</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>no category</source>
            <translation>keine Kategorie</translation>
        </message>
        <message>
            <source>no name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>reports</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>securities</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>security</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>smart account</source>
            <translation>intelligentes Konto</translation>
        </message>
        <message>
            <source>splits</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>the amount u201C%1u201D holds no number.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>the date u201C%1u201D could not be read.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>the last record does not end; u201C%1u201D may be cut short.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>the split u201C%1u201D has no transaction above it.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>transaction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>u201C%1u201D could not be read.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>untitled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>website</source>
            <translation>Website</translation>
        </message>
        <message>
            <source>within</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>“%1” can't be opened directly.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>“%1” is not a Mirvo document.</source>
            <translation>„%1“ ist kein Mirvo-Dokument.</translation>
        </message>
        <message>
            <source>“%1” is not a valid value.</source>
            <translation>„%1“ ist kein gültiger Wert.</translation>
        </message>
    </context>
    <context>
        <name>Preferences</name>
        <message>
            <source>Advanced</source>
            <translation>Erweitert</translation>
        </message>
        <message>
            <source>Allow other applications and scripts to read accounts and add transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Appearance</source>
            <translation>Darstellung</translation>
        </message>
        <message>
            <source>Backup folder:</source>
            <translation>Sicherungsordner:</translation>
        </message>
        <message>
            <source>Check Now</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Check for updates when Mirvo starts</source>
            <translation>Beim Start von Mirvo nach Updates suchen</translation>
        </message>
        <message>
            <source>Choose…</source>
            <translation>Auswählen …</translation>
        </message>
        <message>
            <source>General</source>
            <translation>Allgemein</translation>
        </message>
        <message>
            <source>General Preferences</source>
            <translation>Allgemeine Einstellungen</translation>
        </message>
        <message>
            <source>Identify to banks as:</source>
            <translation>Gegenüber Banken ausweisen als:</translation>
        </message>
        <message>
            <source>MIRVO 40300</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Money 1600</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QMAC 1600</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QWIN 1600</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QWIN 1700</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QWIN 1800</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QWIN 1900</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>QWIN 2000</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Reset Warnings</source>
            <translation>Warnungen zurücksetzen</translation>
        </message>
        <message>
            <source>Show cleared transactions in bold</source>
            <translation>Bestätigte Buchungen fett anzeigen</translation>
        </message>
        <message>
            <source>Use small items in the source list</source>
            <translation>Kleine Einträge in der Seitenleiste verwenden</translation>
        </message>
        <message>
            <source>Warnings:</source>
            <translation>Warnungen:</translation>
        </message>
        <message>
            <source>Zoom reports to fit the page</source>
            <translation>Berichte an die Seite anpassen</translation>
        </message>
    </context>
    <context>
        <name>QVTAccountManagerWindow</name>
        <message>
            <source>Account</source>
            <translation>Konto</translation>
        </message>
        <message>
            <source>Account Manager</source>
            <translation>Kontenverwaltung</translation>
        </message>
        <message>
            <source>Balance</source>
            <translation>Saldo</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>Hidden</source>
            <translation>Ausgeblendet</translation>
        </message>
        <message>
            <source>Include hidden accounts in reports and smart accounts</source>
            <translation>Ausgeblendete Konten in Berichte und intelligente Konten einbeziehen</translation>
        </message>
    </context>
    <context>
        <name>QVTEnterPasswordWindow</name>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Enter Password</source>
            <translation>Passwort eingeben</translation>
        </message>
        <message>
            <source>Incorrect password, please try again.</source>
            <translation>Falsches Passwort, bitte versuchen Sie es erneut.</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Password:</source>
            <translation>Passwort:</translation>
        </message>
        <message>
            <source>This document is protected by a password.</source>
            <translation>Dieses Dokument ist durch ein Passwort geschützt.</translation>
        </message>
    </context>
    <context>
        <name>QVTGroupAccountEditorWindow</name>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Group Name:</source>
            <translation>Gruppenname:</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
    </context>
    <context>
        <name>QVTImportMatchTemplateEditorWindow</name>
        <message>
            <source>+</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add Rule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete Rule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Import Rules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Imported transactions that match a rule take this template's payee, category and type.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>−</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTLoanSetupWindow</name>
        <message>
            <source>%</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>2 weeks</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>2x month</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Adjust Rate…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Balance</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Balance:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Extra principal:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Interest</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Interest category:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Interest rate:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Lender:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Loan Setup</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Next payment:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Number of payments:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Paid every:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Pay from:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Payment</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Payment:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Principal</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>month</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>quarter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>week</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>year</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTMPageLayoutDialog</name>
        <message>
            <source>Landscape</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Orientation:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Page Setup</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Paper Size:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Portrait</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTMRuleEditor</name>
        <message>
            <source>Add Condition</source>
            <translation>Bedingung hinzufügen</translation>
        </message>
        <message>
            <source>Add Group</source>
            <translation>Gruppe hinzufügen</translation>
        </message>
        <message>
            <source>This condition cannot be edited here; it is kept as it is.</source>
            <translation>Diese Bedingung kann hier nicht bearbeitet werden; sie bleibt unverändert.</translation>
        </message>
    </context>
    <context>
        <name>QVTMRuleEditorRowTemplate</name>
        <message>
            <source>All</source>
            <translation>Alle</translation>
        </message>
        <message>
            <source>Any</source>
            <translation>Eine</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
        <message>
            <source>begins with</source>
            <translation>beginnt mit</translation>
        </message>
        <message>
            <source>contains</source>
            <translation>enthält</translation>
        </message>
        <message>
            <source>ends with</source>
            <translation>endet mit</translation>
        </message>
        <message>
            <source>is</source>
            <translation>ist</translation>
        </message>
        <message>
            <source>is between</source>
            <translation>liegt zwischen</translation>
        </message>
        <message>
            <source>is greater than</source>
            <translation>ist größer als</translation>
        </message>
        <message>
            <source>is greater than or equal to</source>
            <translation>ist größer als oder gleich</translation>
        </message>
        <message>
            <source>is in</source>
            <translation>ist in</translation>
        </message>
        <message>
            <source>is less than</source>
            <translation>ist kleiner als</translation>
        </message>
        <message>
            <source>is less than or equal to</source>
            <translation>ist kleiner als oder gleich</translation>
        </message>
        <message>
            <source>is like</source>
            <translation>ähnelt</translation>
        </message>
        <message>
            <source>is not</source>
            <translation>ist nicht</translation>
        </message>
        <message>
            <source>matches</source>
            <translation>entspricht</translation>
        </message>
        <message>
            <source>of the following are true</source>
            <translation>der folgenden Bedingungen sind erfüllt</translation>
        </message>
    </context>
    <context>
        <name>QVTMRuleEditorRowView</name>
        <message>
            <source>Add a condition</source>
            <translation>Eine Bedingung hinzufügen</translation>
        </message>
        <message>
            <source>Remove this condition</source>
            <translation>Diese Bedingung entfernen</translation>
        </message>
    </context>
    <context>
        <name>QVTMTabBarControl</name>
        <message>
            <source>No Tabs</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTMainAccountsWindow</name>
        <message>
            <source>&amp;Accounts</source>
            <translation>&amp;Konten</translation>
        </message>
        <message>
            <source>&amp;Edit</source>
            <translation>&amp;Bearbeiten</translation>
        </message>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Ablage</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Hilfe</translation>
        </message>
        <message>
            <source>&amp;Online</source>
            <translation>&amp;Online</translation>
        </message>
        <message>
            <source>&amp;Reports</source>
            <translation>&amp;Berichte</translation>
        </message>
        <message>
            <source>&amp;Transactions</source>
            <translation>&amp;Buchungen</translation>
        </message>
        <message>
            <source>&amp;View</source>
            <translation>&amp;Darstellung</translation>
        </message>
        <message>
            <source>&amp;Window</source>
            <translation>&amp;Fenster</translation>
        </message>
        <message>
            <source>Account</source>
            <translation>Konto</translation>
        </message>
        <message>
            <source>Account Manager…</source>
            <translation>Kontenverwaltung …</translation>
        </message>
        <message>
            <source>Adjust Balance…</source>
            <translation>Saldo anpassen …</translation>
        </message>
        <message>
            <source>Balance</source>
            <translation>Saldo</translation>
        </message>
        <message>
            <source>Category</source>
            <translation>Kategorie</translation>
        </message>
        <message>
            <source>Change Category</source>
            <translation>Kategorie ändern</translation>
        </message>
        <message>
            <source>Change Security</source>
            <translation>Wertpapier ändern</translation>
        </message>
        <message>
            <source>Change Transaction Type</source>
            <translation>Buchungsart ändern</translation>
        </message>
        <message>
            <source>Check Number</source>
            <translation>Schecknummer</translation>
        </message>
        <message>
            <source>Cleared</source>
            <translation>Bestätigt</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Schließen</translation>
        </message>
        <message>
            <source>Commission</source>
            <translation>Provision</translation>
        </message>
        <message>
            <source>Confirm Scheduled Transactions…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Copy</source>
            <translation>Kopieren</translation>
        </message>
        <message>
            <source>Currencies…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cut</source>
            <translation>Ausschneiden</translation>
        </message>
        <message>
            <source>Date</source>
            <translation>Datum</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Delete Account…</source>
            <translation>Konto löschen …</translation>
        </message>
        <message>
            <source>Delete Transaction</source>
            <translation>Buchung löschen</translation>
        </message>
        <message>
            <source>Deposit</source>
            <translation>Einzahlung</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Laden</translation>
        </message>
        <message>
            <source>Download Security Prices</source>
            <translation>Wertpapierkurse laden</translation>
        </message>
        <message>
            <source>Download Transactions</source>
            <translation>Buchungen laden</translation>
        </message>
        <message>
            <source>Edit Account…</source>
            <translation>Konto bearbeiten …</translation>
        </message>
        <message>
            <source>Edit Loan…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exchange Rate</source>
            <translation>Wechselkurs</translation>
        </message>
        <message>
            <source>Foreign Amount</source>
            <translation>Betrag in Fremdwährung</translation>
        </message>
        <message>
            <source>Getting Started</source>
            <translation>Erste Schritte</translation>
        </message>
        <message>
            <source>Go to Transfer</source>
            <translation>Zur Umbuchung</translation>
        </message>
        <message>
            <source>Import Settings…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Import…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Income</source>
            <translation>Einnahmen</translation>
        </message>
        <message>
            <source>Make Scheduled Transactions</source>
            <translation>Geplante Buchungen ausführen</translation>
        </message>
        <message>
            <source>Mark as Cleared</source>
            <translation>Als bestätigt markieren</translation>
        </message>
        <message>
            <source>Mark as Uncleared</source>
            <translation>Als nicht bestätigt markieren</translation>
        </message>
        <message>
            <source>Memo</source>
            <translation>Notiz</translation>
        </message>
        <message>
            <source>Memorize Transactions</source>
            <translation>Buchungen merken</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>Im Dock ablegen</translation>
        </message>
        <message>
            <source>Mirvo Help</source>
            <translation>Mirvo-Hilfe</translation>
        </message>
        <message>
            <source>Mirvo on the Web</source>
            <translation>Mirvo im Web</translation>
        </message>
        <message>
            <source>New Account</source>
            <translation>Neues Konto</translation>
        </message>
        <message>
            <source>New Account Group…</source>
            <translation>Neue Kontengruppe …</translation>
        </message>
        <message>
            <source>New Account…</source>
            <translation>Neues Konto …</translation>
        </message>
        <message>
            <source>New Document</source>
            <translation>Neues Dokument</translation>
        </message>
        <message>
            <source>New Report…</source>
            <translation>Neuer Bericht …</translation>
        </message>
        <message>
            <source>New Smart Account…</source>
            <translation>Neues intelligentes Konto …</translation>
        </message>
        <message>
            <source>New Statement…</source>
            <translation>Neuer Kontoauszug …</translation>
        </message>
        <message>
            <source>New Transaction</source>
            <translation>Neue Buchung</translation>
        </message>
        <message>
            <source>Open Recent</source>
            <translation>Benutzte Dokumente</translation>
        </message>
        <message>
            <source>Open in New Window</source>
            <translation>In neuem Fenster öffnen</translation>
        </message>
        <message>
            <source>Open…</source>
            <translation>Öffnen …</translation>
        </message>
        <message>
            <source>Page Margins…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Page Setup…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Paste</source>
            <translation>Einsetzen</translation>
        </message>
        <message>
            <source>Payee</source>
            <translation>Empfänger</translation>
        </message>
        <message>
            <source>Preferences…</source>
            <translation>Einstellungen …</translation>
        </message>
        <message>
            <source>Price per Share</source>
            <translation>Preis pro Anteil</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Beenden</translation>
        </message>
        <message>
            <source>Redo</source>
            <translation>Wiederholen</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Suchen</translation>
        </message>
        <message>
            <source>Security</source>
            <translation>Wertpapier</translation>
        </message>
        <message>
            <source>Set Password…</source>
            <translation>Passwort festlegen …</translation>
        </message>
        <message>
            <source>Set Up Check Printing…</source>
            <translation>Scheckdruck einrichten …</translation>
        </message>
        <message>
            <source>Set Up Online Banking…</source>
            <translation>Onlinebanking einrichten …</translation>
        </message>
        <message>
            <source>Shares In</source>
            <translation>Anteile zu</translation>
        </message>
        <message>
            <source>Shares Out</source>
            <translation>Anteile ab</translation>
        </message>
        <message>
            <source>Show Bank Web Site</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show Import Window</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show or Hide Summary</source>
            <translation>Übersicht ein- oder ausblenden</translation>
        </message>
        <message>
            <source>Sort By</source>
            <translation>Sortieren nach</translation>
        </message>
        <message>
            <source>Suchen</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Tax Codes</source>
            <translation>Steuerschlüssel</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
        <message>
            <source>Undo</source>
            <translation>Widerrufen</translation>
        </message>
        <message>
            <source>Update Exchange Rates</source>
            <translation>Wechselkurse aktualisieren</translation>
        </message>
        <message>
            <source>Withdrawal</source>
            <translation>Auszahlung</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountAssistantViewController</name>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Go Back</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountChangeOFXPasswordWindowController</name>
        <message>
            <source>New password:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The passwords must match and may not be empty.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Verify password:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your bank asks you to choose a new password.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIInfo</name>
        <message>
            <source>Direct</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Web</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIListController</name>
        <message>
            <source>Downloading...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Getting info...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The bank you selected is probably not supported.  You can continue trying to setup online account access, but it might not work.  We hope to support more banks in the future.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unsupported Bank</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIListModel</name>
        <message>
            <source>Connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Financial Institution</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIListViewController</name>
        <message>
            <source>Choose your bank, credit card company or brokerage to download the account's transactions. Type to search the list.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Not at a Financial Institution</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Other Financial Institution</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Where is this account held?</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXAccountPickerController</name>
        <message>
            <source>Different Account Types</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The bank has this account set to a different type than what you chose to set up.  Mirvo will take you back to the first setup screen so you can change the account type.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXAccountPickerViewController</name>
        <message>
            <source>Continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Let Me Fix It</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The online banking settings of %1 could not be made.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The password could not be stored in the keychain.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>There is no account to set up.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Which account are you setting up?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your financial institution reports these accounts. Choose the one to download into the new account.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXSetupController</name>
        <message>
            <source>Password:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Username:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your login/password should be the same as those used to login to your bank's website.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXSetupViewController</name>
        <message>
            <source>Continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enter the user name and password your financial institution gave you for direct download.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sign on to %1</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTNewCurrency</name>
        <message>
            <source>Add</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose a currency to add to this document:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Code</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New Currency</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Symbol</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTOFXAvailableAccount</name>
        <message>
            <source>Checking</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Line of Credit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Money Market</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Savings</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTOFXAvailableAccountsModel</name>
        <message>
            <source>Account Number</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Status</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Type</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTOFXConnect</name>
        <message>
            <source>The bank's answer is too large.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The bank's server address is not secure.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The network connection was lost.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The request timed out.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTOFXSetupController</name>
        <message>
            <source>%1 of %2 bank lists downloading</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Account #</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Card #</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Connecting to %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Connection Failed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Getting Financial Institutions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Passwords Do Not Match</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The bank you selected is probably not supported.  You can continue trying to setup online account access, but it might not work.  We hope to support more banks in the future.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The passwords you entered are not the same. Please try entering them again.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unsupported Bank</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTOFXSetupSheet</name>
        <message>
            <source>%1 will download its transactions from %2.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Account #</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Back</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change Password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose Your Financial Institution</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose a New Password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Choose the Account to Link</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Do not show this overview again</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Done</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Download Transactions Now</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enter Your Account Details</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enter the user name and password you use for online banking at this financial institution.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Link Account</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mirvo can download your transactions directly from your bank. Choose your financial institution, sign on with the user name and password your bank gave you for online banking, and pick the account to link.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New password:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Online Banking</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Online Banking Is Set Up</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Password:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Routing #</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Set Up Online Banking</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sign On</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sign On to %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Test Download</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Type the account number as your financial institution knows it. Mirvo then tries a download to test the set-up.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>User name:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Verify:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your financial institution asks you to change your password before you can go on. Enter the new password twice.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Your financial institution has these accounts for you. Choose the one that belongs to this account.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>your bank</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTPopupMessageView</name>
        <message>
            <source>No Matching Transaction
This transaction should be checked-off for import</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTPrimaryAccountEditorWindow</name>
        <message>
            <source>Account Number:</source>
            <translation>Kontonummer:</translation>
        </message>
        <message>
            <source>Bank Name:</source>
            <translation>Bank:</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Cleared Balance:</source>
            <translation>Bestätigter Saldo:</translation>
        </message>
        <message>
            <source>Include in account totals</source>
            <translation>In Kontosummen einbeziehen</translation>
        </message>
        <message>
            <source>Interest Rate:</source>
            <translation>Zinssatz:</translation>
        </message>
        <message>
            <source>Last Import:</source>
            <translation>Letzter Import:</translation>
        </message>
        <message>
            <source>Minimum Balance:</source>
            <translation>Mindestsaldo:</translation>
        </message>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Note:</source>
            <translation>Notiz:</translation>
        </message>
        <message>
            <source>Online Access:</source>
            <translation>Onlinezugang:</translation>
        </message>
        <message>
            <source>Routing Number:</source>
            <translation>Bankleitzahl:</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Web Site:</source>
            <translation>Website:</translation>
        </message>
    </context>
    <context>
        <name>QVTReflectedImageView</name>
        <message>
            <source>Image Paste</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTScheduleMatchTemplateEditorWindow</name>
        <message>
            <source>+</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add Schedule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete Schedule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Schedules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>−</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTScheduledTransactionsConfirmationWindow</name>
        <message>
            <source>All Scheduled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cash</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change Category</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change Security</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Change Transaction Type</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Copy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cut</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete Transaction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Done</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Due Only</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Go to Transfer</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mark as Cleared</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mark as Uncleared</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New Scheduled Transactions from Selection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Paste</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Post</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Print Check…</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Reinvest</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Revert</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Scheduled Transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Skip</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>These scheduled transactions are waiting for your confirmation:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transfer</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTSecurityQuoteUpdater</name>
        <message>
            <source>Fetching Quotes...</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTSetPasswordWindow</name>
        <message>
            <source>Bestätigen:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Confirm:</source>
            <translation>Bestätigen:</translation>
        </message>
        <message>
            <source>Die Passwörter stimmen nicht überein.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Password:</source>
            <translation>Passwort:</translation>
        </message>
        <message>
            <source>Passwort festlegen</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Passwort:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Passwortschutz entfernen</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Remove password protection</source>
            <translation>Passwortschutz entfernen</translation>
        </message>
        <message>
            <source>Set Password</source>
            <translation>Passwort festlegen</translation>
        </message>
        <message>
            <source>The passwords don't match.</source>
            <translation>Die Passwörter stimmen nicht überein.</translation>
        </message>
    </context>
    <context>
        <name>QVTSmartAccountEditorWindow</name>
        <message>
            <source>ATM</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Account</source>
            <translation>Konto</translation>
        </message>
        <message>
            <source>All</source>
            <translation>Alle</translation>
        </message>
        <message>
            <source>Amount</source>
            <translation>Betrag</translation>
        </message>
        <message>
            <source>Any</source>
            <translation>Eine</translation>
        </message>
        <message>
            <source>Buy</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Buy to Close</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Buy to Open</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Cap. Distribution</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cap. Gains Long</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cap. Gains Short</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Category</source>
            <translation>Kategorie</translation>
        </message>
        <message>
            <source>Charge</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Check</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Checking</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Date</source>
            <translation>Datum</translation>
        </message>
        <message>
            <source>Deposit</source>
            <translation>Einzahlung</translation>
        </message>
        <message>
            <source>Dividend</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exact Date</source>
            <translation>Genaues Datum</translation>
        </message>
        <message>
            <source>Food</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Food:Dining</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Food:Groceries</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Interest Income</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Last 1 Week</source>
            <translation>Letzte Woche</translation>
        </message>
        <message>
            <source>Last 2 Weeks</source>
            <translation>Letzte 2 Wochen</translation>
        </message>
        <message>
            <source>Last 4 Weeks</source>
            <translation>Letzte 4 Wochen</translation>
        </message>
        <message>
            <source>Last Month</source>
            <translation>Letzter Monat</translation>
        </message>
        <message>
            <source>Memo</source>
            <translation>Notiz</translation>
        </message>
        <message>
            <source>Month to Date</source>
            <translation>Monat bis heute</translation>
        </message>
        <message>
            <source>Move Shares</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
        <message>
            <source>Online</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>POS</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Payee</source>
            <translation>Empfänger</translation>
        </message>
        <message>
            <source>Salary</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Savings</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sell</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sell to Close</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Sell to Open</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Smart Account Name:</source>
            <translation>Name des intelligenten Kontos:</translation>
        </message>
        <message>
            <source>Split</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transfer</source>
            <translation>Umbuchung</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
        <message>
            <source>Withdrawal</source>
            <translation>Auszahlung</translation>
        </message>
        <message>
            <source>before</source>
            <translation>vor</translation>
        </message>
        <message>
            <source>begins with</source>
            <translation>beginnt mit</translation>
        </message>
        <message>
            <source>contains</source>
            <translation>enthält</translation>
        </message>
        <message>
            <source>ends with</source>
            <translation>endet mit</translation>
        </message>
        <message>
            <source>is</source>
            <translation>ist</translation>
        </message>
        <message>
            <source>is greater than</source>
            <translation>ist größer als</translation>
        </message>
        <message>
            <source>is greater than or equal to</source>
            <translation>ist größer als oder gleich</translation>
        </message>
        <message>
            <source>is less than</source>
            <translation>ist kleiner als</translation>
        </message>
        <message>
            <source>is less than or equal to</source>
            <translation>ist kleiner als oder gleich</translation>
        </message>
        <message>
            <source>is not</source>
            <translation>ist nicht</translation>
        </message>
        <message>
            <source>of the following are true</source>
            <translation>der folgenden Bedingungen sind erfüllt</translation>
        </message>
        <message>
            <source>within</source>
            <translation>innerhalb</translation>
        </message>
    </context>
    <context>
        <name>QVTTransactionFileAttachmentEditorWindow</name>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Choose…</source>
            <translation>Auswählen …</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Drop a file here to attach it</source>
            <translation>Legen Sie eine Datei hier ab, um sie anzuhängen</translation>
        </message>
        <message>
            <source>Flip</source>
            <translation>Spiegeln</translation>
        </message>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Öffnen</translation>
        </message>
        <message>
            <source>Picture…</source>
            <translation>Bild …</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Show as the transaction's picture</source>
            <translation>Als Bild der Buchung anzeigen</translation>
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateEditorController</name>
        <message>
            <source>Save changes to the transaction template?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Schedule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The transaction template has unsaved changes.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateEditorView</name>
        <message>
            <source>Amount</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Category</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Memo</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Revert</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Save</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateTableView</name>
        <message>
            <source>The document could not be saved.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateView</name>
        <message>
            <source>All</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Delete Transaction Template?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Deleting the selected transaction templates will also delete associated schedules and import rules.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Do not show this message again</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Import Rules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Scheduled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Scheduled Transactions</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The templates could not be deleted.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transaction Templates</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>no title</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>ScheduleConfirmation</name>
        <message>
            <source>"%1" could not be posted.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Multiple Accounts Selected</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Please select transaction that belong to the same account for printing checks.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The account of "%1" is not in the document.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The amount cannot be used.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TaxItems</name>
        <message>
            <source>Code</source>
            <translation>Code</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Tax Codes</source>
            <translation>Steuerschlüssel</translation>
        </message>
    </context>
    <context>
        <name>URL</name>
        <message>
            <source>A secure connection to the server could not be made.</source>
            <translation>Es konnte keine sichere Verbindung zum Server hergestellt werden.</translation>
        </message>
        <message>
            <source>A server with the specified hostname could not be found.</source>
            <translation>Es wurde kein Server mit dem angegebenen Hostnamen gefunden.</translation>
        </message>
        <message>
            <source>Could not connect to the server.</source>
            <translation>Es konnte keine Verbindung zum Server hergestellt werden.</translation>
        </message>
        <message>
            <source>The network connection was lost.</source>
            <translation>Die Netzwerkverbindung wurde unterbrochen.</translation>
        </message>
        <message>
            <source>The request failed.</source>
            <translation>Die Anfrage ist fehlgeschlagen.</translation>
        </message>
        <message>
            <source>The request timed out.</source>
            <translation>Zeitüberschreitung bei der Anfrage.</translation>
        </message>
        <message>
            <source>Too many redirects occurred.</source>
            <translation>Es gab zu viele Weiterleitungen.</translation>
        </message>
    </context>
    <context>
        <name>newSecuritySheet</name>
        <message>
            <source>Bond</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>CD</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Commodity</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Currency:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>ETF</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Euro (EUR)</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Growth</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Income</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Inflation Hedge</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Money Market Fund</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Mutual Fund</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New Security</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Note:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Other</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Precious Metal</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Risk:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Speculation</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stock</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Stock Option</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Symbol:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Type:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>US Dollar (USD)</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>
