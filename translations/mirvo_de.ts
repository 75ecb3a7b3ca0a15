<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
    <context>
        <name>CVLOFXConnectController</name>
        <message>
            <source>%1 has no online banking server address.</source>
            <translation>%1 hat keine Serveradresse für das Onlinebanking.</translation>
        </message>
        <message>
            <source>The server answered %1 and sent no statement.</source>
            <translation>Der Server antwortete mit %1 und sendete keinen Kontoauszug.</translation>
        </message>
        <message>
            <source>The server answered %1.</source>
            <translation>Der Server antwortete mit %1.</translation>
        </message>
        <message>
            <source>The server reported error %1.</source>
            <translation>Der Server meldete den Fehler %1.</translation>
        </message>
        <message>
            <source>The server's answer could not be read.</source>
            <translation>Die Antwort des Servers konnte nicht gelesen werden.</translation>
        </message>
        <message>
            <source>The server's answer has no sign-on status.</source>
            <translation>Die Antwort des Servers enthält keinen Anmeldestatus.</translation>
        </message>
    </context>
    <context>
        <name>CVLOFXConnectSheet</name>
        <message>
            <source>%1 of %2 accounts finished</source>
            <translation>%1 von %2 Konten fertig</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Downloading Transactions</source>
            <translation>Buchungen werden geladen</translation>
        </message>
        <message>
            <source>None of the accounts could be downloaded.</source>
            <translation>Keines der Konten konnte geladen werden.</translation>
        </message>
    </context>
    <context>
        <name>CVLOFXConnectionsModel</name>
        <message>
            <source>Connecting…</source>
            <translation>Verbindung wird hergestellt …</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>Downloading…</source>
            <translation>Wird geladen …</translation>
        </message>
        <message>
            <source>Failed</source>
            <translation>Fehlgeschlagen</translation>
        </message>
        <message>
            <source>Waiting</source>
            <translation>Wartet</translation>
        </message>
    </context>
    <context>
        <name>CVLOFXSetupController</name>
        <message>
            <source>The password could not be stored in the keychain.</source>
            <translation>Das Passwort konnte nicht im Schlüsselbund abgelegt werden.</translation>
        </message>
        <message>
            <source>There is no account to set up.</source>
            <translation>Es gibt kein Konto zum Einrichten.</translation>
        </message>
    </context>
    <context>
        <name>CalendarStore</name>
        <message>
            <source>The calendar “%1” couldn't be made.</source>
            <translation>Der Kalender „%1“ konnte nicht angelegt werden.</translation>
        </message>
        <message>
            <source>The home folder can't be a calendar: choose or make a folder of its own for it.</source>
            <translation>Der Benutzerordner kann kein Kalender sein: Wählen Sie einen eigenen Ordner dafür oder legen Sie einen an.</translation>
        </message>
        <message>
            <source>“%1” can't be the name of a calendar.</source>
            <translation>„%1“ kann nicht der Name eines Kalenders sein.</translation>
        </message>
        <message>
            <source>“%1” holds neither events nor calendars: choose an empty folder, a calendar or a folder of calendars.</source>
            <translation>„%1“ enthält weder Termine noch Kalender: Wählen Sie einen leeren Ordner, einen Kalender oder einen Ordner mit Kalendern.</translation>
        </message>
        <message>
            <source>“%1” is not a folder.</source>
            <translation>„%1“ ist kein Ordner.</translation>
        </message>
    </context>
    <context>
        <name>CheckPrinting</name>
        <message>
            <source>%n card(s) in the address book.</source>
            <translation>%n Kontakt(e) im Adressbuch.</translation>
        </message>
        <message>
            <source>Actual Size</source>
            <translation>Originalgröße</translation>
        </message>
        <message>
            <source>Add Payee Address</source>
            <translation>Empfängeradresse hinzufügen</translation>
        </message>
        <message>
            <source>Address Book</source>
            <translation>Adressbuch</translation>
        </message>
        <message>
            <source>Address Book for Checks</source>
            <translation>Adressbuch für Schecks</translation>
        </message>
        <message>
            <source>Check Printing</source>
            <translation>Scheckdruck</translation>
        </message>
        <message>
            <source>Check Printing Setup for %1</source>
            <translation>Scheckdruck-Einrichtung für %1</translation>
        </message>
        <message>
            <source>Check Size</source>
            <translation>Scheckgröße</translation>
        </message>
        <message>
            <source>Choose a vCard file to print names and addresses on checks.</source>
            <translation>Wählen Sie eine vCard-Datei, um Namen und Adressen auf Schecks zu drucken.</translation>
        </message>
        <message>
            <source>Choose…</source>
            <translation>Auswählen …</translation>
        </message>
        <message>
            <source>Colors…</source>
            <translation>Farben …</translation>
        </message>
        <message>
            <source>Custom</source>
            <translation>Eigene</translation>
        </message>
        <message>
            <source>Fonts…</source>
            <translation>Schriften …</translation>
        </message>
        <message>
            <source>Grid</source>
            <translation>Raster</translation>
        </message>
        <message>
            <source>Height</source>
            <translation>Höhe</translation>
        </message>
        <message>
            <source>Left</source>
            <translation>Links</translation>
        </message>
        <message>
            <source>My card:</source>
            <translation>Meine Karte:</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
        <message>
            <source>Page Setup…</source>
            <translation>Seite einrichten …</translation>
        </message>
        <message>
            <source>Pay to the order of %1</source>
            <translation>An die Order von %1</translation>
        </message>
        <message>
            <source>Print…</source>
            <translation>Drucken …</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Standard</source>
            <translation>Standard</translation>
        </message>
        <message>
            <source>The checks could not be written to "%1".</source>
            <translation>Die Schecks konnten nicht in „%1“ geschrieben werden.</translation>
        </message>
        <message>
            <source>The checks print without names and addresses from an address book.</source>
            <translation>Die Schecks werden ohne Namen und Adressen aus einem Adressbuch gedruckt.</translation>
        </message>
        <message>
            <source>There are no checks to print.</source>
            <translation>Es gibt keine Schecks zum Drucken.</translation>
        </message>
        <message>
            <source>Top</source>
            <translation>Oben</translation>
        </message>
        <message>
            <source>Use the Desktop's Contacts</source>
            <translation>Die Kontakte des Desktops verwenden</translation>
        </message>
        <message>
            <source>Voucher</source>
            <translation>Beleg</translation>
        </message>
        <message>
            <source>Wallet</source>
            <translation>Brieftasche</translation>
        </message>
        <message>
            <source>Width</source>
            <translation>Breite</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>Vergrößern</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>Verkleinern</translation>
        </message>
        <message>
            <source>vCard file:</source>
            <translation>vCard-Datei:</translation>
        </message>
        <message>
            <source>vCard files (*.vcf *.vcard);;All files (*)</source>
            <translation>vCard-Dateien (*.vcf *.vcard);;Alle Dateien (*)</translation>
        </message>
    </context>
    <context>
        <name>CheckView</name>
        <message>
            <source>1/15/2008</source>
            <translation>15.01.2008</translation>
        </message>
        <message>
            <source>123.45</source>
            <translation>123,45</translation>
        </message>
        <message>
            <source>AUTHORIZED SIGNATURE</source>
            <translation>UNTERSCHRIFT</translation>
        </message>
        <message>
            <source>One hundred twenty three and 45/100</source>
            <translation>Einhundertdreiundzwanzig und 45/100</translation>
        </message>
        <message>
            <source>Some Bank
12345 First St.
Some City, VT 05346</source>
            <translation>Musterbank
Hauptstraße 1
12345 Musterstadt</translation>
        </message>
        <message>
            <source>This is the memo</source>
            <translation>Hier steht die Notiz</translation>
        </message>
        <message>
            <source>This is the payee and where it will go</source>
            <translation>Hier steht der Empfänger</translation>
        </message>
        <message>
            <source>Your Name
Address not in Address Book</source>
            <translation>Ihr Name
Adresse nicht im Adressbuch</translation>
        </message>
    </context>
    <context>
        <name>Currencies</name>
        <message>
            <source>Add…</source>
            <translation>Hinzufügen …</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Schließen</translation>
        </message>
        <message>
            <source>Code</source>
            <translation>Code</translation>
        </message>
        <message>
            <source>Currencies</source>
            <translation>Währungen</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Exchange Rate</source>
            <translation>Wechselkurs</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Symbol</source>
            <translation>Symbol</translation>
        </message>
        <message>
            <source>Update Exchange Rates</source>
            <translation>Wechselkurse aktualisieren</translation>
        </message>
    </context>
    <context>
        <name>LoanPaymentIntervals</name>
        <message>
            <source>2 weeks</source>
            <translation>alle 2 Wochen</translation>
        </message>
        <message>
            <source>2x month</source>
            <translation>2x monatlich</translation>
        </message>
        <message>
            <source>month</source>
            <translation>monatlich</translation>
        </message>
        <message>
            <source>quarter</source>
            <translation>vierteljährlich</translation>
        </message>
        <message>
            <source>week</source>
            <translation>wöchentlich</translation>
        </message>
        <message>
            <source>year</source>
            <translation>jährlich</translation>
        </message>
    </context>
    <context>
        <name>Localizable</name>
        <message>
            <source>"%@" cannot be a child of itself</source>
            <translation>„%@“ kann nicht sein eigenes Unterelement sein</translation>
        </message>
        <message>
            <source>%1 - %2</source>
            <translation>%1 - %2</translation>
        </message>
        <message>
            <source>%1 records could not be read and were left out.</source>
            <translation>%1 Datensätze konnten nicht gelesen werden und wurden ausgelassen.</translation>
        </message>
        <message>
            <source>%1 transactions to import</source>
            <translation>%1 Buchungen zu importieren</translation>
        </message>
        <message>
            <source>%@ %@</source>
            <translation>%@ %@</translation>
        </message>
        <message>
            <source>%@ %@ %@ Shares</source>
            <translation>%@ %@ %@ Anteile</translation>
        </message>
        <message>
            <source>%@ %@ %@ Shares In</source>
            <translation>%@ %@ %@ Anteile zu</translation>
        </message>
        <message>
            <source>%@ %@ %@ Shares Out</source>
            <translation>%@ %@ %@ Anteile ab</translation>
        </message>
        <message>
            <source>%@ %@-%@</source>
            <translation>%@ %@–%@</translation>
        </message>
        <message>
            <source>%@ %d</source>
            <translation>%@ %d</translation>
        </message>
        <message>
            <source>%@ (Continued)</source>
            <translation>%@ (Fortsetzung)</translation>
        </message>
        <message>
            <source>%@ - %@</source>
            <translation>%@ - %@</translation>
        </message>
        <message>
            <source>%@ - Other</source>
            <translation>%@ - Sonstiges</translation>
        </message>
        <message>
            <source>%@ Total</source>
            <translation>%@ gesamt</translation>
        </message>
        <message>
            <source>%@ accounts can not trade securities in Mirvo.</source>
            <translation>Konten der Art %@ können in Mirvo keine Wertpapiere handeln.</translation>
        </message>
        <message>
            <source>%@ at %@, payment %@, total interest %@</source>
            <translation>%@ zu %@, Rate %@, Zinsen gesamt %@</translation>
        </message>
        <message>
            <source>%@ every %d %@. Your next payment is in %@.</source>
            <translation>%@ alle %d %@. Ihre nächste Zahlung ist im %@ fällig.</translation>
        </message>
        <message>
            <source>%@ throughout the %@.</source>
            <translation>%@ über den %@ verteilt.</translation>
        </message>
        <message>
            <source>%@ with %@ interest and balance of %@</source>
            <translation>%@ mit %@ Zinsen und einem Saldo von %@</translation>
        </message>
        <message>
            <source>%@ | %@</source>
            <translation>%@ | %@</translation>
        </message>
        <message>
            <source>%@-%@ (weeks %d-%d)</source>
            <translation>%@–%@ (Wochen %d–%d)</translation>
        </message>
        <message>
            <source>%@-%@ week %d</source>
            <translation>%@–%@ Woche %d</translation>
        </message>
        <message>
            <source>%@/Share -- %@ Commission</source>
            <translation>%@/Anteil -- %@ Provision</translation>
        </message>
        <message>
            <source>%d days over.</source>
            <translation>%d Tage überschritten.</translation>
        </message>
        <message>
            <source>%d days remaining.</source>
            <translation>Noch %d Tage.</translation>
        </message>
        <message>
            <source>%d reconciled</source>
            <translation>%d abgeglichen</translation>
        </message>
        <message>
            <source>%d unreconciled</source>
            <translation>%d nicht abgeglichen</translation>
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
            <source>(%@ Due in %@)</source>
            <translation>(%@ fällig im %@)</translation>
        </message>
        <message>
            <source>(est. min. payment)</source>
            <translation>(geschätzte Mindestrate)</translation>
        </message>
        <message>
            <source>(min. payment)</source>
            <translation>(Mindestrate)</translation>
        </message>
        <message>
            <source>(no category)</source>
            <translation>(keine Kategorie)</translation>
        </message>
        <message>
            <source>(partial)</source>
            <translation>(unvollständig)</translation>
        </message>
        <message>
            <source>1 transaction to import</source>
            <translation>1 Buchung zu importieren</translation>
        </message>
        <message>
            <source>2 weeks</source>
            <translation>alle 2 Wochen</translation>
        </message>
        <message>
            <source>2x month</source>
            <translation>2x monatlich</translation>
        </message>
        <message>
            <source>401K</source>
            <translation>Altersvorsorge (401K)</translation>
        </message>
        <message>
            <source>A break down of your income and expenses by time, all in a nice, easy to read table. Totals are calculated across columns and down rows.</source>
            <translation>Ihre Einnahmen und Ausgaben im Zeitverlauf, übersichtlich in einer Tabelle. Summen werden über die Spalten und die Zeilen gebildet.</translation>
        </message>
        <message>
            <source>A breakdown of your spending by payee.</source>
            <translation>Ihre Ausgaben nach Empfänger aufgeschlüsselt.</translation>
        </message>
        <message>
            <source>A line item is either not cleared, cleared or reconciled.</source>
            <translation>Ein Posten ist entweder nicht bestätigt, bestätigt oder abgeglichen.</translation>
        </message>
        <message>
            <source>A net worth report shows you how much money you have.  In more financial speak it is your total assets minus total liabilities.  This Mirvo report will show you your networth through time and balance sheet -- a snapshot of your finances at one moment in time.</source>
            <translation>Ein Vermögensbericht zeigt Ihnen, wie viel Geld Sie haben, in der Sprache der Finanzen: Ihr gesamtes Vermögen abzüglich Ihrer gesamten Verbindlichkeiten.  Dieser Mirvo-Bericht zeigt Ihr Reinvermögen im Zeitverlauf und eine Bilanz -- eine Momentaufnahme Ihrer Finanzen zu einem Zeitpunkt.</translation>
        </message>
        <message>
            <source>A new document can't be made in “%1”.</source>
            <translation>In „%1“ kann kein neues Dokument angelegt werden.</translation>
        </message>
        <message>
            <source>A new version of Mirvo (%@) is available for purchase from QVT Software. Do you want to learn more?</source>
            <translation>Eine neue Version von Mirvo (%@) kann bei QVT Software gekauft werden. Möchten Sie mehr erfahren?</translation>
        </message>
        <message>
            <source>A new version of Mirvo (%@) is available from QVT Software. Do you want to upgrade your copy?</source>
            <translation>Eine neue Version von Mirvo (%@) ist bei QVT Software erhältlich. Möchten Sie Ihre Kopie aktualisieren?</translation>
        </message>
        <message>
            <source>ACCOUNTS</source>
            <translation>KONTEN</translation>
        </message>
        <message>
            <source>ATM</source>
            <translation>Geldautomat</translation>
        </message>
        <message>
            <source>Account</source>
            <translation>Konto</translation>
        </message>
        <message>
            <source>Account Balances</source>
            <translation>Kontostände</translation>
        </message>
        <message>
            <source>Account Manager</source>
            <translation>Kontenverwaltung</translation>
        </message>
        <message>
            <source>Account Manager…</source>
            <translation>Kontenverwaltung …</translation>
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
            <source>Account Number:</source>
            <translation>Kontonummer:</translation>
        </message>
        <message>
            <source>Account Type:</source>
            <translation>Kontoart:</translation>
        </message>
        <message>
            <source>Account and Security Currencies Do Not Match.</source>
            <translation>Die Währungen von Konto und Wertpapier stimmen nicht überein.</translation>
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
            <source>Accounts:</source>
            <translation>Konten:</translation>
        </message>
        <message>
            <source>Add</source>
            <translation>Hinzufügen</translation>
        </message>
        <message>
            <source>Add Column</source>
            <translation>Spalte hinzufügen</translation>
        </message>
        <message>
            <source>Add Rule</source>
            <translation>Regel hinzufügen</translation>
        </message>
        <message>
            <source>Add Schedule</source>
            <translation>Zeitplan hinzufügen</translation>
        </message>
        <message>
            <source>Add Split</source>
            <translation>Aufteilung hinzufügen</translation>
        </message>
        <message>
            <source>Add Split Item</source>
            <translation>Teilbuchung hinzufügen</translation>
        </message>
        <message>
            <source>Add…</source>
            <translation>Hinzufügen …</translation>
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
            <source>Adjust Balance…</source>
            <translation>Saldo anpassen …</translation>
        </message>
        <message>
            <source>Adjust Rate</source>
            <translation>Zinssatz anpassen</translation>
        </message>
        <message>
            <source>Adjust Rate…</source>
            <translation>Zinssatz anpassen …</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Erweitert</translation>
        </message>
        <message>
            <source>Advanced Preferences</source>
            <translation>Erweiterte Einstellungen</translation>
        </message>
        <message>
            <source>Advertising</source>
            <translation>Werbung</translation>
        </message>
        <message>
            <source>All %@ must have a date. Please enter a date for this %@.</source>
            <translation>Alle %@ brauchen ein Datum. Bitte geben Sie ein Datum für %@ ein.</translation>
        </message>
        <message>
            <source>All %@ must have a name. Please enter a name for this %@.</source>
            <translation>Alle %@ brauchen einen Namen. Bitte geben Sie einen Namen für %@ ein.</translation>
        </message>
        <message>
            <source>All %@ must have a unique symbol. Please enter a different symbol for this %@.</source>
            <translation>Alle %@ brauchen ein eindeutiges Symbol. Bitte geben Sie ein anderes Symbol für %@ ein.</translation>
        </message>
        <message>
            <source>All %@ must have unique names.  Please rename this %@ to be unique.</source>
            <translation>Alle %@ brauchen eindeutige Namen.  Bitte benennen Sie %@ eindeutig um.</translation>
        </message>
        <message>
            <source>All Scheduled</source>
            <translation>Alle geplanten</translation>
        </message>
        <message>
            <source>All budgets must have a name. Please enter a name for this budget.</source>
            <translation>Jedes Budget muss einen Namen haben. Bitte geben Sie einen Namen für dieses Budget ein.</translation>
        </message>
        <message>
            <source>All files (*)</source>
            <translation>Alle Dateien (*)</translation>
        </message>
        <message>
            <source>Allow other applications and scripts to read accounts and add transactions</source>
            <translation>Anderen Programmen und Skripten erlauben, Konten zu lesen und Buchungen hinzuzufügen</translation>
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
            <source>Appearance</source>
            <translation>Darstellung</translation>
        </message>
        <message>
            <source>Appearance Preferences</source>
            <translation>Darstellungseinstellungen</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the %1 named "%2"?</source>
            <translation>Möchten Sie „%2“ (%1) wirklich löschen?</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the prices of the selected securities?</source>
            <translation>Möchten Sie die Kurse der ausgewählten Wertpapiere wirklich löschen?</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected security?</source>
            <translation>Möchten Sie das ausgewählte Wertpapier wirklich löschen?</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected statement?</source>
            <translation>Möchten Sie den ausgewählten Kontoauszug wirklich löschen?</translation>
        </message>
        <message>
            <source>Ask Again Later</source>
            <translation>Später erneut fragen</translation>
        </message>
        <message>
            <source>Asset</source>
            <translation>Vermögenswert</translation>
        </message>
        <message>
            <source>Assets by Account Type</source>
            <translation>Vermögen nach Kontoart</translation>
        </message>
        <message>
            <source>Auto</source>
            <translation>Fahrzeug</translation>
        </message>
        <message>
            <source>BUDGETS</source>
            <translation>BUDGETS</translation>
        </message>
        <message>
            <source>Back</source>
            <translation>Zurück</translation>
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
            <source>Balance Sheet as of %@</source>
            <translation>Bilanz zum %@</translation>
        </message>
        <message>
            <source>Balance adjust</source>
            <translation>Saldoanpassung</translation>
        </message>
        <message>
            <source>Balance after import:</source>
            <translation>Saldo nach dem Import:</translation>
        </message>
        <message>
            <source>Balance:</source>
            <translation>Saldo:</translation>
        </message>
        <message>
            <source>Balance: %1</source>
            <translation>Saldo: %1</translation>
        </message>
        <message>
            <source>Bank Charges</source>
            <translation>Bankgebühren</translation>
        </message>
        <message>
            <source>Bank Name:</source>
            <translation>Bank:</translation>
        </message>
        <message>
            <source>Beg Mkt Value</source>
            <translation>Marktwert Anfang</translation>
        </message>
        <message>
            <source>Beg. Mkt.</source>
            <translation>Marktw. Anf.</translation>
        </message>
        <message>
            <source>Blank</source>
            <translation>Leer</translation>
        </message>
        <message>
            <source>Bond</source>
            <translation>Anleihe</translation>
        </message>
        <message>
            <source>Bonds</source>
            <translation>Anleihen</translation>
        </message>
        <message>
            <source>Bottom:</source>
            <translation>Unten:</translation>
        </message>
        <message>
            <source>Budget Item Change</source>
            <translation>Änderung des Budgetpostens</translation>
        </message>
        <message>
            <source>Budget Summary</source>
            <translation>Budgetübersicht</translation>
        </message>
        <message>
            <source>Budget item period %d is not supported at this time.</source>
            <translation>Der Budgetzeitraum %d wird zurzeit nicht unterstützt.</translation>
        </message>
        <message>
            <source>Budgeted</source>
            <translation>Budgetiert</translation>
        </message>
        <message>
            <source>Business</source>
            <translation>Geschäftlich</translation>
        </message>
        <message>
            <source>Business Income</source>
            <translation>Geschäftseinnahmen</translation>
        </message>
        <message>
            <source>Business Travel</source>
            <translation>Geschäftsreisen</translation>
        </message>
        <message>
            <source>Buy</source>
            <translation>Kauf</translation>
        </message>
        <message>
            <source>Buy to Close</source>
            <translation>Kauf zum Schließen</translation>
        </message>
        <message>
            <source>Buy to Open</source>
            <translation>Kauf zum Eröffnen</translation>
        </message>
        <message>
            <source>CD</source>
            <translation>Festgeld</translation>
        </message>
        <message>
            <source>CDs</source>
            <translation>Festgelder</translation>
        </message>
        <message>
            <source>COMM</source>
            <translation>PROV.</translation>
        </message>
        <message>
            <source>CSV Import</source>
            <translation>CSV-Import</translation>
        </message>
        <message>
            <source>CSV column order (drag the headers):</source>
            <translation>CSV-Spaltenreihenfolge (Spaltenköpfe ziehen):</translation>
        </message>
        <message>
            <source>CSV date format:</source>
            <translation>CSV-Datumsformat:</translation>
        </message>
        <message>
            <source>CSV separator:</source>
            <translation>CSV-Trennzeichen:</translation>
        </message>
        <message>
            <source>Calculating Report</source>
            <translation>Bericht wird berechnet</translation>
        </message>
        <message>
            <source>Can Not Make New Browser Window</source>
            <translation>Kein neues Browserfenster möglich</translation>
        </message>
        <message>
            <source>Can not delete security</source>
            <translation>Wertpapier kann nicht gelöscht werden</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Cannot Delete Currency</source>
            <translation>Währung kann nicht gelöscht werden</translation>
        </message>
        <message>
            <source>Cap. Distribution</source>
            <translation>Kapitalausschüttung</translation>
        </message>
        <message>
            <source>Cap. Gains Long</source>
            <translation>Kursgewinn langfristig</translation>
        </message>
        <message>
            <source>Cap. Gains Short</source>
            <translation>Kursgewinn kurzfristig</translation>
        </message>
        <message>
            <source>Capital Gains Distribution Long</source>
            <translation>Ausschüttung langfristiger Kursgewinne</translation>
        </message>
        <message>
            <source>Capital Gains Distribution Short</source>
            <translation>Ausschüttung kurzfristiger Kursgewinne</translation>
        </message>
        <message>
            <source>Cash</source>
            <translation>Bargeld</translation>
        </message>
        <message>
            <source>Cash Assets</source>
            <translation>Barvermögen</translation>
        </message>
        <message>
            <source>Cash Assets - %@</source>
            <translation>Barvermögen - %@</translation>
        </message>
        <message>
            <source>Cash In</source>
            <translation>Zufluss</translation>
        </message>
        <message>
            <source>Cash Liabilities - %@</source>
            <translation>Barverbindlichkeiten - %@</translation>
        </message>
        <message>
            <source>Cash Out</source>
            <translation>Abfluss</translation>
        </message>
        <message>
            <source>Cash Types</source>
            <translation>Zahlungsarten</translation>
        </message>
        <message>
            <source>Categories</source>
            <translation>Kategorien</translation>
        </message>
        <message>
            <source>Categories:</source>
            <translation>Kategorien:</translation>
        </message>
        <message>
            <source>Category</source>
            <translation>Kategorie</translation>
        </message>
        <message>
            <source>Category Detail</source>
            <translation>Kategoriedetails</translation>
        </message>
        <message>
            <source>Category Details</source>
            <translation>Kategoriedetails</translation>
        </message>
        <message>
            <source>Category In Use By Budget</source>
            <translation>Kategorie wird in einem Budget verwendet</translation>
        </message>
        <message>
            <source>Category Name:</source>
            <translation>Kategoriename:</translation>
        </message>
        <message>
            <source>Change Account Visibility</source>
            <translation>Sichtbarkeit des Kontos ändern</translation>
        </message>
        <message>
            <source>Change Category</source>
            <translation>Kategorie ändern</translation>
        </message>
        <message>
            <source>Change Interest Rate</source>
            <translation>Zinssatz ändern</translation>
        </message>
        <message>
            <source>Change Preferences...</source>
            <translation>Einstellungen ändern ...</translation>
        </message>
        <message>
            <source>Change Security</source>
            <translation>Wertpapier ändern</translation>
        </message>
        <message>
            <source>Change Since %@ %@ %@</source>
            <translation>Veränderung seit %@ %@ %@</translation>
        </message>
        <message>
            <source>Change Transaction Type</source>
            <translation>Buchungsart ändern</translation>
        </message>
        <message>
            <source>Charge</source>
            <translation>Belastung</translation>
        </message>
        <message>
            <source>Charity</source>
            <translation>Spenden</translation>
        </message>
        <message>
            <source>Check</source>
            <translation>Scheck</translation>
        </message>
        <message>
            <source>Check Now</source>
            <translation>Jetzt suchen</translation>
        </message>
        <message>
            <source>Check Number</source>
            <translation>Schecknummer</translation>
        </message>
        <message>
            <source>Check for updates when Mirvo starts</source>
            <translation>Beim Start von Mirvo nach Updates suchen</translation>
        </message>
        <message>
            <source>Check the columns, then continue</source>
            <translation>Prüfen Sie die Spalten und fahren Sie dann fort</translation>
        </message>
        <message>
            <source>Checking</source>
            <translation>Girokonto</translation>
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
            <translation>Wählen Sie eine Währung, die diesem Dokument hinzugefügt werden soll:</translation>
        </message>
        <message>
            <source>Choose what each column holds from the pop-up menu at the top of the column. Columns left at “Don't Import” are not imported.</source>
            <translation>Wählen Sie im Einblendmenü oben in jeder Spalte aus, was die Spalte enthält. Spalten, die auf „Nicht importieren“ stehen, werden nicht importiert.</translation>
        </message>
        <message>
            <source>Choose…</source>
            <translation>Auswählen …</translation>
        </message>
        <message>
            <source>Clear</source>
            <translation>Entfernen</translation>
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
            <source>Cleared Balance:</source>
            <translation>Bestätigter Saldo:</translation>
        </message>
        <message>
            <source>Click the + button to the right to add a statement</source>
            <translation>Klicken Sie rechts auf „+“, um einen Kontoauszug hinzuzufügen</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Schließen</translation>
        </message>
        <message>
            <source>Closing Balance:</source>
            <translation>Endsaldo:</translation>
        </message>
        <message>
            <source>Clothing</source>
            <translation>Kleidung</translation>
        </message>
        <message>
            <source>Code</source>
            <translation>Code</translation>
        </message>
        <message>
            <source>Color:</source>
            <translation>Farbe:</translation>
        </message>
        <message>
            <source>Combine</source>
            <translation>Zusammenführen</translation>
        </message>
        <message>
            <source>Combine Categories</source>
            <translation>Kategorien zusammenführen</translation>
        </message>
        <message>
            <source>Commission</source>
            <translation>Provision</translation>
        </message>
        <message>
            <source>Commodities</source>
            <translation>Rohstoffe</translation>
        </message>
        <message>
            <source>Commodity</source>
            <translation>Rohstoff</translation>
        </message>
        <message>
            <source>Confirm Scheduled Transactions…</source>
            <translation>Geplante Buchungen bestätigen …</translation>
        </message>
        <message>
            <source>Confirm before posting</source>
            <translation>Vor dem Buchen bestätigen</translation>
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
            <source>Contract Labor</source>
            <translation>Fremdleistungen</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Kopieren</translation>
        </message>
        <message>
            <source>Cost</source>
            <translation>Kosten</translation>
        </message>
        <message>
            <source>Cost/Share</source>
            <translation>Einstand/Anteil</translation>
        </message>
        <message>
            <source>Could not layout %@ region on new page</source>
            <translation>Bereich %@ konnte auf einer neuen Seite nicht angeordnet werden</translation>
        </message>
        <message>
            <source>Cover Flow</source>
            <translation>Bildansicht</translation>
        </message>
        <message>
            <source>Create</source>
            <translation>Erstellen</translation>
        </message>
        <message>
            <source>Create accounts for the file's accounts</source>
            <translation>Konten für die Konten der Datei anlegen</translation>
        </message>
        <message>
            <source>Create an account to import into.</source>
            <translation>Legen Sie ein Konto an, in das importiert werden soll.</translation>
        </message>
        <message>
            <source>Credit</source>
            <translation>Haben</translation>
        </message>
        <message>
            <source>Credit Card</source>
            <translation>Kreditkarte</translation>
        </message>
        <message>
            <source>Currencies</source>
            <translation>Währungen</translation>
        </message>
        <message>
            <source>Currencies…</source>
            <translation>Währungen …</translation>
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
            <translation>Eigenes</translation>
        </message>
        <message>
            <source>Custom format:</source>
            <translation>Eigenes Format:</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>Ausschneiden</translation>
        </message>
        <message>
            <source>DIV/INT INC.</source>
            <translation>DIV./ZINSERTR.</translation>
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
            <translation>Datumsformat</translation>
        </message>
        <message>
            <source>Date format, such as M/d/yy</source>
            <translation>Datumsformat, z. B. d.M.yy</translation>
        </message>
        <message>
            <source>Date format:</source>
            <translation>Datumsformat:</translation>
        </message>
        <message>
            <source>Date in the file:</source>
            <translation>Datum in der Datei:</translation>
        </message>
        <message>
            <source>Date:</source>
            <translation>Datum:</translation>
        </message>
        <message>
            <source>Days</source>
            <translation>Tage</translation>
        </message>
        <message>
            <source>Debit</source>
            <translation>Soll</translation>
        </message>
        <message>
            <source>Debt - Liability Report</source>
            <translation>Bericht über Schulden und Verbindlichkeiten</translation>
        </message>
        <message>
            <source>Debts</source>
            <translation>Schulden</translation>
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
            <source>Delete Account…</source>
            <translation>Konto löschen …</translation>
        </message>
        <message>
            <source>Delete Category</source>
            <translation>Kategorie löschen</translation>
        </message>
        <message>
            <source>Delete Prices</source>
            <translation>Kurse löschen</translation>
        </message>
        <message>
            <source>Delete Rule</source>
            <translation>Regel löschen</translation>
        </message>
        <message>
            <source>Delete Schedule</source>
            <translation>Zeitplan löschen</translation>
        </message>
        <message>
            <source>Delete Security</source>
            <translation>Wertpapier löschen</translation>
        </message>
        <message>
            <source>Delete Split Item</source>
            <translation>Teilbuchung löschen</translation>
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
            <translation>Löschen Sie alle Buchungen, die dieses Wertpapier verwenden, und versuchen Sie es erneut.</translation>
        </message>
        <message>
            <source>Delete the security's price history</source>
            <translation>Den Kursverlauf des Wertpapiers löschen</translation>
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
            <source>Description</source>
            <translation>Beschreibung</translation>
        </message>
        <message>
            <source>Difference:</source>
            <translation>Differenz:</translation>
        </message>
        <message>
            <source>Dining Out</source>
            <translation>Auswärts essen</translation>
        </message>
        <message>
            <source>Discard</source>
            <translation>Verwerfen</translation>
        </message>
        <message>
            <source>Distribution</source>
            <translation>Verteilung</translation>
        </message>
        <message>
            <source>Div/Int Income</source>
            <translation>Dividenden-/Zinsertrag</translation>
        </message>
        <message>
            <source>Dividend</source>
            <translation>Dividende</translation>
        </message>
        <message>
            <source>Dividend Income</source>
            <translation>Dividendenerträge</translation>
        </message>
        <message>
            <source>Do Not Post</source>
            <translation>Nicht buchen</translation>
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
            <translation>Die ausgewählten Buchungen wurden gedruckt. Möchten Sie sie jetzt verbuchen?</translation>
        </message>
        <message>
            <source>Do you want to save the changes made to the document “%1”?</source>
            <translation>Möchten Sie die Änderungen am Dokument „%1“ sichern?</translation>
        </message>
        <message>
            <source>Doctor</source>
            <translation>Arzt</translation>
        </message>
        <message>
            <source>Don't Import</source>
            <translation>Nicht importieren</translation>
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
            <source>Download Now</source>
            <translation>Jetzt laden</translation>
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
            <source>Download the quotes of all securities</source>
            <translation>Die Kurse aller Wertpapiere laden</translation>
        </message>
        <message>
            <source>Drop a file here to attach it</source>
            <translation>Legen Sie eine Datei hier ab, um sie anzuhängen</translation>
        </message>
        <message>
            <source>Due Only</source>
            <translation>Nur fällige</translation>
        </message>
        <message>
            <source>During this same period your rate of wealth accumulation slowed by %@.</source>
            <translation>Im selben Zeitraum hat sich Ihr Vermögensaufbau um %@ verlangsamt.</translation>
        </message>
        <message>
            <source>During this same period, the rate at which you are accumulating wealth has increased by %@.  This is an ideal situation in which to be.</source>
            <translation>Im selben Zeitraum ist das Tempo, in dem Sie Vermögen aufbauen, um %@ gestiegen.  Besser kann es kaum stehen.</translation>
        </message>
        <message>
            <source>ETF</source>
            <translation>ETF</translation>
        </message>
        <message>
            <source>ETFs</source>
            <translation>ETFs</translation>
        </message>
        <message>
            <source>EX. RATE</source>
            <translation>WECHSELKURS</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Bearbeiten</translation>
        </message>
        <message>
            <source>Edit Account…</source>
            <translation>Konto bearbeiten …</translation>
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
            <source>Edit Loan…</source>
            <translation>Darlehen bearbeiten …</translation>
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
            <translation>Bearbeiten Sie die Darlehensdaten des Kontos „%@“, um die Vorlage zu ändern.</translation>
        </message>
        <message>
            <source>Edit…</source>
            <translation>Bearbeiten …</translation>
        </message>
        <message>
            <source>Education</source>
            <translation>Bildung</translation>
        </message>
        <message>
            <source>Electricity</source>
            <translation>Strom</translation>
        </message>
        <message>
            <source>Empty %@ date</source>
            <translation>Leeres Datum (%@)</translation>
        </message>
        <message>
            <source>Empty %@ name</source>
            <translation>Leerer Name (%@)</translation>
        </message>
        <message>
            <source>Empty budget name</source>
            <translation>Leerer Budgetname</translation>
        </message>
        <message>
            <source>End Balance</source>
            <translation>Endsaldo</translation>
        </message>
        <message>
            <source>End Date:</source>
            <translation>Enddatum:</translation>
        </message>
        <message>
            <source>End Mkt Value</source>
            <translation>Marktwert Ende</translation>
        </message>
        <message>
            <source>End Mkt.</source>
            <translation>Marktw. Ende</translation>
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
            <source>Entertainment</source>
            <translation>Unterhaltung</translation>
        </message>
        <message>
            <source>Error Opening Last Document</source>
            <translation>Fehler beim Öffnen des letzten Dokuments</translation>
        </message>
        <message>
            <source>Every</source>
            <translation>Alle</translation>
        </message>
        <message>
            <source>Every condition of a rule needs a text to compare with.</source>
            <translation>Jede Bedingung einer Regel benötigt einen Text, mit dem verglichen wird.</translation>
        </message>
        <message>
            <source>Exact Date</source>
            <translation>Genaues Datum</translation>
        </message>
        <message>
            <source>Example date:</source>
            <translation>Beispieldatum:</translation>
        </message>
        <message>
            <source>Exchange Rate</source>
            <translation>Wechselkurs</translation>
        </message>
        <message>
            <source>Exchange Rt</source>
            <translation>Wechselkurs</translation>
        </message>
        <message>
            <source>Expense</source>
            <translation>Ausgaben</translation>
        </message>
        <message>
            <source>Expense Categories</source>
            <translation>Ausgabenkategorien</translation>
        </message>
        <message>
            <source>Expense Timeline</source>
            <translation>Ausgabenverlauf</translation>
        </message>
        <message>
            <source>Expense category</source>
            <translation>Ausgabenkategorie</translation>
        </message>
        <message>
            <source>Expenses</source>
            <translation>Ausgaben</translation>
        </message>
        <message>
            <source>Expenses Total</source>
            <translation>Ausgaben gesamt</translation>
        </message>
        <message>
            <source>Extra principal:</source>
            <translation>Sondertilgung:</translation>
        </message>
        <message>
            <source>FOREIGN</source>
            <translation>FREMDW.</translation>
        </message>
        <message>
            <source>False</source>
            <translation>Falsch</translation>
        </message>
        <message>
            <source>Federal</source>
            <translation>Bundessteuern</translation>
        </message>
        <message>
            <source>File:</source>
            <translation>Datei:</translation>
        </message>
        <message>
            <source>Files of this kind are converted into a new document, which this version of Mirvo cannot do yet.</source>
            <translation>Dateien dieser Art werden in ein neues Dokument umgewandelt, was diese Version von Mirvo noch nicht kann.</translation>
        </message>
        <message>
            <source>Find</source>
            <translation>Suchen</translation>
        </message>
        <message>
            <source>Finishing Up...</source>
            <translation>Wird abgeschlossen ...</translation>
        </message>
        <message>
            <source>Flip</source>
            <translation>Spiegeln</translation>
        </message>
        <message>
            <source>Forecast</source>
            <translation>Prognose</translation>
        </message>
        <message>
            <source>Forecasted Transaction</source>
            <translation>Vorhergesagte Buchung</translation>
        </message>
        <message>
            <source>Foreign</source>
            <translation>Fremdwährung</translation>
        </message>
        <message>
            <source>Foreign Amount</source>
            <translation>Betrag in Fremdwährung</translation>
        </message>
        <message>
            <source>Forward</source>
            <translation>Vorwärts</translation>
        </message>
        <message>
            <source>Fuel</source>
            <translation>Kraftstoff</translation>
        </message>
        <message>
            <source>GRAND TOTAL - %@</source>
            <translation>GESAMTSUMME - %@</translation>
        </message>
        <message>
            <source>Gain</source>
            <translation>Gewinn</translation>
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
            <source>Getting Started</source>
            <translation>Erste Schritte</translation>
        </message>
        <message>
            <source>Gifts</source>
            <translation>Geschenke</translation>
        </message>
        <message>
            <source>Go to Transfer</source>
            <translation>Zur Umbuchung</translation>
        </message>
        <message>
            <source>Go to Transfer in "%@"</source>
            <translation>Zur Umbuchung in „%@“</translation>
        </message>
        <message>
            <source>Groceries</source>
            <translation>Lebensmittel</translation>
        </message>
        <message>
            <source>Group Name:</source>
            <translation>Gruppenname:</translation>
        </message>
        <message>
            <source>Growth</source>
            <translation>Wachstum</translation>
        </message>
        <message>
            <source>Healthcare</source>
            <translation>Gesundheit</translation>
        </message>
        <message>
            <source>Held in %@</source>
            <translation>Bestand in %@</translation>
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
            <source>High</source>
            <translation>Hoch</translation>
        </message>
        <message>
            <source>High Balance</source>
            <translation>Höchster Saldo</translation>
        </message>
        <message>
            <source>Home</source>
            <translation>Wohnen</translation>
        </message>
        <message>
            <source>Identify to banks as:</source>
            <translation>Gegenüber Banken ausweisen als:</translation>
        </message>
        <message>
            <source>If you expand the date range Mirvo will tell you more information about your net worth.</source>
            <translation>Wenn Sie den Zeitraum erweitern, sagt Ihnen Mirvo mehr über Ihr Reinvermögen.</translation>
        </message>
        <message>
            <source>Image:</source>
            <translation>Bild:</translation>
        </message>
        <message>
            <source>Import</source>
            <translation>Importieren</translation>
        </message>
        <message>
            <source>Import CSV</source>
            <translation>CSV importieren</translation>
        </message>
        <message>
            <source>Import Rules</source>
            <translation>Importregeln</translation>
        </message>
        <message>
            <source>Import Settings…</source>
            <translation>Importeinstellungen …</translation>
        </message>
        <message>
            <source>Import downloads into:</source>
            <translation>Downloads importieren in:</translation>
        </message>
        <message>
            <source>Import into:</source>
            <translation>Importieren in:</translation>
        </message>
        <message>
            <source>Importable files</source>
            <translation>Importierbare Dateien</translation>
        </message>
        <message>
            <source>Imported transactions that match a rule take this template's payee, category and type.</source>
            <translation>Importierte Buchungen, die einer Regel entsprechen, übernehmen Empfänger, Kategorie und Art dieser Vorlage.</translation>
        </message>
        <message>
            <source>Importing Rules</source>
            <translation>Importvorgaben</translation>
        </message>
        <message>
            <source>Importing rules for %1</source>
            <translation>Importvorgaben für %1</translation>
        </message>
        <message>
            <source>Importing...</source>
            <translation>Wird importiert ...</translation>
        </message>
        <message>
            <source>Import…</source>
            <translation>Importieren …</translation>
        </message>
        <message>
            <source>Inches</source>
            <translation>Zoll</translation>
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
            <source>Income</source>
            <translation>Einnahmen</translation>
        </message>
        <message>
            <source>Income &amp; Expense</source>
            <translation>Einnahmen &amp; Ausgaben</translation>
        </message>
        <message>
            <source>Income &amp; Expenses</source>
            <translation>Einnahmen &amp; Ausgaben</translation>
        </message>
        <message>
            <source>Income Categories</source>
            <translation>Einnahmenkategorien</translation>
        </message>
        <message>
            <source>Income Total</source>
            <translation>Einnahmen gesamt</translation>
        </message>
        <message>
            <source>Incorrect password</source>
            <translation>Falsches Passwort</translation>
        </message>
        <message>
            <source>Incorrect password, please try again.</source>
            <translation>Falsches Passwort, bitte versuchen Sie es erneut.</translation>
        </message>
        <message>
            <source>Index</source>
            <translation>Index</translation>
        </message>
        <message>
            <source>Indices</source>
            <translation>Indizes</translation>
        </message>
        <message>
            <source>Inflation Hedge</source>
            <translation>Inflationsschutz</translation>
        </message>
        <message>
            <source>Info missing for loan calculations</source>
            <translation>Angaben für die Kreditberechnung fehlen</translation>
        </message>
        <message>
            <source>Insurance</source>
            <translation>Versicherung</translation>
        </message>
        <message>
            <source>Interest</source>
            <translation>Zinsen</translation>
        </message>
        <message>
            <source>Interest %1, principal %2</source>
            <translation>Zinsen %1, Tilgung %2</translation>
        </message>
        <message>
            <source>Interest Income</source>
            <translation>Zinsertrag</translation>
        </message>
        <message>
            <source>Interest Paid</source>
            <translation>Gezahlte Zinsen</translation>
        </message>
        <message>
            <source>Interest Rate:</source>
            <translation>Zinssatz:</translation>
        </message>
        <message>
            <source>Interest category:</source>
            <translation>Zinskategorie:</translation>
        </message>
        <message>
            <source>Interest rate:</source>
            <translation>Zinssatz:</translation>
        </message>
        <message>
            <source>Invalid %@ name "%@"</source>
            <translation>Ungültiger Name (%@) „%@“</translation>
        </message>
        <message>
            <source>Invalid Password</source>
            <translation>Ungültiges Passwort</translation>
        </message>
        <message>
            <source>Invalid Selection - No Securities</source>
            <translation>Ungültige Auswahl - keine Wertpapiere</translation>
        </message>
        <message>
            <source>Invalid frequency</source>
            <translation>Ungültige Häufigkeit</translation>
        </message>
        <message>
            <source>Invalid parent %@ "%@"</source>
            <translation>Ungültiges übergeordnetes Element (%@) „%@“</translation>
        </message>
        <message>
            <source>Invalid period</source>
            <translation>Ungültiger Zeitraum</translation>
        </message>
        <message>
            <source>Invalid security symbol</source>
            <translation>Ungültiges Wertpapiersymbol</translation>
        </message>
        <message>
            <source>Invest.</source>
            <translation>Anlage</translation>
        </message>
        <message>
            <source>Investment</source>
            <translation>Depot</translation>
        </message>
        <message>
            <source>Investment Summary Report</source>
            <translation>Anlageübersicht</translation>
        </message>
        <message>
            <source>Investment summary gives an overview of all of your investments.  Specifically, it includes reports on capital gains, investment allocation and return on investment.</source>
            <translation>Die Anlageübersicht gibt einen Überblick über alle Ihre Geldanlagen.  Sie enthält Berichte über Kursgewinne, die Aufteilung der Anlagen und die Rendite.</translation>
        </message>
        <message>
            <source>It holds no OFX or QFX statement.</source>
            <translation>Darin ist kein OFX- oder QFX-Kontoauszug enthalten.</translation>
        </message>
        <message>
            <source>It is a web page, not a statement.</source>
            <translation>Es handelt sich um eine Webseite, nicht um einen Kontoauszug.</translation>
        </message>
        <message>
            <source>It may have been moved or deleted.</source>
            <translation>Es wurde möglicherweise bewegt oder gelöscht.</translation>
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
            <source>Last Import:</source>
            <translation>Letzter Import:</translation>
        </message>
        <message>
            <source>Last Month</source>
            <translation>Letzter Monat</translation>
        </message>
        <message>
            <source>Last Used Document</source>
            <translation>Zuletzt benutztes Dokument</translation>
        </message>
        <message>
            <source>Latest Price:</source>
            <translation>Letzter Kurs:</translation>
        </message>
        <message>
            <source>Learn More...</source>
            <translation>Mehr erfahren …</translation>
        </message>
        <message>
            <source>Left:</source>
            <translation>Links:</translation>
        </message>
        <message>
            <source>Legal &amp; Professional</source>
            <translation>Rechts- und Beratungskosten</translation>
        </message>
        <message>
            <source>Lender:</source>
            <translation>Darlehensgeber:</translation>
        </message>
        <message>
            <source>Liabilities</source>
            <translation>Verbindlichkeiten</translation>
        </message>
        <message>
            <source>Liabilities as of %@</source>
            <translation>Verbindlichkeiten am %@</translation>
        </message>
        <message>
            <source>Liabilities by Account Type</source>
            <translation>Verbindlichkeiten nach Kontoart</translation>
        </message>
        <message>
            <source>Liabilities for %d %@</source>
            <translation>Verbindlichkeiten für %d %@</translation>
        </message>
        <message>
            <source>Liability</source>
            <translation>Verbindlichkeit</translation>
        </message>
        <message>
            <source>Line %1: %2</source>
            <translation>Zeile %1: %2</translation>
        </message>
        <message>
            <source>Line %1: the %2 “%3” does not read</source>
            <translation>Zeile %1: %2 „%3“ ist nicht lesbar</translation>
        </message>
        <message>
            <source>Line of Credit</source>
            <translation>Kreditlinie</translation>
        </message>
        <message>
            <source>Loan</source>
            <translation>Darlehen</translation>
        </message>
        <message>
            <source>Loan Payment Info</source>
            <translation>Angaben zur Kreditrate</translation>
        </message>
        <message>
            <source>Loan Payment Schedule</source>
            <translation>Tilgungsplan</translation>
        </message>
        <message>
            <source>Loan Payoff Info</source>
            <translation>Angaben zur Tilgung</translation>
        </message>
        <message>
            <source>Loan Setup</source>
            <translation>Darlehen einrichten</translation>
        </message>
        <message>
            <source>Locked</source>
            <translation>Gesperrt</translation>
        </message>
        <message>
            <source>Look Up Online</source>
            <translation>Online nachschlagen</translation>
        </message>
        <message>
            <source>Low</source>
            <translation>Tief</translation>
        </message>
        <message>
            <source>Low Balance</source>
            <translation>Niedrigster Saldo</translation>
        </message>
        <message>
            <source>MANAGE</source>
            <translation>VERWALTEN</translation>
        </message>
        <message>
            <source>Make Scheduled Transactions</source>
            <translation>Geplante Buchungen ausführen</translation>
        </message>
        <message>
            <source>Margins</source>
            <translation>Ränder</translation>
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
            <source>Millimeters</source>
            <translation>Millimeter</translation>
        </message>
        <message>
            <source>Min. payment should be set in loan settings</source>
            <translation>Die Mindestrate sollte in den Kreditangaben festgelegt werden</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>Minimieren</translation>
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
            <source>Mirvo Help</source>
            <translation>Mirvo-Hilfe</translation>
        </message>
        <message>
            <source>Mirvo Help could not be opened because no web browser was found on this computer.</source>
            <translation>Die Mirvo-Hilfe konnte nicht geöffnet werden, weil auf diesem Computer kein Webbrowser gefunden wurde.</translation>
        </message>
        <message>
            <source>Mirvo can automatically check for new updates.  You can change how Mirvo checks for updates in Mirvo Preferences.</source>
            <translation>Mirvo kann automatisch nach neuen Updates suchen. In den Einstellungen von Mirvo können Sie festlegen, wie Mirvo nach Updates sucht.</translation>
        </message>
        <message>
            <source>Mirvo could not open the last used document at %1. Please choose File&gt;Open... and navigate to your document to open it.</source>
            <translation>Mirvo konnte das zuletzt benutzte Dokument unter %1 nicht öffnen. Bitte wählen Sie „Ablage &gt; Öffnen ...“ und wechseln Sie zu Ihrem Dokument, um es zu öffnen.</translation>
        </message>
        <message>
            <source>Mirvo documents (*.mirvo *.mirvoxml *.qif)</source>
            <translation>Mirvo-Dokumente (*.mirvo *.mirvoxml *.qif)</translation>
        </message>
        <message>
            <source>Mirvo Documents (*.mirvo)</source>
            <translation>Mirvo-Dokumente (*.mirvo)</translation>
        </message>
        <message>
            <source>Mirvo doesn't support requests to make new windows while browsing.  If this is critical to getting data from your bank, please use Safari or another browser.</source>
            <translation>Mirvo unterstützt beim Surfen keine Anfragen zum Öffnen neuer Fenster. Wenn dies für den Abruf der Daten Ihrer Bank unbedingt nötig ist, verwenden Sie bitte einen anderen Webbrowser.</translation>
        </message>
        <message>
            <source>Mirvo on the Web</source>
            <translation>Mirvo im Web</translation>
        </message>
        <message>
            <source>Money Market</source>
            <translation>Geldmarktkonto</translation>
        </message>
        <message>
            <source>Money Market Fund</source>
            <translation>Geldmarktfonds</translation>
        </message>
        <message>
            <source>Money Market Funds</source>
            <translation>Geldmarktfonds</translation>
        </message>
        <message>
            <source>Month to Date</source>
            <translation>Monat bis heute</translation>
        </message>
        <message>
            <source>Months</source>
            <translation>Monate</translation>
        </message>
        <message>
            <source>More recently, your net worth has decreased %@ over %@ of the reporting period.</source>
            <translation>Zuletzt ist Ihr Reinvermögen um %@ gesunken (in den letzten %@ des Berichtszeitraums).</translation>
        </message>
        <message>
            <source>More recently, your net worth has increased %@ over %@ of the reporting period.</source>
            <translation>Zuletzt ist Ihr Reinvermögen um %@ gestiegen (in den letzten %@ des Berichtszeitraums).</translation>
        </message>
        <message>
            <source>More recently, your net worth has not changed at all.</source>
            <translation>Zuletzt hat sich Ihr Reinvermögen gar nicht verändert.</translation>
        </message>
        <message>
            <source>Move Shares</source>
            <translation>Anteile übertragen</translation>
        </message>
        <message>
            <source>Move transactions to:</source>
            <translation>Buchungen verschieben nach:</translation>
        </message>
        <message>
            <source>Mutual Fund</source>
            <translation>Investmentfonds</translation>
        </message>
        <message>
            <source>Mutual Funds</source>
            <translation>Investmentfonds</translation>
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
            <source>Names of %@ can not contain colons (:). Please use a name that does not contain a colon.</source>
            <translation>Namen von %@ dürfen keine Doppelpunkte (:) enthalten. Bitte verwenden Sie einen Namen ohne Doppelpunkt.</translation>
        </message>
        <message>
            <source>Net Asset Value</source>
            <translation>Nettovermögenswert</translation>
        </message>
        <message>
            <source>Net Worth - Balance Sheet Report</source>
            <translation>Vermögen – Bilanzbericht</translation>
        </message>
        <message>
            <source>Net Worth Report</source>
            <translation>Vermögensbericht</translation>
        </message>
        <message>
            <source>Net Worth for %d %@</source>
            <translation>Reinvermögen für %d %@</translation>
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
            <source>New Account Group…</source>
            <translation>Neue Kontengruppe …</translation>
        </message>
        <message>
            <source>New Account…</source>
            <translation>Neues Konto …</translation>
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
            <source>New Child</source>
            <translation>Neue Unterkategorie</translation>
        </message>
        <message>
            <source>New Child Category</source>
            <translation>Neue Unterkategorie</translation>
        </message>
        <message>
            <source>New Currency</source>
            <translation>Neue Währung</translation>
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
            <source>New Scheduled Transactions from Selection</source>
            <translation>Neue geplante Buchungen aus Auswahl</translation>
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
            <source>New Smart Account…</source>
            <translation>Neues intelligentes Konto …</translation>
        </message>
        <message>
            <source>New Statement</source>
            <translation>Neuer Kontoauszug</translation>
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
            <source>New payment:</source>
            <translation>Neue Rate:</translation>
        </message>
        <message>
            <source>New rate (%):</source>
            <translation>Neuer Zinssatz (%):</translation>
        </message>
        <message>
            <source>Next payment:</source>
            <translation>Nächste Rate:</translation>
        </message>
        <message>
            <source>Next:</source>
            <translation>Nächste:</translation>
        </message>
        <message>
            <source>No Account</source>
            <translation>Kein Konto</translation>
        </message>
        <message>
            <source>No Color</source>
            <translation>Keine Farbe</translation>
        </message>
        <message>
            <source>No Liabilities</source>
            <translation>Keine Verbindlichkeiten</translation>
        </message>
        <message>
            <source>No Matching Transaction.
This transaction is checked for import.</source>
            <translation>Keine passende Buchung.
Diese Buchung ist zum Import markiert.</translation>
        </message>
        <message>
            <source>No Payee</source>
            <translation>Kein Empfänger</translation>
        </message>
        <message>
            <source>No Recent Change</source>
            <translation>Keine Veränderung in letzter Zeit</translation>
        </message>
        <message>
            <source>No Security</source>
            <translation>Kein Wertpapier</translation>
        </message>
        <message>
            <source>No account found for the transaction (identifier "%1").</source>
            <translation>Für die Buchung wurde kein Konto gefunden (Kennung „%1“).</translation>
        </message>
        <message>
            <source>No gain or loss</source>
            <translation>Weder Gewinn noch Verlust</translation>
        </message>
        <message>
            <source>No import to review. Choose File &gt; Import… to bring in a file.</source>
            <translation>Kein Import zu prüfen. Wählen Sie Ablage &gt; Importieren …, um eine Datei einzulesen.</translation>
        </message>
        <message>
            <source>No open document takes the transaction.</source>
            <translation>Kein geöffnetes Dokument kann die Buchung aufnehmen.</translation>
        </message>
        <message>
            <source>No scheduled payment</source>
            <translation>Keine geplante Zahlung</translation>
        </message>
        <message>
            <source>Non-Taxable</source>
            <translation>Nicht steuerpflichtig</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
        <message>
            <source>Not Taxable</source>
            <translation>Nicht steuerpflichtig</translation>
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
            <source>Num.</source>
            <translation>Nr.</translation>
        </message>
        <message>
            <source>Number</source>
            <translation>Nummer</translation>
        </message>
        <message>
            <source>Number of payments:</source>
            <translation>Anzahl der Raten:</translation>
        </message>
        <message>
            <source>OFX (direct connect)</source>
            <translation>OFX (Direktverbindung)</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Of your remaining investments you have a gain of %@.</source>
            <translation>Bei Ihren verbliebenen Anlagen haben Sie einen Gewinn von %@.</translation>
        </message>
        <message>
            <source>Of your remaining investments you have a loss of %@.</source>
            <translation>Bei Ihren verbliebenen Anlagen haben Sie einen Verlust von %@.</translation>
        </message>
        <message>
            <source>Office Expenses</source>
            <translation>Bürokosten</translation>
        </message>
        <message>
            <source>Older documents are converted into a new document, which this version of Mirvo cannot do yet.</source>
            <translation>Ältere Dokumente werden in ein neues Dokument umgewandelt, was diese Version von Mirvo noch nicht kann.</translation>
        </message>
        <message>
            <source>One or more of the selected categories appears on a budget.  Deleting these categories will remove them from your budgets.</source>
            <translation>Mindestens eine der ausgewählten Kategorien kommt in einem Budget vor.  Wenn Sie diese Kategorien löschen, werden sie aus Ihren Budgets entfernt.</translation>
        </message>
        <message>
            <source>One record could not be read and was left out.</source>
            <translation>Ein Datensatz konnte nicht gelesen werden und wurde ausgelassen.</translation>
        </message>
        <message>
            <source>Online</source>
            <translation>Online</translation>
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
            <translation>Öffnen Sie es mit der Version von Mirvo, mit der es erstellt wurde, oder mit einer neueren.</translation>
        </message>
        <message>
            <source>Open the security's quote page</source>
            <translation>Die Kursseite des Wertpapiers öffnen</translation>
        </message>
        <message>
            <source>Open “%1” with the version of Mirvo that saved it, or a later one.</source>
            <translation>Öffnen Sie „%1“ mit der Version von Mirvo, die es gesichert hat, oder einer späteren.</translation>
        </message>
        <message>
            <source>Opening Balance:</source>
            <translation>Anfangssaldo:</translation>
        </message>
        <message>
            <source>Open…</source>
            <translation>Öffnen …</translation>
        </message>
        <message>
            <source>Other</source>
            <translation>Sonstige</translation>
        </message>
        <message>
            <source>Other Income</source>
            <translation>Sonstige Einnahmen</translation>
        </message>
        <message>
            <source>Others</source>
            <translation>Sonstige</translation>
        </message>
        <message>
            <source>Over %d %@ your investments have generated %@ in income.</source>
            <translation>In %d %@ haben Ihre Anlagen %@ an Erträgen erwirtschaftet.</translation>
        </message>
        <message>
            <source>Overall Gain %@ %@</source>
            <translation>Gesamtgewinn %@ %@</translation>
        </message>
        <message>
            <source>Overview</source>
            <translation>Übersicht</translation>
        </message>
        <message>
            <source>POS</source>
            <translation>Kartenzahlung</translation>
        </message>
        <message>
            <source>Page Margins…</source>
            <translation>Seitenränder …</translation>
        </message>
        <message>
            <source>Page Setup…</source>
            <translation>Seite einrichten …</translation>
        </message>
        <message>
            <source>Paid every:</source>
            <translation>Zahlungsweise:</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Passwort</translation>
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
            <translation>Zahlung von:</translation>
        </message>
        <message>
            <source>Payee</source>
            <translation>Empfänger</translation>
        </message>
        <message>
            <source>Payee Report</source>
            <translation>Empfängerbericht</translation>
        </message>
        <message>
            <source>Payee Summary</source>
            <translation>Empfängerübersicht</translation>
        </message>
        <message>
            <source>Payee/Category</source>
            <translation>Empfänger/Kategorie</translation>
        </message>
        <message>
            <source>Payment</source>
            <translation>Rate</translation>
        </message>
        <message>
            <source>Payment #</source>
            <translation>Rate Nr.</translation>
        </message>
        <message>
            <source>Payment:</source>
            <translation>Rate:</translation>
        </message>
        <message>
            <source>Payoff Time</source>
            <translation>Tilgungsdauer</translation>
        </message>
        <message>
            <source>Pharmacy</source>
            <translation>Apotheke</translation>
        </message>
        <message>
            <source>Pictures</source>
            <translation>Bilder</translation>
        </message>
        <message>
            <source>Picture…</source>
            <translation>Bild …</translation>
        </message>
        <message>
            <source>Please choose one of the following: %@.</source>
            <translation>Bitte wählen Sie eine der folgenden Möglichkeiten: %@.</translation>
        </message>
        <message>
            <source>Please save your file before importing.</source>
            <translation>Bitte sichern Sie Ihre Datei vor dem Import.</translation>
        </message>
        <message>
            <source>Points</source>
            <translation>Punkt</translation>
        </message>
        <message>
            <source>Portfolio summary shows you how your securities are performing; it gives values for cost basis, current value, gains and a few other calculations. This is a great report to get a quick overview of your investments.</source>
            <translation>Die Depotübersicht zeigt, wie sich Ihre Wertpapiere entwickeln: Einstandswert, aktueller Wert, Gewinne und einige weitere Kennzahlen. Mit diesem Bericht verschaffen Sie sich schnell einen Überblick über Ihre Geldanlagen.</translation>
        </message>
        <message>
            <source>Post</source>
            <translation>Buchen</translation>
        </message>
        <message>
            <source>Post Selected Transactions</source>
            <translation>Ausgewählte Buchungen verbuchen</translation>
        </message>
        <message>
            <source>Post to:</source>
            <translation>Buchen auf:</translation>
        </message>
        <message>
            <source>Postage</source>
            <translation>Porto</translation>
        </message>
        <message>
            <source>Precious Metal</source>
            <translation>Edelmetall</translation>
        </message>
        <message>
            <source>Precious Metals</source>
            <translation>Edelmetalle</translation>
        </message>
        <message>
            <source>Preferences…</source>
            <translation>Einstellungen …</translation>
        </message>
        <message>
            <source>Prepared with Mirvo on %@	Page %d of %d</source>
            <translation>Erstellt mit Mirvo am %@	Seite %d von %d</translation>
        </message>
        <message>
            <source>Preparing Transactions</source>
            <translation>Buchungen werden vorbereitet</translation>
        </message>
        <message>
            <source>Price per Share</source>
            <translation>Preis pro Anteil</translation>
        </message>
        <message>
            <source>Price/Share</source>
            <translation>Preis/Anteil</translation>
        </message>
        <message>
            <source>Principal</source>
            <translation>Tilgung</translation>
        </message>
        <message>
            <source>Principle and Interest Payment Schedule</source>
            <translation>Plan der Tilgungs- und Zinszahlungen</translation>
        </message>
        <message>
            <source>Print Checks</source>
            <translation>Schecks drucken</translation>
        </message>
        <message>
            <source>Print Check…</source>
            <translation>Scheck drucken …</translation>
        </message>
        <message>
            <source>Proceeds</source>
            <translation>Erlös</translation>
        </message>
        <message>
            <source>Property</source>
            <translation>Grundsteuer</translation>
        </message>
        <message>
            <source>Protect this document with a password</source>
            <translation>Dieses Dokument mit einem Passwort schützen</translation>
        </message>
        <message>
            <source>QIF Date Format</source>
            <translation>QIF-Datumsformat</translation>
        </message>
        <message>
            <source>QIF date format:</source>
            <translation>QIF-Datumsformat:</translation>
        </message>
        <message>
            <source>Quantity</source>
            <translation>Menge</translation>
        </message>
        <message>
            <source>Quarters</source>
            <translation>Quartale</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Beenden</translation>
        </message>
        <message>
            <source>Quotes could not be downloaded for %1.</source>
            <translation>Für %1 konnten keine Kurse geladen werden.</translation>
        </message>
        <message>
            <source>REPORTS</source>
            <translation>BERICHTE</translation>
        </message>
        <message>
            <source>Realized Short &amp; Long Term Capital Gains</source>
            <translation>Realisierte kurz- und langfristige Kursgewinne</translation>
        </message>
        <message>
            <source>Reconcile</source>
            <translation>Abgleichen</translation>
        </message>
        <message>
            <source>Reconcile View</source>
            <translation>Abgleichsansicht</translation>
        </message>
        <message>
            <source>Reconciled</source>
            <translation>Abgeglichen</translation>
        </message>
        <message>
            <source>Records Left Out</source>
            <translation>Ausgelassene Datensätze</translation>
        </message>
        <message>
            <source>Redo</source>
            <translation>Wiederholen</translation>
        </message>
        <message>
            <source>Refresh</source>
            <translation>Aktualisieren</translation>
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
            <source>Reinvest %@ -- %@ Shares @ %@/Share</source>
            <translation>Wiederanlage %@ -- %@ Anteile zu je %@</translation>
        </message>
        <message>
            <source>Reload</source>
            <translation>Neu laden</translation>
        </message>
        <message>
            <source>Remove Colors</source>
            <translation>Farben entfernen</translation>
        </message>
        <message>
            <source>Remove Column</source>
            <translation>Spalte entfernen</translation>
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
            <source>Rename Account</source>
            <translation>Konto umbenennen</translation>
        </message>
        <message>
            <source>Rent</source>
            <translation>Miete</translation>
        </message>
        <message>
            <source>Rent on Business Property</source>
            <translation>Miete für Geschäftsräume</translation>
        </message>
        <message>
            <source>Repairs</source>
            <translation>Reparaturen</translation>
        </message>
        <message>
            <source>Repeat without end</source>
            <translation>Ohne Ende wiederholen</translation>
        </message>
        <message>
            <source>Report on your credit cards, loans and other liabilities.</source>
            <translation>Ein Bericht über Ihre Kreditkarten, Kredite und anderen Verbindlichkeiten.</translation>
        </message>
        <message>
            <source>Reset Warnings</source>
            <translation>Warnungen zurücksetzen</translation>
        </message>
        <message>
            <source>Return</source>
            <translation>Rendite</translation>
        </message>
        <message>
            <source>Return On Investment</source>
            <translation>Rendite</translation>
        </message>
        <message>
            <source>Return Total</source>
            <translation>Rendite gesamt</translation>
        </message>
        <message>
            <source>Return of Capital</source>
            <translation>Kapitalrückzahlung</translation>
        </message>
        <message>
            <source>Return on Investment</source>
            <translation>Rendite</translation>
        </message>
        <message>
            <source>Return on Investment (ROI)</source>
            <translation>Rendite (ROI)</translation>
        </message>
        <message>
            <source>Return on Investment (ROI) Detail %@ - %@</source>
            <translation>Rendite (ROI) im Einzelnen %@ - %@</translation>
        </message>
        <message>
            <source>Return on Investment (ROI) Summary %@ - %@</source>
            <translation>Rendite (ROI) im Überblick %@ - %@</translation>
        </message>
        <message>
            <source>Revert</source>
            <translation>Zurücksetzen</translation>
        </message>
        <message>
            <source>Revert to Defaults</source>
            <translation>Standardwerte wiederherstellen</translation>
        </message>
        <message>
            <source>Right:</source>
            <translation>Rechts:</translation>
        </message>
        <message>
            <source>Risk</source>
            <translation>Risiko</translation>
        </message>
        <message>
            <source>Risk:</source>
            <translation>Risiko:</translation>
        </message>
        <message>
            <source>Routing Number:</source>
            <translation>Bankleitzahl:</translation>
        </message>
        <message>
            <source>Rows left out: %1</source>
            <translation>Ausgelassene Zeilen: %1</translation>
        </message>
        <message>
            <source>SH. IN</source>
            <translation>ANT. ZU</translation>
        </message>
        <message>
            <source>SH. OUT</source>
            <translation>ANT. AB</translation>
        </message>
        <message>
            <source>SH. PRICE</source>
            <translation>PREIS/ANT.</translation>
        </message>
        <message>
            <source>Salary</source>
            <translation>Gehalt</translation>
        </message>
        <message>
            <source>Sales</source>
            <translation>Umsätze</translation>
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
            <source>Save File Before Importing</source>
            <translation>Datei vor dem Import sichern</translation>
        </message>
        <message>
            <source>Save Transaction Changes?</source>
            <translation>Änderungen an der Buchung sichern?</translation>
        </message>
        <message>
            <source>Savings</source>
            <translation>Sparkonto</translation>
        </message>
        <message>
            <source>Schedule %1</source>
            <translation>Zeitplan %1</translation>
        </message>
        <message>
            <source>Scheduled Transactions</source>
            <translation>Geplante Buchungen</translation>
        </message>
        <message>
            <source>Schedules</source>
            <translation>Zeitpläne</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Suchen</translation>
        </message>
        <message>
            <source>Securities</source>
            <translation>Wertpapiere</translation>
        </message>
        <message>
            <source>Securities by Risk</source>
            <translation>Wertpapiere nach Risiko</translation>
        </message>
        <message>
            <source>Securities by Type</source>
            <translation>Wertpapiere nach Art</translation>
        </message>
        <message>
            <source>Securities for this account must be traded in the currency %@, %@ is traded in the currency %@.</source>
            <translation>Wertpapiere dieses Kontos müssen in der Währung %@ gehandelt werden, %@ wird in der Währung %@ gehandelt.</translation>
        </message>
        <message>
            <source>Security</source>
            <translation>Wertpapier</translation>
        </message>
        <message>
            <source>Security Assets - %@</source>
            <translation>Wertpapiervermögen - %@</translation>
        </message>
        <message>
            <source>Security In Use</source>
            <translation>Wertpapier wird verwendet</translation>
        </message>
        <message>
            <source>Security Income</source>
            <translation>Wertpapiererträge</translation>
        </message>
        <message>
            <source>Security Income Detail %@ - %@</source>
            <translation>Wertpapiererträge im Einzelnen %@ - %@</translation>
        </message>
        <message>
            <source>Security Liabilities</source>
            <translation>Wertpapierverbindlichkeiten</translation>
        </message>
        <message>
            <source>Security Liabilities - %@</source>
            <translation>Wertpapierverbindlichkeiten - %@</translation>
        </message>
        <message>
            <source>Security Types</source>
            <translation>Wertpapiergeschäfte</translation>
        </message>
        <message>
            <source>See how your accounts will look in the future.</source>
            <translation>Sehen Sie, wie Ihre Konten künftig aussehen werden.</translation>
        </message>
        <message>
            <source>Sell</source>
            <translation>Verkauf</translation>
        </message>
        <message>
            <source>Sell to Close</source>
            <translation>Verkauf zum Schließen</translation>
        </message>
        <message>
            <source>Sell to Open</source>
            <translation>Verkauf zum Eröffnen</translation>
        </message>
        <message>
            <source>Service</source>
            <translation>Wartung</translation>
        </message>
        <message>
            <source>Services</source>
            <translation>Dienstleistungen</translation>
        </message>
        <message>
            <source>Set Password</source>
            <translation>Passwort festlegen</translation>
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
            <source>Share Adjustment</source>
            <translation>Anteilskorrektur</translation>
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
            <source>Short Securities</source>
            <translation>Leerverkaufte Wertpapiere</translation>
        </message>
        <message>
            <source>Show Bank Web Site</source>
            <translation>Website der Bank anzeigen</translation>
        </message>
        <message>
            <source>Show Import Window</source>
            <translation>Importfenster anzeigen</translation>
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
            <translation>Im Kalender anzeigen:</translation>
        </message>
        <message>
            <source>Show or Hide Summary</source>
            <translation>Übersicht ein- oder ausblenden</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Überspringen</translation>
        </message>
        <message>
            <source>Smart</source>
            <translation>Intelligent</translation>
        </message>
        <message>
            <source>Smart Account Name:</source>
            <translation>Name des intelligenten Kontos:</translation>
        </message>
        <message>
            <source>Some amounts were converted without an exchange rate (%@).</source>
            <translation>Einige Beträge wurden ohne Wechselkurs umgerechnet (%@).</translation>
        </message>
        <message>
            <source>Some of the securities are in use, they can't be deleted.  Delete any transactions associated with them, then try deleting again.</source>
            <translation>Einige der Wertpapiere werden verwendet und können nicht gelöscht werden.  Löschen Sie alle zugehörigen Buchungen und versuchen Sie es dann erneut.</translation>
        </message>
        <message>
            <source>Sort By</source>
            <translation>Sortieren nach</translation>
        </message>
        <message>
            <source>Speculation</source>
            <translation>Spekulation</translation>
        </message>
        <message>
            <source>Spent</source>
            <translation>Ausgegeben</translation>
        </message>
        <message>
            <source>Split</source>
            <translation>Aktiensplit</translation>
        </message>
        <message>
            <source>Splits</source>
            <translation>Aufteilungen</translation>
        </message>
        <message>
            <source>Start Balance</source>
            <translation>Anfangssaldo</translation>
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
            <source>State</source>
            <translation>Landessteuern</translation>
        </message>
        <message>
            <source>Stock</source>
            <translation>Aktie</translation>
        </message>
        <message>
            <source>Stock Option</source>
            <translation>Aktienoption</translation>
        </message>
        <message>
            <source>Stock Options</source>
            <translation>Aktienoptionen</translation>
        </message>
        <message>
            <source>Stocks</source>
            <translation>Aktien</translation>
        </message>
        <message>
            <source>Summarize your finances in order to help you pay your taxes.</source>
            <translation>Fassen Sie Ihre Finanzen für die Steuererklärung zusammen.</translation>
        </message>
        <message>
            <source>Summary</source>
            <translation>Übersicht</translation>
        </message>
        <message>
            <source>Summary Between %@ and %@</source>
            <translation>Übersicht vom %@ bis %@</translation>
        </message>
        <message>
            <source>Supplies</source>
            <translation>Büromaterial</translation>
        </message>
        <message>
            <source>Symbol</source>
            <translation>Symbol</translation>
        </message>
        <message>
            <source>Symbol:</source>
            <translation>Symbol:</translation>
        </message>
        <message>
            <source>Sync Settings</source>
            <translation>Synchronisierung</translation>
        </message>
        <message>
            <source>TOTAL</source>
            <translation>GESAMT</translation>
        </message>
        <message>
            <source>TOTAL - %@</source>
            <translation>SUMME - %@</translation>
        </message>
        <message>
            <source>TOTAL INCOME &amp; EXPENSES</source>
            <translation>EINNAHMEN &amp; AUSGABEN GESAMT</translation>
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
            <source>Taxable</source>
            <translation>Steuerpflichtig</translation>
        </message>
        <message>
            <source>Taxes</source>
            <translation>Steuern</translation>
        </message>
        <message>
            <source>Telephone</source>
            <translation>Telefon</translation>
        </message>
        <message>
            <source>The %1 has no property "%2".</source>
            <translation>Das Objekt %1 hat keine Eigenschaft „%2“.</translation>
        </message>
        <message>
            <source>The %1 view is not available yet</source>
            <translation>Die Ansicht „%1“ ist noch nicht verfügbar</translation>
        </message>
        <message>
            <source>The %@ "%@" cannot be made a child of itself.</source>
            <translation>%@ „%@“ kann nicht sein eigenes Unterelement werden.</translation>
        </message>
        <message>
            <source>The account could not take a new transaction.</source>
            <translation>Das Konto konnte keine neue Buchung aufnehmen.</translation>
        </message>
        <message>
            <source>The account is not in the document.</source>
            <translation>Das Konto ist nicht im Dokument enthalten.</translation>
        </message>
        <message>
            <source>The amount is not a finite number.</source>
            <translation>Der Betrag ist keine endliche Zahl.</translation>
        </message>
        <message>
            <source>The amount text is longer than %1 characters.</source>
            <translation>Der Text des Betrags ist länger als %1 Zeichen.</translation>
        </message>
        <message>
            <source>The attachment could not be made.</source>
            <translation>Der Anhang konnte nicht erstellt werden.</translation>
        </message>
        <message>
            <source>The chosen item cannot be found in the transaction being edited.</source>
            <translation>Der gewählte Posten ist in der bearbeiteten Buchung nicht zu finden.</translation>
        </message>
        <message>
            <source>The content could not be printed.</source>
            <translation>Der Inhalt konnte nicht gedruckt werden.</translation>
        </message>
        <message>
            <source>The currencies of the securities must be the same.</source>
            <translation>Die Wertpapiere müssen dieselbe Währung haben.</translation>
        </message>
        <message>
            <source>The date is neither a date nor ISO 8601 text.</source>
            <translation>Das Datum ist weder ein Datum noch ein Text im Format ISO 8601.</translation>
        </message>
        <message>
            <source>The dates of this QIF file can be read in more than one way. Choose the format its dates are written in.</source>
            <translation>Die Datumsangaben dieser QIF-Datei lassen sich auf mehr als eine Weise lesen. Wählen Sie das Format, in dem die Datumsangaben geschrieben sind.</translation>
        </message>
        <message>
            <source>The dates of this file could not be read. How are they written?</source>
            <translation>Die Datumsangaben dieser Datei konnten nicht gelesen werden. Wie sind sie geschrieben?</translation>
        </message>
        <message>
            <source>The document "%1" is not open yet.</source>
            <translation>Das Dokument „%1“ ist noch nicht geöffnet.</translation>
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
            <translation>Das Dokument „%1“ wurde mit einer neueren Version von Mirvo erstellt.</translation>
        </message>
        <message>
            <source>The document “%1” was made by an older version of Mirvo.</source>
            <translation>Das Dokument „%1“ wurde mit einer älteren Version von Mirvo erstellt.</translation>
        </message>
        <message>
            <source>The download failed.</source>
            <translation>Das Laden ist fehlgeschlagen.</translation>
        </message>
        <message>
            <source>The download folder could not be made.</source>
            <translation>Der Ordner für Downloads konnte nicht angelegt werden.</translation>
        </message>
        <message>
            <source>The file "%1" could not be written.</source>
            <translation>Die Datei „%1“ konnte nicht geschrieben werden.</translation>
        </message>
        <message>
            <source>The file could not be imported.</source>
            <translation>Die Datei konnte nicht importiert werden.</translation>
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
            <translation>Der Ordner enthält keine Dokumentdaten.</translation>
        </message>
        <message>
            <source>The last document could not be opened automatically. Please try opening it by choosing File&gt;Open... or open it from the Finder.</source>
            <translation>Das letzte Dokument konnte nicht automatisch geöffnet werden. Bitte versuchen Sie, es über „Ablage &gt; Öffnen ...“ zu öffnen, oder öffnen Sie es über den Dateimanager.</translation>
        </message>
        <message>
            <source>The layout file “%1” could not be read.</source>
            <translation>Die Layoutdatei „%1“ konnte nicht gelesen werden.</translation>
        </message>
        <message>
            <source>The minimum payment is too small.</source>
            <translation>Die Mindestrate ist zu niedrig.</translation>
        </message>
        <message>
            <source>The minimum payment should be more than %@.</source>
            <translation>Die Mindestrate sollte höher als %@ sein.</translation>
        </message>
        <message>
            <source>The name you entered matches the name of an existing %@.  Please rename this %@ to be unique.</source>
            <translation>Der eingegebene Name stimmt mit dem Namen eines vorhandenen Elements (%@) überein.  Bitte benennen Sie %@ eindeutig um.</translation>
        </message>
        <message>
            <source>The password for the file at %@ is invalid</source>
            <translation>Das Passwort für die Datei unter %@ ist ungültig</translation>
        </message>
        <message>
            <source>The passwords don't match.</source>
            <translation>Die Passwörter stimmen nicht überein.</translation>
        </message>
        <message>
            <source>The payment is too small to repay the balance.</source>
            <translation>Die Rate ist zu niedrig, um den Saldo zu tilgen.</translation>
        </message>
        <message>
            <source>The picture could not be kept for the attachment.</source>
            <translation>Das Bild konnte für den Anhang nicht übernommen werden.</translation>
        </message>
        <message>
            <source>The property "%1" of the %2 cannot be set.</source>
            <translation>Die Eigenschaft „%1“ des Objekts %2 kann nicht gesetzt werden.</translation>
        </message>
        <message>
            <source>The report could not be created.</source>
            <translation>Der Bericht konnte nicht erstellt werden.</translation>
        </message>
        <message>
            <source>The report could not be saved</source>
            <translation>Der Bericht konnte nicht gesichert werden</translation>
        </message>
        <message>
            <source>The selected currency is in use by: %@. It cannot be deleted.</source>
            <translation>Die ausgewählte Währung wird verwendet von: %@. Sie kann nicht gelöscht werden.</translation>
        </message>
        <message>
            <source>The text is longer than %1 characters.</source>
            <translation>Der Text ist länger als %1 Zeichen.</translation>
        </message>
        <message>
            <source>The transaction type does not offer this distribution.</source>
            <translation>Die Buchungsart bietet diese Ausschüttung nicht an.</translation>
        </message>
        <message>
            <source>The transaction type is not valid for this account.</source>
            <translation>Die Buchungsart ist für dieses Konto nicht zulässig.</translation>
        </message>
        <message>
            <source>The type for this transaction can only be changed in the account that created it.</source>
            <translation>Die Art dieser Buchung kann nur in dem Konto geändert werden, in dem sie erstellt wurde.</translation>
        </message>
        <message>
            <source>The value must be a boolean.</source>
            <translation>Der Wert muss ein Wahrheitswert sein.</translation>
        </message>
        <message>
            <source>The value must be a finite number.</source>
            <translation>Der Wert muss eine endliche Zahl sein.</translation>
        </message>
        <message>
            <source>The value must be text.</source>
            <translation>Der Wert muss ein Text sein.</translation>
        </message>
        <message>
            <source>The value of %1 is longer than %2 characters.</source>
            <translation>Der Wert von %1 ist länger als %2 Zeichen.</translation>
        </message>
        <message>
            <source>The value of %1 is not text.</source>
            <translation>Der Wert von %1 ist kein Text.</translation>
        </message>
        <message>
            <source>There is no account "%1".</source>
            <translation>Es gibt kein Konto „%1“.</translation>
        </message>
        <message>
            <source>There is no document %1.</source>
            <translation>Es gibt kein Dokument %1.</translation>
        </message>
        <message>
            <source>There is no object "%1".</source>
            <translation>Es gibt kein Objekt „%1“.</translation>
        </message>
        <message>
            <source>These scheduled transactions are waiting for your confirmation:</source>
            <translation>Diese geplanten Buchungen warten auf Ihre Bestätigung:</translation>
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
            <source>This document was saved by a newer version of Mirvo.</source>
            <translation>Dieses Dokument wurde mit einer neueren Version von Mirvo gesichert.</translation>
        </message>
        <message>
            <source>This kind of file can't be imported yet.</source>
            <translation>Diese Art von Datei kann noch nicht importiert werden.</translation>
        </message>
        <message>
            <source>This kind of report has no content</source>
            <translation>Diese Art von Bericht hat keinen Inhalt</translation>
        </message>
        <message>
            <source>This report shows a chart of your net worth for %d %@, as well as a balance sheet for %@.  The net worth chart allows you to see trends in your accumulation or loss of wealth.  The balance sheet shows your assets and liabilities, subdivided into cash and security values.</source>
            <translation>Dieser Bericht zeigt ein Diagramm Ihres Reinvermögens über %d %@ sowie eine Bilanz zum %@.  Am Diagramm sehen Sie, wie Ihr Vermögen mit der Zeit wächst oder schwindet.  Die Bilanz zeigt Ihr Vermögen und Ihre Verbindlichkeiten, aufgeteilt in Bar- und Wertpapierwerte.</translation>
        </message>
        <message>
            <source>This report shows a summary of your income and expenses by category for a given period of time.  A bar chart shows fluctuations of your income and expenses, while a pie chart and table give representations over the entire period.</source>
            <translation>Dieser Bericht fasst Ihre Einnahmen und Ausgaben eines Zeitraums nach Kategorien zusammen.  Ein Balkendiagramm zeigt, wie Einnahmen und Ausgaben schwanken, ein Tortendiagramm und eine Tabelle zeigen den ganzen Zeitraum.</translation>
        </message>
        <message>
            <source>This transaction has been cleared by your bank. Changing this transaction may cause this transaction to no longer match with your bank. Do you want to edit this transaction?</source>
            <translation>Diese Buchung wurde von Ihrer Bank bestätigt. Wenn Sie diese Buchung ändern, stimmt sie möglicherweise nicht mehr mit den Daten Ihrer Bank überein. Möchten Sie diese Buchung bearbeiten?</translation>
        </message>
        <message>
            <source>This transaction has been reconciled with your bank statement. Changing this transaction may cause the statement to no longer balance. Do you want to edit this transaction?</source>
            <translation>Diese Buchung wurde mit Ihrem Kontoauszug abgeglichen. Wenn Sie diese Buchung ändern, geht der Kontoauszug möglicherweise nicht mehr auf. Möchten Sie diese Buchung bearbeiten?</translation>
        </message>
        <message>
            <source>This transaction is currently reconciled.</source>
            <translation>Diese Buchung ist zurzeit abgeglichen.</translation>
        </message>
        <message>
            <source>This transaction template is used for a loan.</source>
            <translation>Diese Buchungsvorlage wird für ein Darlehen verwendet.</translation>
        </message>
        <message>
            <source>This transaction was created from a scheduled transaction and has not yet been posted to your account register.</source>
            <translation>Diese Buchung wurde aus einer geplanten Buchung erstellt und ist noch nicht in Ihr Kontoregister übernommen worden.</translation>
        </message>
        <message>
            <source>To remove a website clear the URL from the corresponding account using the popup inspector.</source>
            <translation>Um eine Website zu entfernen, löschen Sie die URL im zugehörigen Konto über das Informationsfenster.</translation>
        </message>
        <message>
            <source>Today is the last day of your budget period.</source>
            <translation>Heute ist der letzte Tag Ihres Budgetzeitraums.</translation>
        </message>
        <message>
            <source>Toolbar</source>
            <translation>Symbolleiste</translation>
        </message>
        <message>
            <source>Top:</source>
            <translation>Oben:</translation>
        </message>
        <message>
            <source>Total</source>
            <translation>Gesamt</translation>
        </message>
        <message>
            <source>Total %@</source>
            <translation>Gesamt %@</translation>
        </message>
        <message>
            <source>Total - %@</source>
            <translation>Summe - %@</translation>
        </message>
        <message>
            <source>Total Cash Assets - %@</source>
            <translation>Summe Barvermögen - %@</translation>
        </message>
        <message>
            <source>Total Cash Liabilities - %@</source>
            <translation>Summe Barverbindlichkeiten - %@</translation>
        </message>
        <message>
            <source>Total Expenses</source>
            <translation>Ausgaben gesamt</translation>
        </message>
        <message>
            <source>Total Income</source>
            <translation>Einnahmen gesamt</translation>
        </message>
        <message>
            <source>Total Security Assets - %@</source>
            <translation>Summe Wertpapiervermögen - %@</translation>
        </message>
        <message>
            <source>Total Security Liabilities - %@</source>
            <translation>Summe Wertpapierverbindlichkeiten - %@</translation>
        </message>
        <message>
            <source>Total reserved for expenses %@</source>
            <translation>Für Ausgaben zurückgelegt: %@</translation>
        </message>
        <message>
            <source>Total unallocated income %@</source>
            <translation>Nicht zugeteilte Einnahmen: %@</translation>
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
            <source>Transaction List</source>
            <translation>Buchungsliste</translation>
        </message>
        <message>
            <source>Transaction Template Not Editable</source>
            <translation>Buchungsvorlage nicht bearbeitbar</translation>
        </message>
        <message>
            <source>Transaction Templates</source>
            <translation>Buchungsvorlagen</translation>
        </message>
        <message>
            <source>Transaction Type</source>
            <translation>Buchungsart</translation>
        </message>
        <message>
            <source>Transactions</source>
            <translation>Buchungen</translation>
        </message>
        <message>
            <source>Transactions are assigned to the categories you are deleting. They can be moved to another category first.</source>
            <translation>Den Kategorien, die Sie löschen, sind Buchungen zugeordnet. Diese können vorher in eine andere Kategorie verschoben werden.</translation>
        </message>
        <message>
            <source>Transactions in the Account</source>
            <translation>Buchungen im Konto</translation>
        </message>
        <message>
            <source>Transactions to Import</source>
            <translation>Zu importierende Buchungen</translation>
        </message>
        <message>
            <source>Transactions:</source>
            <translation>Buchungen:</translation>
        </message>
        <message>
            <source>Transfer</source>
            <translation>Umbuchung</translation>
        </message>
        <message>
            <source>Transfer %@ To %@</source>
            <translation>Umbuchung %@ nach %@</translation>
        </message>
        <message>
            <source>Travel</source>
            <translation>Reisen</translation>
        </message>
        <message>
            <source>True</source>
            <translation>Wahr</translation>
        </message>
        <message>
            <source>Try Again</source>
            <translation>Erneut versuchen</translation>
        </message>
        <message>
            <source>Try inserting the transactions into an account named %@.</source>
            <translation>Versuchen Sie, die Buchungen in ein Konto namens %@ einzufügen.</translation>
        </message>
        <message>
            <source>Try inserting the transactions into an account with %@ currency.</source>
            <translation>Versuchen Sie, die Buchungen in ein Konto mit der Währung %@ einzufügen.</translation>
        </message>
        <message>
            <source>Try re-entering your password.</source>
            <translation>Geben Sie Ihr Passwort erneut ein.</translation>
        </message>
        <message>
            <source>Two Weeks</source>
            <translation>Zwei Wochen</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
        <message>
            <source>Type:</source>
            <translation>Art:</translation>
        </message>
        <message>
            <source>Typing</source>
            <translation>Eingabe</translation>
        </message>
        <message>
            <source>Uncategorized</source>
            <translation>Ohne Kategorie</translation>
        </message>
        <message>
            <source>Uncategorized Expenses</source>
            <translation>Nicht kategorisierte Ausgaben</translation>
        </message>
        <message>
            <source>Uncategorized Income</source>
            <translation>Nicht kategorisierte Einnahmen</translation>
        </message>
        <message>
            <source>Uncategorized Transactions</source>
            <translation>Buchungen ohne Kategorie</translation>
        </message>
        <message>
            <source>Uncleared</source>
            <translation>Nicht bestätigt</translation>
        </message>
        <message>
            <source>Undo</source>
            <translation>Widerrufen</translation>
        </message>
        <message>
            <source>Units:</source>
            <translation>Einheit:</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation>Unbekannt</translation>
        </message>
        <message>
            <source>Unlock</source>
            <translation>Entsperren</translation>
        </message>
        <message>
            <source>Unlock the selected statement (if necessary) and use the checkbox in the column to the left to unreconcile this transaction.</source>
            <translation>Entsperren Sie (falls nötig) den ausgewählten Kontoauszug und heben Sie den Abgleich dieser Buchung mit dem Markierungsfeld in der linken Spalte auf.</translation>
        </message>
        <message>
            <source>Unlocked</source>
            <translation>Entsperrt</translation>
        </message>
        <message>
            <source>Untitled</source>
            <translation>Ohne Titel</translation>
        </message>
        <message>
            <source>Untrusted Certificate</source>
            <translation>Nicht vertrauenswürdiges Zertifikat</translation>
        </message>
        <message>
            <source>Update Exchange Rates</source>
            <translation>Wechselkurse aktualisieren</translation>
        </message>
        <message>
            <source>Use Minimum</source>
            <translation>Minimum verwenden</translation>
        </message>
        <message>
            <source>Use for This Account</source>
            <translation>Für dieses Konto verwenden</translation>
        </message>
        <message>
            <source>Use small items in the source list</source>
            <translation>Kleine Einträge in der Seitenleiste verwenden</translation>
        </message>
        <message>
            <source>Utilities</source>
            <translation>Nebenkosten</translation>
        </message>
        <message>
            <source>Verify:</source>
            <translation>Bestätigen:</translation>
        </message>
        <message>
            <source>WEBSITES</source>
            <translation>WEBSITES</translation>
        </message>
        <message>
            <source>Wages</source>
            <translation>Löhne</translation>
        </message>
        <message>
            <source>Warning, during this same period the rate at which you are losing wealth has increased by %@.</source>
            <translation>Achtung: Im selben Zeitraum ist das Tempo, in dem Sie Vermögen verlieren, um %@ gestiegen.</translation>
        </message>
        <message>
            <source>Warnings:</source>
            <translation>Warnungen:</translation>
        </message>
        <message>
            <source>Water</source>
            <translation>Wasser</translation>
        </message>
        <message>
            <source>Web Site:</source>
            <translation>Website:</translation>
        </message>
        <message>
            <source>Web browser</source>
            <translation>Webbrowser</translation>
        </message>
        <message>
            <source>Websites are generated dynamically from your accounts' URLs and can not be directly deleted.</source>
            <translation>Websites werden dynamisch aus den URLs Ihrer Konten erzeugt und können nicht direkt gelöscht werden.</translation>
        </message>
        <message>
            <source>Weeks</source>
            <translation>Wochen</translation>
        </message>
        <message>
            <source>When %d is divided by the frequency (%d), the result must be a whole number.</source>
            <translation>Wenn %d durch die Häufigkeit (%d) geteilt wird, muss das Ergebnis eine ganze Zahl sein.</translation>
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
            <source>Withdrawl</source>
            <translation>Auszahlung</translation>
        </message>
        <message>
            <source>Would you like to save the changes to the import rules of this transaction?</source>
            <translation>Möchten Sie die Änderungen an den Importregeln dieser Buchung sichern?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to the scheduling of this transaction?</source>
            <translation>Möchten Sie die Änderungen an der Planung dieser Buchung sichern?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this account?</source>
            <translation>Möchten Sie die Änderungen an diesem Konto sichern?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this category?</source>
            <translation>Möchten Sie die Änderungen an dieser Kategorie sichern?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this security?</source>
            <translation>Möchten Sie die Änderungen an diesem Wertpapier sichern?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this transaction?</source>
            <translation>Möchten Sie die Änderungen an dieser Buchung sichern?</translation>
        </message>
        <message>
            <source>Years</source>
            <translation>Jahre</translation>
        </message>
        <message>
            <source>You also realized a gain of %@.</source>
            <translation>Außerdem haben Sie einen Gewinn von %@ realisiert.</translation>
        </message>
        <message>
            <source>You also realized a loss of %@.</source>
            <translation>Außerdem haben Sie einen Verlust von %@ realisiert.</translation>
        </message>
        <message>
            <source>You are accumulating wealth at the same rate.</source>
            <translation>Sie bauen Vermögen im selben Tempo auf.</translation>
        </message>
        <message>
            <source>You are losing wealth at the same rate.</source>
            <translation>Sie verlieren Vermögen im selben Tempo.</translation>
        </message>
        <message>
            <source>You can remove this transaction from the statement %@ by switching to the statement view.</source>
            <translation>Sie können diese Buchung aus dem Kontoauszug %@ entfernen, indem Sie zur Kontoauszugsansicht wechseln.</translation>
        </message>
        <message>
            <source>You do not have any realized gains.</source>
            <translation>Sie haben keine realisierten Gewinne.</translation>
        </message>
        <message>
            <source>Your changes will be lost if you don’t save them.</source>
            <translation>Ihre Änderungen gehen verloren, wenn Sie sie nicht sichern.</translation>
        </message>
        <message>
            <source>Your net worth has decreased from %@ (on %@) to %@ (%@) over %@.</source>
            <translation>Ihr Reinvermögen ist von %@ (am %@) auf %@ (%@) gesunken (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your net worth has increased from %@ (on %@) to %@ (%@) over %@.</source>
            <translation>Ihr Reinvermögen ist von %@ (am %@) auf %@ (%@) gestiegen (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your net worth has increased from %@ (on %@) to %@ over %@.</source>
            <translation>Ihr Reinvermögen ist von %@ (am %@) auf %@ gestiegen (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your net worth has not changed over %@.</source>
            <translation>Ihr Reinvermögen ist unverändert geblieben (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your transactions, grouped and totaled by category.</source>
            <translation>Ihre Buchungen, nach Kategorie gruppiert und summiert.</translation>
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
            <translation>Konto oder Kategorie</translation>
        </message>
        <message>
            <source>accounts</source>
            <translation>Konten</translation>
        </message>
        <message>
            <source>accounts and categories</source>
            <translation>Konten und Kategorien</translation>
        </message>
        <message>
            <source>amount</source>
            <translation>Betrag</translation>
        </message>
        <message>
            <source>and %1 more</source>
            <translation>und %1 weitere</translation>
        </message>
        <message>
            <source>balance:</source>
            <translation>Saldo:</translation>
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
            <source>budgets</source>
            <translation>Budgets</translation>
        </message>
        <message>
            <source>categories</source>
            <translation>Kategorien</translation>
        </message>
        <message>
            <source>category</source>
            <translation>Kategorie</translation>
        </message>
        <message>
            <source>combined</source>
            <translation>zusammengeführt</translation>
        </message>
        <message>
            <source>contains</source>
            <translation>enthält</translation>
        </message>
        <message>
            <source>date</source>
            <translation>Datum</translation>
        </message>
        <message>
            <source>detailed</source>
            <translation>aufgeteilt</translation>
        </message>
        <message>
            <source>ends with</source>
            <translation>endet mit</translation>
        </message>
        <message>
            <source>every statement must have an account</source>
            <translation>jeder Kontoauszug muss einem Konto zugeordnet sein</translation>
        </message>
        <message>
            <source>high:</source>
            <translation>Hoch:</translation>
        </message>
        <message>
            <source>image
 here</source>
            <translation>Bild
 hier</translation>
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
            <source>low:</source>
            <translation>Tief:</translation>
        </message>
        <message>
            <source>month</source>
            <translation>Monat</translation>
        </message>
        <message>
            <source>more times</source>
            <translation>weitere Male</translation>
        </message>
        <message>
            <source>name for type not found</source>
            <translation>Name für die Art nicht gefunden</translation>
        </message>
        <message>
            <source>no category</source>
            <translation>keine Kategorie</translation>
        </message>
        <message>
            <source>no name</source>
            <translation>kein Name</translation>
        </message>
        <message>
            <source>quarter</source>
            <translation>Quartal</translation>
        </message>
        <message>
            <source>report</source>
            <translation>Bericht</translation>
        </message>
        <message>
            <source>reports</source>
            <translation>Berichte</translation>
        </message>
        <message>
            <source>securities</source>
            <translation>Wertpapiere</translation>
        </message>
        <message>
            <source>security</source>
            <translation>Wertpapier</translation>
        </message>
        <message>
            <source>smart account</source>
            <translation>intelligentes Konto</translation>
        </message>
        <message>
            <source>splits</source>
            <translation>Aufteilungen</translation>
        </message>
        <message>
            <source>the amount “%1” holds no number.</source>
            <translation>Der Betrag „%1“ enthält keine Zahl.</translation>
        </message>
        <message>
            <source>the date “%1” could not be read.</source>
            <translation>Das Datum „%1“ konnte nicht gelesen werden.</translation>
        </message>
        <message>
            <source>the last record does not end; “%1” may be cut short.</source>
            <translation>Der letzte Datensatz endet nicht; „%1“ ist möglicherweise abgeschnitten.</translation>
        </message>
        <message>
            <source>the split “%1” has no transaction above it.</source>
            <translation>Über der Aufteilung „%1“ steht keine Buchung.</translation>
        </message>
        <message>
            <source>transaction</source>
            <translation>Buchung</translation>
        </message>
        <message>
            <source>transactions</source>
            <translation>Buchungen</translation>
        </message>
        <message>
            <source>untitled</source>
            <translation>ohne Titel</translation>
        </message>
        <message>
            <source>website</source>
            <translation>Website</translation>
        </message>
        <message>
            <source>week</source>
            <translation>Woche</translation>
        </message>
        <message>
            <source>within</source>
            <translation>innerhalb</translation>
        </message>
        <message>
            <source>year</source>
            <translation>Jahr</translation>
        </message>
        <message>
            <source>“%1” can't be opened directly.</source>
            <translation>„%1“ kann nicht direkt geöffnet werden.</translation>
        </message>
        <message>
            <source>“%1” could not be read.</source>
            <translation>„%1“ konnte nicht gelesen werden.</translation>
        </message>
        <message>
            <source>“%1” is not a Mirvo document.</source>
            <translation>„%1“ ist kein Mirvo-Dokument.</translation>
        </message>
        <message>
            <source>“%1” is not a valid value.</source>
            <translation>„%1“ ist kein gültiger Wert.</translation>
        </message>
        <message>
            <source>Do you want to make an import rule for "%1"?</source>
            <translation>Möchten Sie eine Importregel für „%1“ anlegen?</translation>
        </message>
        <message>
            <source>If you create the rule %1 transaction will be modified.</source>
            <translation>Wenn Sie die Regel anlegen, wird %1 Buchung geändert.</translation>
        </message>
        <message>
            <source>If you create the rule %1 transactions will be modified.</source>
            <translation>Wenn Sie die Regel anlegen, werden %1 Buchungen geändert.</translation>
        </message>
        <message>
            <source>This payee is quite general and a rule created for it could have unintended effects on other transactions in the future.</source>
            <translation>Dieser Empfänger ist sehr allgemein; eine Regel für ihn könnte sich künftig unerwartet auf andere Buchungen auswirken.</translation>
        </message>
        <message>
            <source>Always create rules for me.</source>
            <translation>Regeln immer ohne Rückfrage anlegen.</translation>
        </message>
        <message>
            <source>Create Rule</source>
            <translation>Regel anlegen</translation>
        </message>
        <message>
            <source>Don't Create Rule</source>
            <translation>Keine Regel anlegen</translation>
        </message>
    </context>
    <context>
        <name>Localizable</name>
        <message>
            <source>"%1" is not an http or https address; the address stays as it was.</source>
            <translation>„%1“ ist keine http- oder https-Adresse; die Adresse bleibt unverändert.</translation>
        </message>
        <message>
            <source>"%1" is not an http or https address; the site is not kept.</source>
            <translation>„%1“ ist keine http- oder https-Adresse; die Website wird nicht übernommen.</translation>
        </message>
        <message>
            <source>"%1" is not an https address; the address stays as it was.</source>
            <translation>„%1“ ist keine https-Adresse; die Adresse bleibt unverändert.</translation>
        </message>
        <message>
            <source>"%1" was placed at the top level: it was inside itself.</source>
            <translation>„%1“ wurde auf die oberste Ebene verschoben: Es lag in sich selbst.</translation>
        </message>
        <message>
            <source>% Gain</source>
            <translation>% Gewinn</translation>
        </message>
        <message>
            <source>%1 could not be repaired: %2</source>
            <translation>%1 konnte nicht repariert werden: %2</translation>
        </message>
        <message>
            <source>%1 files (*.%2)</source>
            <translation>%1-Dateien (*.%2)</translation>
        </message>
        <message>
            <source>%1 items have not been imported yet.</source>
            <translation>%1 Buchungen wurden noch nicht importiert.</translation>
        </message>
        <message>
            <source>%1 to %2</source>
            <translation>%1 nach %2</translation>
        </message>
        <message>
            <source>%@ (%@) Total</source>
            <translation>%@ (%@) gesamt</translation>
        </message>
        <message>
            <source>%@ - Category Detail</source>
            <translation>%@ – Kategoriedetails</translation>
        </message>
        <message>
            <source>%@ - Debt - Liability Report</source>
            <translation>%@ – Schulden – Verbindlichkeitenbericht</translation>
        </message>
        <message>
            <source>%@ - Expense Timeline</source>
            <translation>%@ – Ausgaben im Zeitverlauf</translation>
        </message>
        <message>
            <source>%@ - Forecast</source>
            <translation>%@ – Prognose</translation>
        </message>
        <message>
            <source>%@ - Holdings as of %@</source>
            <translation>%@ – Bestände am %@</translation>
        </message>
        <message>
            <source>%@ - Income &amp; Expense Report</source>
            <translation>%@ – Bericht über Einnahmen &amp; Ausgaben</translation>
        </message>
        <message>
            <source>%@ - Investment Summary Report</source>
            <translation>%@ – Anlageübersicht</translation>
        </message>
        <message>
            <source>%@ - Net Worth - Balance Sheet Report</source>
            <translation>%@ – Vermögen – Bilanzbericht</translation>
        </message>
        <message>
            <source>%@ - Payee Report</source>
            <translation>%@ – Empfängerbericht</translation>
        </message>
        <message>
            <source>%@ - Tax Report</source>
            <translation>%@ – Steuerbericht</translation>
        </message>
        <message>
            <source>%@ Total</source>
            <translation>%@ gesamt</translation>
        </message>
        <message>
            <source>%@ as of %@</source>
            <translation>%@ am %@</translation>
        </message>
        <message>
            <source>%@ transaction types can not have a security.</source>
            <translation>Buchungen der Art %@ können kein Wertpapier haben.</translation>
        </message>
        <message>
            <source>(partial)</source>
            <translation>(unvollständig)</translation>
        </message>
        <message>
            <source>*** Current Positions ***.</source>
            <translation>*** Aktuelle Positionen ***.</translation>
        </message>
        <message>
            <source>A check marks a change Mirvo made while it updated your document. A warning marks something you should look at and correct where needed. Save keeps the list as a text file.</source>
            <translation>Ein Häkchen kennzeichnet eine Änderung, die Mirvo beim Aktualisieren Ihres Dokuments vorgenommen hat. Eine Warnung kennzeichnet etwas, das Sie prüfen und bei Bedarf korrigieren sollten. „Sichern“ legt die Liste als Textdatei ab.</translation>
        </message>
        <message>
            <source>Account "%1" was assigned "%2" (%3) as a currency.)</source>
            <translation>Dem Konto „%1“ wurde die Währung „%2“ (%3) zugewiesen.</translation>
        </message>
        <message>
            <source>Account Change</source>
            <translation>Kontoänderung</translation>
        </message>
        <message>
            <source>Account In Use</source>
            <translation>Konto wird bereits verwendet</translation>
        </message>
        <message>
            <source>Account Type</source>
            <translation>Kontoart</translation>
        </message>
        <message>
            <source>Account name changed to "%1" (was "%2")</source>
            <translation>Kontoname in „%1“ geändert (war „%2“)</translation>
        </message>
        <message>
            <source>Account name:</source>
            <translation>Kontoname:</translation>
        </message>
        <message>
            <source>Account type:</source>
            <translation>Kontoart:</translation>
        </message>
        <message>
            <source>Accounts checked below</source>
            <translation>Unten markierte Konten</translation>
        </message>
        <message>
            <source>Accounts matching rules</source>
            <translation>Konten, die den Regeln entsprechen</translation>
        </message>
        <message>
            <source>Activity</source>
            <translation>Aktivität</translation>
        </message>
        <message>
            <source>Actual Size</source>
            <translation>Originalgröße</translation>
        </message>
        <message>
            <source>Add a research site</source>
            <translation>Eine Recherche-Website hinzufügen</translation>
        </message>
        <message>
            <source>Add an additional payment</source>
            <translation>Eine zusätzliche Zahlung hinzufügen</translation>
        </message>
        <message>
            <source>Added split to balance a transfer.</source>
            <translation>Aufteilung hinzugefügt, um eine Umbuchung auszugleichen.</translation>
        </message>
        <message>
            <source>Added split to balance transfer with payee "%1".</source>
            <translation>Aufteilung hinzugefügt, um die Umbuchung mit dem Empfänger „%1“ auszugleichen.</translation>
        </message>
        <message>
            <source>Additional payments:</source>
            <translation>Zusätzliche Zahlungen:</translation>
        </message>
        <message>
            <source>Address</source>
            <translation>Adresse</translation>
        </message>
        <message>
            <source>Address:</source>
            <translation>Adresse:</translation>
        </message>
        <message>
            <source>Adjust amounts using transactions since %@</source>
            <translation>Beträge anhand der Buchungen seit %@ anpassen</translation>
        </message>
        <message>
            <source>All of your accounts were used in budget "%1".  %2 budget items were removed.  All existing accounts will be used as the source for this budget.</source>
            <translation>Im Budget „%1“ wurden alle Ihre Konten verwendet.  %2 Budgetposten wurden entfernt.  Alle vorhandenen Konten werden als Quelle für dieses Budget verwendet.</translation>
        </message>
        <message>
            <source>Also pays to</source>
            <translation>Zahlt zusätzlich an</translation>
        </message>
        <message>
            <source>Amount:</source>
            <translation>Betrag:</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the loan from account %@?</source>
            <translation>Möchten Sie das Darlehen des Kontos %@ wirklich löschen?</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected budget items?</source>
            <translation>Möchten Sie die ausgewählten Budgetposten wirklich löschen?</translation>
        </message>
        <message>
            <source>Asset Allocation</source>
            <translation>Vermögensaufteilung</translation>
        </message>
        <message>
            <source>Assets by Account Type</source>
            <translation>Vermögen nach Kontoart</translation>
        </message>
        <message>
            <source>Balance Adjust</source>
            <translation>Saldoanpassung</translation>
        </message>
        <message>
            <source>Balance Sheet as of %@</source>
            <translation>Bilanz am %@</translation>
        </message>
        <message>
            <source>Beg. Mkt. Value</source>
            <translation>Marktwert Anfang</translation>
        </message>
        <message>
            <source>Budget</source>
            <translation>Budget</translation>
        </message>
        <message>
            <source>Budget Change</source>
            <translation>Budgetänderung</translation>
        </message>
        <message>
            <source>Budget:</source>
            <translation>Budget:</translation>
        </message>
        <message>
            <source>Category:</source>
            <translation>Kategorie:</translation>
        </message>
        <message>
            <source>Calculator</source>
            <translation>Rechner</translation>
        </message>
        <message>
            <source>Cancel, then drag the envelopes again.</source>
            <translation>Brechen Sie ab und ziehen Sie die Umschläge dann erneut.</translation>
        </message>
        <message>
            <source>Capital Gains</source>
            <translation>Kursgewinne</translation>
        </message>
        <message>
            <source>Capital Gains Distribution Long</source>
            <translation>Ausschüttung langfristiger Kursgewinne</translation>
        </message>
        <message>
            <source>Capital Gains Distribution Short</source>
            <translation>Ausschüttung kurzfristiger Kursgewinne</translation>
        </message>
        <message>
            <source>Cash Assets</source>
            <translation>Barvermögen</translation>
        </message>
        <message>
            <source>Cash Assets - %@</source>
            <translation>Barvermögen – %@</translation>
        </message>
        <message>
            <source>Cash Liabilities</source>
            <translation>Barverbindlichkeiten</translation>
        </message>
        <message>
            <source>Cash Liabilities - %@</source>
            <translation>Barverbindlichkeiten – %@</translation>
        </message>
        <message>
            <source>Categories matching rules</source>
            <translation>Kategorien, die den Regeln entsprechen</translation>
        </message>
        <message>
            <source>Category Change</source>
            <translation>Kategorieänderung</translation>
        </message>
        <message>
            <source>Category name changed to "%1" (was "%2")</source>
            <translation>Kategoriename in „%1“ geändert (war „%2“)</translation>
        </message>
        <message>
            <source>Category/Account</source>
            <translation>Kategorie/Konto</translation>
        </message>
        <message>
            <source>Change Since %@ %@</source>
            <translation>Veränderung seit %@ %@</translation>
        </message>
        <message>
            <source>Change Since %@ %@ %@</source>
            <translation>Veränderung seit %@ %@ %@</translation>
        </message>
        <message>
            <source>Checking over database...</source>
            <translation>Datenbank wird geprüft …</translation>
        </message>
        <message>
            <source>Choose Image</source>
            <translation>Bild auswählen</translation>
        </message>
        <message>
            <source>Choose a report type</source>
            <translation>Wählen Sie eine Berichtsart</translation>
        </message>
        <message>
            <source>Choose the Accounts of Your Budget</source>
            <translation>Konten des Budgets auswählen</translation>
        </message>
        <message>
            <source>Choose the accounts to export (all in one currency):</source>
            <translation>Wählen Sie die zu exportierenden Konten (alle in einer Währung):</translation>
        </message>
        <message>
            <source>Choose the accounts whose tax data to export:</source>
            <translation>Wählen Sie die Konten, deren Steuerdaten exportiert werden:</translation>
        </message>
        <message>
            <source>Choose the kind of file to export:</source>
            <translation>Wählen Sie die Art der Exportdatei:</translation>
        </message>
        <message>
            <source>Choose the tax categories to export:</source>
            <translation>Wählen Sie die zu exportierenden Steuerkategorien:</translation>
        </message>
        <message>
            <source>Choose the tax year to export:</source>
            <translation>Wählen Sie das zu exportierende Steuerjahr:</translation>
        </message>
        <message>
            <source>Choose where to save the %1 file. Nothing in the document changes.</source>
            <translation>Wählen Sie, wo die %1-Datei gesichert wird. Das Dokument bleibt unverändert.</translation>
        </message>
        <message>
            <source>Click "Choose File..." or drag a file onto the box to choose which file you want to open with Mirvo 4.  Your original Mirvo document will not be modified.</source>
            <translation>Klicken Sie auf „Datei auswählen ...“ oder ziehen Sie eine Datei auf das Feld, um die Datei auszuwählen, die Sie mit Mirvo 4 öffnen möchten.  Ihr ursprüngliches Mirvo-Dokument wird nicht verändert.</translation>
        </message>
        <message>
            <source>Click Done to see "%1".</source>
            <translation>Klicken Sie auf „Fertig“, um „%1“ zu sehen.</translation>
        </message>
        <message>
            <source>Close Without Importing</source>
            <translation>Ohne Importieren schließen</translation>
        </message>
        <message>
            <source>Close the document without importing?</source>
            <translation>Dokument schließen, ohne zu importieren?</translation>
        </message>
        <message>
            <source>Close the import window?</source>
            <translation>Importfenster schließen?</translation>
        </message>
        <message>
            <source>Commonly used to transfer financial information between financial apps.</source>
            <translation>Üblich für die Übertragung von Finanzdaten zwischen Finanzprogrammen.</translation>
        </message>
        <message>
            <source>Compounded semi-annually</source>
            <translation>Halbjährliche Zinsverrechnung</translation>
        </message>
        <message>
            <source>Cost Basis</source>
            <translation>Einstandswert</translation>
        </message>
        <message>
            <source>Cost per Share</source>
            <translation>Einstand pro Anteil</translation>
        </message>
        <message>
            <source>Couldn't update search criteria for smart account "%1".  The smart account was deleted.</source>
            <translation>Die Suchkriterien des intelligenten Kontos „%1“ konnten nicht aktualisiert werden.  Das intelligente Konto wurde gelöscht.</translation>
        </message>
        <message>
            <source>Couldn't update smart import rule criteria for "%1".</source>
            <translation>Die Kriterien der Importregel „%1“ konnten nicht aktualisiert werden.</translation>
        </message>
        <message>
            <source>Currency</source>
            <translation>Währung</translation>
        </message>
        <message>
            <source>Date Range:</source>
            <translation>Zeitraum:</translation>
        </message>
        <message>
            <source>Date for transaction with payee "%1" was set to %2, it was nil.</source>
            <translation>Das Datum der Buchung mit dem Empfänger „%1“ fehlte und wurde auf %2 gesetzt.</translation>
        </message>
        <message>
            <source>Day</source>
            <translation>Tag</translation>
        </message>
        <message>
            <source>Debt/Liability</source>
            <translation>Schulden/Verbindlichkeiten</translation>
        </message>
        <message>
            <source>Delete Account</source>
            <translation>Konto löschen</translation>
        </message>
        <message>
            <source>Delete Budget</source>
            <translation>Budget löschen</translation>
        </message>
        <message>
            <source>Delete Categories</source>
            <translation>Kategorien löschen</translation>
        </message>
        <message>
            <source>Delete Currency</source>
            <translation>Währung löschen</translation>
        </message>
        <message>
            <source>Delete Envelope</source>
            <translation>Umschlag löschen</translation>
        </message>
        <message>
            <source>Delete Envelopes</source>
            <translation>Umschläge löschen</translation>
        </message>
        <message>
            <source>Delete Loan</source>
            <translation>Darlehen löschen</translation>
        </message>
        <message>
            <source>Delete Loan?</source>
            <translation>Darlehen löschen?</translation>
        </message>
        <message>
            <source>Delete Loan…</source>
            <translation>Darlehen löschen …</translation>
        </message>
        <message>
            <source>Delete Report</source>
            <translation>Bericht löschen</translation>
        </message>
        <message>
            <source>Delete Securities</source>
            <translation>Wertpapiere löschen</translation>
        </message>
        <message>
            <source>Delete Template</source>
            <translation>Vorlage löschen</translation>
        </message>
        <message>
            <source>Delete Templates</source>
            <translation>Vorlagen löschen</translation>
        </message>
        <message>
            <source>Deleted stranded line item from account/category %1. Amount was %2.</source>
            <translation>Verwaister Posten aus Konto/Kategorie %1 gelöscht. Der Betrag war %2.</translation>
        </message>
        <message>
            <source>Document Upgrade</source>
            <translation>Dokumentaktualisierung</translation>
        </message>
        <message>
            <source>Document upgrade message log</source>
            <translation>Meldungsprotokoll der Dokumentaktualisierung</translation>
        </message>
        <message>
            <source>Due:</source>
            <translation>Fällig:</translation>
        </message>
        <message>
            <source>Duplicate currency codes. Currency with code "%1" changed to "%2".</source>
            <translation>Doppelte Währungscodes. Der Code der Währung „%1“ wurde in „%2“ geändert.</translation>
        </message>
        <message>
            <source>Duplicate currency names. Currency named "%1" changed to "%2".</source>
            <translation>Doppelte Währungsnamen. Die Währung „%1“ wurde in „%2“ umbenannt.</translation>
        </message>
        <message>
            <source>During this budget period you earned %@ more than you spent.</source>
            <translation>In diesem Budgetzeitraum haben Sie %@ mehr eingenommen als ausgegeben.</translation>
        </message>
        <message>
            <source>During this budget period you spent %@ more than you earned.</source>
            <translation>In diesem Budgetzeitraum haben Sie %@ mehr ausgegeben als eingenommen.</translation>
        </message>
        <message>
            <source>During this budget period your expenses matched your income.</source>
            <translation>In diesem Budgetzeitraum entsprachen Ihre Ausgaben Ihren Einnahmen.</translation>
        </message>
        <message>
            <source>During this same period your rate of wealth accumulation slowed by %@.</source>
            <translation>Im selben Zeitraum ist Ihr Vermögenszuwachs um %@ langsamer geworden.</translation>
        </message>
        <message>
            <source>During this same period, the rate at which you are accumulating wealth has increased by %@.  This is an ideal situation in which to be.</source>
            <translation>Im selben Zeitraum ist Ihr Vermögenszuwachs um %@ schneller geworden.  Besser kann es kaum laufen.</translation>
        </message>
        <message>
            <source>End Mkt. Value</source>
            <translation>Marktwert Ende</translation>
        </message>
        <message>
            <source>Enter Transaction</source>
            <translation>Buchung eintragen</translation>
        </message>
        <message>
            <source>Enter Transactions</source>
            <translation>Buchungen eintragen</translation>
        </message>
        <message>
            <source>Enter the directory's address first; the password is kept for it.</source>
            <translation>Geben Sie zuerst die Adresse des Verzeichnisses ein; das Passwort wird für diese Adresse abgelegt.</translation>
        </message>
        <message>
            <source>Envelope</source>
            <translation>Umschlag</translation>
        </message>
        <message>
            <source>Envelopes</source>
            <translation>Umschläge</translation>
        </message>
        <message>
            <source>Error Converting File</source>
            <translation>Fehler beim Umwandeln der Datei</translation>
        </message>
        <message>
            <source>Error with transaction on %1 in account %2.</source>
            <translation>Fehler bei der Buchung vom %1 im Konto %2.</translation>
        </message>
        <message>
            <source>Every Two Weeks</source>
            <translation>Alle zwei Wochen</translation>
        </message>
        <message>
            <source>Every:</source>
            <translation>Alle:</translation>
        </message>
        <message>
            <source>Exchange rate changed to 1 (was %1) for "%2" on %3 in account/category "%4".</source>
            <translation>Wechselkurs für „%2“ am %3 im Konto/in der Kategorie „%4“ auf 1 geändert (war %1).</translation>
        </message>
        <message>
            <source>Exclude checked categories</source>
            <translation>Markierte Kategorien ausschließen</translation>
        </message>
        <message>
            <source>Expenditures &amp; Income Through Time</source>
            <translation>Ausgaben &amp; Einnahmen im Zeitverlauf</translation>
        </message>
        <message>
            <source>Expenses
%@</source>
            <translation>Ausgaben
%@</translation>
        </message>
        <message>
            <source>Explain</source>
            <translation>Erklären</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>Exportieren</translation>
        </message>
        <message>
            <source>Export Anyway</source>
            <translation>Trotzdem exportieren</translation>
        </message>
        <message>
            <source>Export as PDF</source>
            <translation>Als PDF exportieren</translation>
        </message>
        <message>
            <source>Export as PDF…</source>
            <translation>Als PDF exportieren …</translation>
        </message>
        <message>
            <source>Export the transactions of this period:</source>
            <translation>Die Buchungen dieses Zeitraums exportieren:</translation>
        </message>
        <message>
            <source>Export…</source>
            <translation>Exportieren…</translation>
        </message>
        <message>
            <source>Fill Envelopes</source>
            <translation>Umschläge füllen</translation>
        </message>
        <message>
            <source>Fit</source>
            <translation>Einpassen</translation>
        </message>
        <message>
            <source>Fit the page to the width of the window</source>
            <translation>Die Seite an die Fensterbreite anpassen</translation>
        </message>
        <message>
            <source>Found a line item associated with security "%1", but this line item's account had no currency. We will remove the security from it.</source>
            <translation>Ein Posten mit dem Wertpapier „%1“ gehört zu einem Konto ohne Währung. Das Wertpapier wird aus dem Posten entfernt.</translation>
        </message>
        <message>
            <source>Found a non-account line item associated with security "%1". We will remove the security from it.</source>
            <translation>Ein Posten ohne Konto ist mit dem Wertpapier „%1“ verknüpft. Das Wertpapier wird aus dem Posten entfernt.</translation>
        </message>
        <message>
            <source>Frequency:</source>
            <translation>Häufigkeit:</translation>
        </message>
        <message>
            <source>From:</source>
            <translation>Von:</translation>
        </message>
        <message>
            <source>From: %@</source>
            <translation>Von: %@</translation>
        </message>
        <message>
            <source>Gain/Loss</source>
            <translation>Gewinn/Verlust</translation>
        </message>
        <message>
            <source>Gain/Loss %</source>
            <translation>Gewinn/Verlust %</translation>
        </message>
        <message>
            <source>Go Back</source>
            <translation>Zurück</translation>
        </message>
        <message>
            <source>Group</source>
            <translation>Gruppe</translation>
        </message>
        <message>
            <source>Group account name changed to "%1" (was "%2")</source>
            <translation>Name der Kontengruppe in „%1“ geändert (war „%2“)</translation>
        </message>
        <message>
            <source>Held in %@</source>
            <translation>Verwahrt in %@</translation>
        </message>
        <message>
            <source>Help on QIF date formats</source>
            <translation>Hilfe zu QIF-Datumsformaten</translation>
        </message>
        <message>
            <source>Hide Account</source>
            <translation>Konto ausblenden</translation>
        </message>
        <message>
            <source>Holdings</source>
            <translation>Bestände</translation>
        </message>
        <message>
            <source>Holdings as of %@</source>
            <translation>Bestände am %@</translation>
        </message>
        <message>
            <source>Holdings in %@</source>
            <translation>Bestände in %@</translation>
        </message>
        <message>
            <source>If you expand the date range Mirvo will tell you more information about your net worth.</source>
            <translation>Wenn Sie den Zeitraum erweitern, sagt Ihnen Mirvo mehr über Ihr Reinvermögen.</translation>
        </message>
        <message>
            <source>Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)</source>
            <translation>Bilder (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)</translation>
        </message>
        <message>
            <source>Import All</source>
            <translation>Alle importieren</translation>
        </message>
        <message>
            <source>Import Rule Change</source>
            <translation>Importregeländerung</translation>
        </message>
        <message>
            <source>Import — %1</source>
            <translation>Import — %1</translation>
        </message>
        <message>
            <source>Include checked categories</source>
            <translation>Markierte Kategorien einbeziehen</translation>
        </message>
        <message>
            <source>Include in Total</source>
            <translation>In Summe einbeziehen</translation>
        </message>
        <message>
            <source>Include scheduled transactions</source>
            <translation>Geplante Buchungen einbeziehen</translation>
        </message>
        <message>
            <source>Include uncategorized transactions</source>
            <translation>Buchungen ohne Kategorie einbeziehen</translation>
        </message>
        <message>
            <source>Income
%@</source>
            <translation>Einnahmen
%@</translation>
        </message>
        <message>
            <source>Income &amp; Expenses by Category</source>
            <translation>Einnahmen &amp; Ausgaben nach Kategorie</translation>
        </message>
        <message>
            <source>Incompatible File</source>
            <translation>Inkompatible Datei</translation>
        </message>
        <message>
            <source>Institution Directory</source>
            <translation>Verzeichnis der Finanzinstitute</translation>
        </message>
        <message>
            <source>Investment Summary</source>
            <translation>Anlageübersicht</translation>
        </message>
        <message>
            <source>Investment Summary Report</source>
            <translation>Anlageübersicht</translation>
        </message>
        <message>
            <source>Investment actions go only into an account that holds securities: choose an investment account to import them.</source>
            <translation>Anlagebuchungen gehören nur in ein Konto mit Wertpapieren: Wählen Sie ein Anlagekonto, um sie zu importieren.</translation>
        </message>
        <message>
            <source>Kept in the keyring</source>
            <translation>Im Schlüsselbund abgelegt</translation>
        </message>
        <message>
            <source>L Gain</source>
            <translation>Gewinn lfr.</translation>
        </message>
        <message>
            <source>Last 12 Months</source>
            <translation>Letzte 12 Monate</translation>
        </message>
        <message>
            <source>Last 3 Months</source>
            <translation>Letzte 3 Monate</translation>
        </message>
        <message>
            <source>Last 30 Days</source>
            <translation>Letzte 30 Tage</translation>
        </message>
        <message>
            <source>Last 6 Months</source>
            <translation>Letzte 6 Monate</translation>
        </message>
        <message>
            <source>Last 7 Days</source>
            <translation>Letzte 7 Tage</translation>
        </message>
        <message>
            <source>Last Month to Date Expenses</source>
            <translation>Ausgaben seit Anfang letzten Monats</translation>
        </message>
        <message>
            <source>Last Quarter</source>
            <translation>Letztes Quartal</translation>
        </message>
        <message>
            <source>Last Week</source>
            <translation>Letzte Woche</translation>
        </message>
        <message>
            <source>Last Year</source>
            <translation>Letztes Jahr</translation>
        </message>
        <message>
            <source>Launch MS Money. Then choose "File&gt;Export"  and export each of your accounts as a QIF file.  Name each QIF exactly the same as the name of the account you are exporting.  Finally, drag all of the QIF files into the "Drag File Here" box.</source>
            <translation>Starten Sie MS Money. Wählen Sie dann „File&gt;Export“ und exportieren Sie jedes Ihrer Konten als QIF-Datei.  Geben Sie jeder QIF-Datei genau den Namen des Kontos, das Sie exportieren.  Ziehen Sie zum Schluss alle QIF-Dateien in das Feld „Datei hierher ziehen“.</translation>
        </message>
        <message>
            <source>Launch Quicken Essentials, choose File &gt; Export &gt; Quicken 2007, and save the file to your Desktop. Once you have done this, drag the QMTF file into the box shown to the right, or click "Choose File..." to select it.  Click "Continue" to go on.</source>
            <translation>Starten Sie Quicken Essentials, wählen Sie „File &gt; Export &gt; Quicken 2007“ und sichern Sie die Datei auf Ihrem Schreibtisch. Ziehen Sie danach die QMTF-Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie dann auf „Fortfahren“.</translation>
        </message>
        <message>
            <source>Launch Quicken Essentials, choose File &gt; Export &gt; Quicken 2007, and save the file to your Desktop. Once you have done this, drag the QMTF file into the box shown to the right, or click "Choose File..." to select it.  Click "Next" to continue.</source>
            <translation>Starten Sie Quicken Essentials, wählen Sie „File &gt; Export &gt; Quicken 2007“ und sichern Sie die Datei auf Ihrem Schreibtisch. Ziehen Sie danach die QMTF-Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie auf „Weiter“, um fortzufahren.</translation>
        </message>
        <message>
            <source>Launch Quicken and export all of your data to a QIF file.  Since each version of Quicken is slightly different, refer to the documentation that came with your version if you need help locating the export command.  Save the QIF file to a flash drive (or other removable media) and then copy the file to your Mac Desktop.  Once you have done this, drag the QIF file into the box shown to the right, or click "Choose File..." to select it.  Click "Continue" to go on.</source>
            <translation>Starten Sie Quicken und exportieren Sie alle Ihre Daten in eine QIF-Datei.  Da sich die Versionen von Quicken leicht unterscheiden, sehen Sie bei Bedarf in der Dokumentation Ihrer Version nach, wo sich der Exportbefehl befindet.  Sichern Sie die QIF-Datei auf einem USB-Stick (oder einem anderen Wechseldatenträger) und kopieren Sie die Datei dann auf den Schreibtisch Ihres Mac.  Ziehen Sie danach die QIF-Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie dann auf „Fortfahren“.</translation>
        </message>
        <message>
            <source>Launch Quicken and export all of your data to a QIF file.  Since each version of Quicken is slightly different, refer to the documentation that came with your version if you need help locating the export command.  Save the QIF file to a flash drive (or other removable media) and then copy the file to your Mac Desktop.  Once you have done this, drag the QIF file into the box shown to the right, or click "Choose File..." to select it.  Click "Next" to continue.</source>
            <translation>Starten Sie Quicken und exportieren Sie alle Ihre Daten in eine QIF-Datei.  Da sich die Versionen von Quicken leicht unterscheiden, sehen Sie bei Bedarf in der Dokumentation Ihrer Version nach, wo sich der Exportbefehl befindet.  Sichern Sie die QIF-Datei auf einem USB-Stick (oder einem anderen Wechseldatenträger) und kopieren Sie die Datei dann auf den Schreibtisch Ihres Mac.  Ziehen Sie danach die QIF-Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie auf „Weiter“, um fortzufahren.</translation>
        </message>
        <message>
            <source>Launch Quicken, choose File &gt; Export &gt; To QIF, and save the file to your Desktop.  Once you have done this, drag the file into the box shown to the right, or click "Choose File..." to select it.  Click "Continue" to go on.</source>
            <translation>Starten Sie Quicken, wählen Sie „File &gt; Export &gt; To QIF“ und sichern Sie die Datei auf Ihrem Schreibtisch.  Ziehen Sie danach die Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie dann auf „Fortfahren“.</translation>
        </message>
        <message>
            <source>Launch Quicken, choose File &gt; Export &gt; To QIF, and save the file to your Desktop.  Once you have done this, drag the file into the box shown to the right, or click "Choose File..." to select it.  Click "Next" to continue.</source>
            <translation>Starten Sie Quicken, wählen Sie „File &gt; Export &gt; To QIF“ und sichern Sie die Datei auf Ihrem Schreibtisch.  Ziehen Sie danach die Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie auf „Weiter“, um fortzufahren.</translation>
        </message>
        <message>
            <source>Let the register line take up the difference of a split transaction</source>
            <translation>Differenz einer aufgeteilten Buchung über die Registerzeile ausgleichen</translation>
        </message>
        <message>
            <source>Liabilities</source>
            <translation>Verbindlichkeiten</translation>
        </message>
        <message>
            <source>Liabilities by Account Type</source>
            <translation>Verbindlichkeiten nach Kontoart</translation>
        </message>
        <message>
            <source>Line %1: the %2 is missing</source>
            <translation>Zeile %1: %2 fehlt</translation>
        </message>
        <message>
            <source>Lists</source>
            <translation>Listen</translation>
        </message>
        <message>
            <source>Loading Images...</source>
            <translation>Bilder werden geladen ...</translation>
        </message>
        <message>
            <source>Loan Change</source>
            <translation>Kreditänderung</translation>
        </message>
        <message>
            <source>Long Term</source>
            <translation>Langfristig</translation>
        </message>
        <message>
            <source>Lower the amounts until the remaining cash is zero or more.</source>
            <translation>Verringern Sie die Beträge, bis das verbleibende Geld null oder mehr beträgt.</translation>
        </message>
        <message>
            <source>Market Value %@     %@</source>
            <translation>Marktwert %@     %@</translation>
        </message>
        <message>
            <source>Migration Failed</source>
            <translation>Migration fehlgeschlagen</translation>
        </message>
        <message>
            <source>Mini Graph</source>
            <translation>Mini-Grafik</translation>
        </message>
        <message>
            <source>Mini-Graph Preferences</source>
            <translation>Mini-Grafik-Einstellungen</translation>
        </message>
        <message>
            <source>Mirvo Document</source>
            <translation>Mirvo-Dokument</translation>
        </message>
        <message>
            <source>Mirvo Portfolio</source>
            <translation>Mirvo-Depot</translation>
        </message>
        <message>
            <source>Mirvo comes without any online address. Enter those of the services you use; an empty field turns its service off.</source>
            <translation>Mirvo wird ohne Onlineadressen ausgeliefert. Geben Sie die Adressen der Dienste ein, die Sie nutzen; ein leeres Feld schaltet den jeweiligen Dienst ab.</translation>
        </message>
        <message>
            <source>Mirvo estimated the minimum payment for loans, but you should set it according to your loan documents.</source>
            <translation>Mirvo hat die Mindestrate der Darlehen geschätzt; legen Sie sie nach Ihren Darlehensunterlagen fest.</translation>
        </message>
        <message>
            <source>Mirvo made these changes while it updated your document. Items marked with a warning need your attention.</source>
            <translation>Mirvo hat beim Aktualisieren Ihres Dokuments diese Änderungen vorgenommen. Mit einer Warnung markierte Einträge erfordern Ihre Aufmerksamkeit.</translation>
        </message>
        <message>
            <source>Month</source>
            <translation>Monat</translation>
        </message>
        <message>
            <source>Monthly</source>
            <translation>Monatlich</translation>
        </message>
        <message>
            <source>More recently, your net worth has decreased %@ over %@ of the reporting period.</source>
            <translation>Zuletzt ist Ihr Reinvermögen um %@ gesunken (Zeitraum: %@ am Ende des Berichtszeitraums).</translation>
        </message>
        <message>
            <source>More recently, your net worth has increased %@ over %@ of the reporting period.</source>
            <translation>Zuletzt ist Ihr Reinvermögen um %@ gestiegen (Zeitraum: %@ am Ende des Berichtszeitraums).</translation>
        </message>
        <message>
            <source>More recently, your net worth has not changed at all.</source>
            <translation>Zuletzt hat sich Ihr Reinvermögen überhaupt nicht verändert.</translation>
        </message>
        <message>
            <source>Mortgage Int</source>
            <translation>Hypothekenzinsen</translation>
        </message>
        <message>
            <source>Most financial management applications offer a command to export your data to a QIF file.  For help locating this command, refer to the documentation that came with your software.  You will need to export all of your data to a QIF file and save it to your Desktop.  Once you have done this, drag the QIF file into the box shown to the right, or click "Choose File..." to select it.  Click "Continue" to go on.</source>
            <translation>Die meisten Finanzprogramme bieten einen Befehl, mit dem Sie Ihre Daten in eine QIF-Datei exportieren können.  Wo sich dieser Befehl befindet, erfahren Sie in der Dokumentation Ihrer Software.  Exportieren Sie alle Ihre Daten in eine QIF-Datei und sichern Sie diese auf Ihrem Schreibtisch.  Ziehen Sie danach die QIF-Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie dann auf „Fortfahren“.</translation>
        </message>
        <message>
            <source>Most financial management applications offer a command to export your data to a QIF file.  For help locating this command, refer to the documentation that came with your software.  You will need to export all of your data to a QIF file and save it to your Desktop.  Once you have done this, drag the QIF file into the box shown to the right, or click "Choose File..." to select it.  Click "Next" to continue.</source>
            <translation>Die meisten Finanzprogramme bieten einen Befehl, mit dem Sie Ihre Daten in eine QIF-Datei exportieren können.  Wo sich dieser Befehl befindet, erfahren Sie in der Dokumentation Ihrer Software.  Exportieren Sie alle Ihre Daten in eine QIF-Datei und sichern Sie diese auf Ihrem Schreibtisch.  Ziehen Sie danach die QIF-Datei in das Feld rechts oder klicken Sie auf „Datei auswählen ...“, um sie auszuwählen.  Klicken Sie auf „Weiter“, um fortzufahren.</translation>
        </message>
        <message>
            <source>Move Account</source>
            <translation>Konto verschieben</translation>
        </message>
        <message>
            <source>Move Cash</source>
            <translation>Geld verschieben</translation>
        </message>
        <message>
            <source>Move Cash To Cash Pile</source>
            <translation>Geld in den Geldvorrat verschieben</translation>
        </message>
        <message>
            <source>Move Cash To Envelope</source>
            <translation>Geld in Umschlag verschieben</translation>
        </message>
        <message>
            <source>Move Cash…</source>
            <translation>Geld verschieben …</translation>
        </message>
        <message>
            <source>Move Categories</source>
            <translation>Kategorien verschieben</translation>
        </message>
        <message>
            <source>Move Category</source>
            <translation>Kategorie verschieben</translation>
        </message>
        <message>
            <source>Multiple Accounts Found</source>
            <translation>Mehrere Konten gefunden</translation>
        </message>
        <message>
            <source>My Worth</source>
            <translation>Mein Vermögen</translation>
        </message>
        <message>
            <source>Name Your Budget</source>
            <translation>Budget benennen</translation>
        </message>
        <message>
            <source>Name the report</source>
            <translation>Benennen Sie den Bericht</translation>
        </message>
        <message>
            <source>Net Worth</source>
            <translation>Reinvermögen</translation>
        </message>
        <message>
            <source>Net Worth - Balance Sheet Report</source>
            <translation>Vermögen – Bilanzbericht</translation>
        </message>
        <message>
            <source>Net Worth Report</source>
            <translation>Vermögensbericht</translation>
        </message>
        <message>
            <source>Net Worth for %d %@</source>
            <translation>Reinvermögen für %d %@</translation>
        </message>
        <message>
            <source>Net Worth:</source>
            <translation>Reinvermögen:</translation>
        </message>
        <message>
            <source>New Budget</source>
            <translation>Neues Budget</translation>
        </message>
        <message>
            <source>New Budget…</source>
            <translation>Neues Budget …</translation>
        </message>
        <message>
            <source>New Envelope</source>
            <translation>Neuer Umschlag</translation>
        </message>
        <message>
            <source>New Report</source>
            <translation>Neuer Bericht</translation>
        </message>
        <message>
            <source>New Template</source>
            <translation>Neue Vorlage</translation>
        </message>
        <message>
            <source>Next Month</source>
            <translation>Nächster Monat</translation>
        </message>
        <message>
            <source>Next Period</source>
            <translation>Nächster Zeitraum</translation>
        </message>
        <message>
            <source>Next Quarter</source>
            <translation>Nächstes Quartal</translation>
        </message>
        <message>
            <source>Next Week</source>
            <translation>Nächste Woche</translation>
        </message>
        <message>
            <source>Next Year</source>
            <translation>Nächstes Jahr</translation>
        </message>
        <message>
            <source>Next payment date:</source>
            <translation>Datum der nächsten Rate:</translation>
        </message>
        <message>
            <source>No Accounts from Which to Pay Loan</source>
            <translation>Keine Konten zum Bezahlen des Darlehens</translation>
        </message>
        <message>
            <source>No Assets</source>
            <translation>Keine Vermögenswerte</translation>
        </message>
        <message>
            <source>No Category</source>
            <translation>Keine Kategorie</translation>
        </message>
        <message>
            <source>No Data</source>
            <translation>Keine Daten</translation>
        </message>
        <message>
            <source>No Liabilities</source>
            <translation>Keine Verbindlichkeiten</translation>
        </message>
        <message>
            <source>No Recent Change</source>
            <translation>Keine Veränderung in letzter Zeit</translation>
        </message>
        <message>
            <source>No Security</source>
            <translation>Kein Wertpapier</translation>
        </message>
        <message>
            <source>No calculator was found on this computer.</source>
            <translation>Auf diesem Computer wurde kein Taschenrechner gefunden.</translation>
        </message>
        <message>
            <source>No category has a tax code, so the file will hold no category records; give a category a tax code in its editor to export it.</source>
            <translation>Keine Kategorie hat einen Steuerschlüssel, daher enthält die Datei keine Kategoriedatensätze; geben Sie einer Kategorie in ihrem Editor einen Steuerschlüssel, um sie zu exportieren.</translation>
        </message>
        <message>
            <source>No exchange rate is known for %1.</source>
            <translation>Für %1 ist kein Wechselkurs bekannt.</translation>
        </message>
        <message>
            <source>No gain or loss</source>
            <translation>Weder Gewinn noch Verlust</translation>
        </message>
        <message>
            <source>No payee</source>
            <translation>Kein Empfänger</translation>
        </message>
        <message>
            <source>No private folder could be made: %1</source>
            <translation>Es konnte kein privater Ordner angelegt werden: %1</translation>
        </message>
        <message>
            <source>No program on this computer can open “%1”.</source>
            <translation>Kein Programm auf diesem Computer kann „%1“ öffnen.</translation>
        </message>
        <message>
            <source>No rate is known for %1. Exported anyway, these amounts count one to one.</source>
            <translation>Für %1 ist kein Kurs bekannt. Wird trotzdem exportiert, zählen diese Beträge eins zu eins.</translation>
        </message>
        <message>
            <source>No spending in this period</source>
            <translation>Keine Ausgaben in diesem Zeitraum</translation>
        </message>
        <message>
            <source>No upcoming transactions</source>
            <translation>Keine anstehenden Buchungen</translation>
        </message>
        <message>
            <source>Notes</source>
            <translation>Notizen</translation>
        </message>
        <message>
            <source>Of your remaining investments you have a gain of %@.</source>
            <translation>Bei Ihren übrigen Anlagen haben Sie einen Gewinn von %@.</translation>
        </message>
        <message>
            <source>Of your remaining investments you have a loss of %@.</source>
            <translation>Bei Ihren übrigen Anlagen haben Sie einen Verlust von %@.</translation>
        </message>
        <message>
            <source>On %1 in account "%2" you sold more shares than you own of "%3".  You should correct this.</source>
            <translation>Am %1 haben Sie im Konto „%2“ mehr Anteile von „%3“ verkauft, als Sie besitzen.  Bitte korrigieren Sie das.</translation>
        </message>
        <message>
            <source>One item has not been imported yet.</source>
            <translation>Eine Buchung wurde noch nicht importiert.</translation>
        </message>
        <message>
            <source>Online Preferences</source>
            <translation>Online-Einstellungen</translation>
        </message>
        <message>
            <source>Online balance is %1</source>
            <translation>Online-Kontostand: %1</translation>
        </message>
        <message>
            <source>Online balance is %1 as of %2</source>
            <translation>Online-Kontostand am %2: %1</translation>
        </message>
        <message>
            <source>Open Preferences…</source>
            <translation>Einstellungen öffnen …</translation>
        </message>
        <message>
            <source>Open the security on the research site chosen in Preferences</source>
            <translation>Das Wertpapier auf der in den Einstellungen gewählten Recherche-Website öffnen</translation>
        </message>
        <message>
            <source>Over %d %@ your investments have generated %@ in income.</source>
            <translation>Zeitraum %d %@: Ihre Anlagen haben Erträge von %@ erbracht.</translation>
        </message>
        <message>
            <source>Overall Gain %@ %@</source>
            <translation>Gesamtgewinn %@ %@</translation>
        </message>
        <message>
            <source>Overall Loss %@ %@</source>
            <translation>Gesamtverlust %@ %@</translation>
        </message>
        <message>
            <source>PDF Documents (*.pdf)</source>
            <translation>PDF-Dokumente (*.pdf)</translation>
        </message>
        <message>
            <source>Parent Category</source>
            <translation>Übergeordnete Kategorie</translation>
        </message>
        <message>
            <source>Per %@</source>
            <translation>Pro %@</translation>
        </message>
        <message>
            <source>Period:</source>
            <translation>Zeitraum:</translation>
        </message>
        <message>
            <source>Pie slices:</source>
            <translation>Tortenstücke:</translation>
        </message>
        <message>
            <source>Plan Your Expenses</source>
            <translation>Ausgaben planen</translation>
        </message>
        <message>
            <source>Plan Your Income</source>
            <translation>Einnahmen planen</translation>
        </message>
        <message>
            <source>Please choose a different location or name.</source>
            <translation>Bitte wählen Sie einen anderen Ort oder Namen.</translation>
        </message>
        <message>
            <source>Portfolio</source>
            <translation>Depot</translation>
        </message>
        <message>
            <source>Portfolio Summary</source>
            <translation>Depotübersicht</translation>
        </message>
        <message>
            <source>Press Done to see it.</source>
            <translation>Klicken Sie auf „Fertig“, um es anzuzeigen.</translation>
        </message>
        <message>
            <source>Previous Period</source>
            <translation>Vorheriger Zeitraum</translation>
        </message>
        <message>
            <source>Price</source>
            <translation>Kurs</translation>
        </message>
        <message>
            <source>Price Date</source>
            <translation>Kursdatum</translation>
        </message>
        <message>
            <source>Price history:</source>
            <translation>Kursverlauf:</translation>
        </message>
        <message>
            <source>Print Checks…</source>
            <translation>Schecks drucken …</translation>
        </message>
        <message>
            <source>Print…</source>
            <translation>Drucken …</translation>
        </message>
        <message>
            <source>QIF file</source>
            <translation>QIF-Datei</translation>
        </message>
        <message>
            <source>Quarter</source>
            <translation>Quartal</translation>
        </message>
        <message>
            <source>Quarterly</source>
            <translation>Vierteljährlich</translation>
        </message>
        <message>
            <source>Quote page:</source>
            <translation>Kursseite:</translation>
        </message>
        <message>
            <source>Quote service:</source>
            <translation>Kursdienst:</translation>
        </message>
        <message>
            <source>Realized Gains</source>
            <translation>Realisierte Gewinne</translation>
        </message>
        <message>
            <source>Realized Short &amp; Long Term Capital Gains</source>
            <translation>Realisierte kurz- und langfristige Kursgewinne</translation>
        </message>
        <message>
            <source>Received</source>
            <translation>Erhalten</translation>
        </message>
        <message>
            <source>Received:</source>
            <translation>Erhalten:</translation>
        </message>
        <message>
            <source>Redo %1</source>
            <translation>%1 wiederholen</translation>
        </message>
        <message>
            <source>Remaining</source>
            <translation>Verbleibend</translation>
        </message>
        <message>
            <source>Remaining cash:</source>
            <translation>Verbleibendes Geld:</translation>
        </message>
        <message>
            <source>Remove Color</source>
            <translation>Farbe entfernen</translation>
        </message>
        <message>
            <source>Remove the selected additional payment</source>
            <translation>Die ausgewählte zusätzliche Zahlung entfernen</translation>
        </message>
        <message>
            <source>Remove the selected research site</source>
            <translation>Die ausgewählte Recherche-Website entfernen</translation>
        </message>
        <message>
            <source>Report</source>
            <translation>Bericht</translation>
        </message>
        <message>
            <source>Report Change</source>
            <translation>Berichtsänderung</translation>
        </message>
        <message>
            <source>Report Name:</source>
            <translation>Berichtsname:</translation>
        </message>
        <message>
            <source>Report date ranges are handled differently in Mirvo 4.  The start dates of your reports were estimated; you should verify and adjust them accordingly.</source>
            <translation>Mirvo 4 behandelt die Zeiträume von Berichten anders.  Die Anfangsdaten Ihrer Berichte wurden geschätzt; prüfen Sie sie und passen Sie sie bei Bedarf an.</translation>
        </message>
        <message>
            <source>Research</source>
            <translation>Recherche</translation>
        </message>
        <message>
            <source>Research with:</source>
            <translation>Recherchieren mit:</translation>
        </message>
        <message>
            <source>Reset</source>
            <translation>Zurücksetzen</translation>
        </message>
        <message>
            <source>Reset Cash Moves</source>
            <translation>Geldbewegungen zurücksetzen</translation>
        </message>
        <message>
            <source>Reset Excluded Payees</source>
            <translation>Ausgeschlossene Empfänger zurücksetzen</translation>
        </message>
        <message>
            <source>Reset all cash moves of this budget?</source>
            <translation>Alle Geldbewegungen dieses Budgets zurücksetzen?</translation>
        </message>
        <message>
            <source>Return of Capital</source>
            <translation>Kapitalrückzahlung</translation>
        </message>
        <message>
            <source>Return on Investment (ROI)</source>
            <translation>Rendite (ROI)</translation>
        </message>
        <message>
            <source>Rich Text (*.rtf)</source>
            <translation>Rich Text (*.rtf)</translation>
        </message>
        <message>
            <source>S Gain</source>
            <translation>Gewinn kfr.</translation>
        </message>
        <message>
            <source>Save...</source>
            <translation>Sichern …</translation>
        </message>
        <message>
            <source>Save…</source>
            <translation>Sichern…</translation>
        </message>
        <message>
            <source>Save a Copy</source>
            <translation>Kopie sichern</translation>
        </message>
        <message>
            <source>Save a Copy…</source>
            <translation>Kopie sichern …</translation>
        </message>
        <message>
            <source>Schedule Change</source>
            <translation>Planänderung</translation>
        </message>
        <message>
            <source>Scheduled transaction "%1" repeat option was once, changed number of times it repeats to 1.</source>
            <translation>Die geplante Buchung „%1“ sollte einmal ausgeführt werden; die Anzahl der Wiederholungen wurde auf 1 gesetzt.</translation>
        </message>
        <message>
            <source>Sec. Assets</source>
            <translation>Wertp.-Vermögen</translation>
        </message>
        <message>
            <source>Sec. Liabilities</source>
            <translation>Wertp.-Verbindlichkeiten</translation>
        </message>
        <message>
            <source>Securities by Account</source>
            <translation>Wertpapiere nach Konto</translation>
        </message>
        <message>
            <source>Securities by Risk</source>
            <translation>Wertpapiere nach Risiko</translation>
        </message>
        <message>
            <source>Securities by Type</source>
            <translation>Wertpapiere nach Art</translation>
        </message>
        <message>
            <source>Securities with duplicate symbols (%1) found. They will be merged.</source>
            <translation>Wertpapiere mit gleichem Symbol (%1) gefunden. Sie werden zusammengeführt.</translation>
        </message>
        <message>
            <source>Security "%1" is in use with an account with a different currency. You should a make new security using currency %2.</source>
            <translation>Das Wertpapier „%1“ wird in einem Konto mit anderer Währung verwendet. Legen Sie ein neues Wertpapier in der Währung %2 an.</translation>
        </message>
        <message>
            <source>Security Assets - %@</source>
            <translation>Wertpapiervermögen – %@</translation>
        </message>
        <message>
            <source>Security Change</source>
            <translation>Wertpapieränderung</translation>
        </message>
        <message>
            <source>Security Income</source>
            <translation>Wertpapiererträge</translation>
        </message>
        <message>
            <source>Security Income Detail %@ - %@</source>
            <translation>Wertpapiererträge im Detail %@ – %@</translation>
        </message>
        <message>
            <source>Security Liabilities</source>
            <translation>Wertpapierverbindlichkeiten</translation>
        </message>
        <message>
            <source>Security Liabilities - %@</source>
            <translation>Wertpapierverbindlichkeiten – %@</translation>
        </message>
        <message>
            <source>Security Prices and Exchange Rates</source>
            <translation>Wertpapierkurse und Wechselkurse</translation>
        </message>
        <message>
            <source>Security info deleted from transaction "%1" on %2  in account/category "%3". Security line items have to be in an investment account.</source>
            <translation>Die Wertpapierangaben der Buchung „%1“ vom %2  im Konto/in der Kategorie „%3“ wurden gelöscht. Wertpapierposten müssen in einem Anlagekonto stehen.</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>Alles auswählen</translation>
        </message>
        <message>
            <source>Set transaction's currency to default currency: %1 (%2). None of the transaction's line items had an account with a currency.</source>
            <translation>Die Währung der Buchung wurde auf die Standardwährung %1 (%2) gesetzt. Keiner ihrer Posten gehörte zu einem Konto mit Währung.</translation>
        </message>
        <message>
            <source>Share Adjustment</source>
            <translation>Anteilskorrektur</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Anteile</translation>
        </message>
        <message>
            <source>Short Term</source>
            <translation>Kurzfristig</translation>
        </message>
        <message>
            <source>Show Account</source>
            <translation>Konto einblenden</translation>
        </message>
        <message>
            <source>Show category pictures in the graph</source>
            <translation>Kategoriebilder in der Grafik zeigen</translation>
        </message>
        <message>
            <source>Show spending for:</source>
            <translation>Ausgaben zeigen für:</translation>
        </message>
        <message>
            <source>Skip %1</source>
            <translation>%1 überspringen</translation>
        </message>
        <message>
            <source>Skip Transaction</source>
            <translation>Buchung überspringen</translation>
        </message>
        <message>
            <source>Skip Transactions</source>
            <translation>Buchungen überspringen</translation>
        </message>
        <message>
            <source>Smart account name changed to "%1" (was "%2")</source>
            <translation>Name des intelligenten Kontos in „%1“ geändert (war „%2“)</translation>
        </message>
        <message>
            <source>Smart fill rule for "%1" compared with the unknown operator "%2"; that comparison was left out.</source>
            <translation>Die Regel für intelligentes Ausfüllen zu „%1“ verglich mit dem unbekannten Operator „%2“; dieser Vergleich wurde ausgelassen.</translation>
        </message>
        <message>
            <source>Some amounts have no exchange rate.</source>
            <translation>Für einige Beträge gibt es keinen Wechselkurs.</translation>
        </message>
        <message>
            <source>Source accounts:</source>
            <translation>Quellkonten:</translation>
        </message>
        <message>
            <source>Source and Destination Paths Must Be Different</source>
            <translation>Quell- und Zielpfad müssen sich unterscheiden</translation>
        </message>
        <message>
            <source>Spending</source>
            <translation>Ausgaben</translation>
        </message>
        <message>
            <source>Spent:</source>
            <translation>Ausgegeben:</translation>
        </message>
        <message>
            <source>Starting Cash</source>
            <translation>Anfangsbestand</translation>
        </message>
        <message>
            <source>Starting Cash In Envelopes</source>
            <translation>Anfangsbestand der Umschläge</translation>
        </message>
        <message>
            <source>Statement Change</source>
            <translation>Kontoauszugsänderung</translation>
        </message>
        <message>
            <source>TXF tax file</source>
            <translation>TXF-Steuerdatei</translation>
        </message>
        <message>
            <source>Tax Code</source>
            <translation>Steuercode</translation>
        </message>
        <message>
            <source>Tax Report</source>
            <translation>Steuerbericht</translation>
        </message>
        <message>
            <source>Tax year:</source>
            <translation>Steuerjahr:</translation>
        </message>
        <message>
            <source>Taxable Categories</source>
            <translation>Steuerpflichtige Kategorien</translation>
        </message>
        <message>
            <source>Template Change</source>
            <translation>Vorlagenänderung</translation>
        </message>
        <message>
            <source>Text (*.txt)</source>
            <translation>Text (*.txt)</translation>
        </message>
        <message>
            <source>The Budget Could Not Be Made</source>
            <translation>Das Budget konnte nicht erstellt werden</translation>
        </message>
        <message>
            <source>The account "%1"</source>
            <translation>Das Konto „%1“</translation>
        </message>
        <message>
            <source>The account could not be made.</source>
            <translation>Das Konto konnte nicht angelegt werden.</translation>
        </message>
        <message>
            <source>The account, "%@" is already budgeted as %@. Remove it from the budget to add it as a source account.</source>
            <translation>Das Konto „%@“ ist bereits als %@ budgetiert. Entfernen Sie es aus dem Budget, um es als Quellkonto hinzuzufügen.</translation>
        </message>
        <message>
            <source>The amount is not a number.</source>
            <translation>Der Betrag ist keine Zahl.</translation>
        </message>
        <message>
            <source>The amount is too large.</source>
            <translation>Der Betrag ist zu hoch.</translation>
        </message>
        <message>
            <source>The amount is too small.</source>
            <translation>Der Betrag ist zu niedrig.</translation>
        </message>
        <message>
            <source>The amount to move must be more than zero.</source>
            <translation>Der zu verschiebende Betrag muss größer als null sein.</translation>
        </message>
        <message>
            <source>The amount trying to be moved is greater than what is available.  The maximum available amount is %@.</source>
            <translation>Der zu verschiebende Betrag ist größer als der verfügbare Betrag.  Verfügbar sind höchstens %@.</translation>
        </message>
        <message>
            <source>The amounts proposed are what each category took per %@ on average from %@ to %@, the year before the budget starts.</source>
            <translation>Die vorgeschlagenen Beträge sind, was jede Kategorie im Schnitt je %@ vom %@ bis zum %@ bewegte, im Jahr vor dem Beginn des Budgets.</translation>
        </message>
        <message>
            <source>The budget could not be created: the account "%@" is no longer in the document.</source>
            <translation>Das Budget konnte nicht erstellt werden: Das Konto „%@“ ist nicht mehr im Dokument enthalten.</translation>
        </message>
        <message>
            <source>The budget could not be made</source>
            <translation>Das Budget konnte nicht erstellt werden</translation>
        </message>
        <message>
            <source>The budget starts on %@, the start of the %@ that holds today.</source>
            <translation>Das Budget beginnt am %@, dem Beginn des Zeitraums (%@), in den der heutige Tag fällt.</translation>
        </message>
        <message>
            <source>The budget's currency could not be added to the document.</source>
            <translation>Die Währung des Budgets konnte dem Dokument nicht hinzugefügt werden.</translation>
        </message>
        <message>
            <source>The calculator could not be started.</source>
            <translation>Der Taschenrechner konnte nicht gestartet werden.</translation>
        </message>
        <message>
            <source>The calendar event of a scheduled transaction couldn't be saved: %1</source>
            <translation>Das Kalenderereignis einer geplanten Buchung konnte nicht gespeichert werden: %1</translation>
        </message>
        <message>
            <source>The category "%1"</source>
            <translation>Die Kategorie „%1“</translation>
        </message>
        <message>
            <source>The conversion was cancelled.</source>
            <translation>Die Umwandlung wurde abgebrochen.</translation>
        </message>
        <message>
            <source>The window now shows the document as it was saved; make your change again.</source>
            <translation>Das Fenster zeigt jetzt das Dokument, wie es gesichert wurde; nehmen Sie Ihre Änderung erneut vor.</translation>
        </message>
        <message>
            <source>The document could not be saved because another window or program saved it first.</source>
            <translation>Das Dokument konnte nicht gesichert werden, weil ein anderes Fenster oder Programm es zuerst gesichert hat.</translation>
        </message>
        <message>
            <source>The document could not be saved because the disk is full.</source>
            <translation>Das Dokument konnte nicht gesichert werden, weil der Datenträger voll ist.</translation>
        </message>
        <message>
            <source>The document could not be saved because you don't have permission to change it.</source>
            <translation>Das Dokument konnte nicht gesichert werden, weil Sie keine Berechtigung haben, es zu ändern.</translation>
        </message>
        <message>
            <source>The document could not be saved.</source>
            <translation>Das Dokument konnte nicht gesichert werden.</translation>
        </message>
        <message>
            <source>The dragged envelopes are not part of this budget.</source>
            <translation>Die gezogenen Umschläge gehören nicht zu diesem Budget.</translation>
        </message>
        <message>
            <source>The envelopes moved from do not hold that much cash.</source>
            <translation>Die Umschläge, aus denen verschoben wird, enthalten nicht so viel Geld.</translation>
        </message>
        <message>
            <source>The envelopes of this move are no longer in the budget.</source>
            <translation>Die Umschläge dieser Verschiebung sind nicht mehr im Budget enthalten.</translation>
        </message>
        <message>
            <source>The envelopes would get %@ more than the unallocated cash.</source>
            <translation>Die Umschläge würden %@ mehr erhalten, als an nicht zugeteiltem Geld vorhanden ist.</translation>
        </message>
        <message>
            <source>The file holds no transactions to import.</source>
            <translation>Die Datei enthält keine Buchungen zum Importieren.</translation>
        </message>
        <message>
            <source>The file you are trying to open is not compatible with Mirvo 4, it is probably from an earlier version.</source>
            <translation>Die Datei, die Sie öffnen möchten, ist nicht mit Mirvo 4 kompatibel; sie stammt wahrscheinlich aus einer früheren Version.</translation>
        </message>
        <message>
            <source>The file “%1” could not be saved: %2</source>
            <translation>Die Datei „%1“ konnte nicht gesichert werden: %2</translation>
        </message>
        <message>
            <source>The file’s date “%1” cannot be read in the chosen format.</source>
            <translation>Das Datum „%1“ der Datei lässt sich im gewählten Format nicht lesen.</translation>
        </message>
        <message>
            <source>The income envelopes do not hold the cash to fill these envelopes.</source>
            <translation>Die Einnahmenumschläge enthalten nicht genug Geld, um diese Umschläge zu füllen.</translation>
        </message>
        <message>
            <source>The keyring did not take the password; it was not kept.</source>
            <translation>Der Schlüsselbund hat das Passwort nicht angenommen; es wurde nicht abgelegt.</translation>
        </message>
        <message>
            <source>The log could not be saved to "%1": %2</source>
            <translation>Das Protokoll konnte nicht unter „%1“ gesichert werden: %2</translation>
        </message>
        <message>
            <source>The next expense is expected in %@.</source>
            <translation>Die nächste Ausgabe wird im %@ erwartet.</translation>
        </message>
        <message>
            <source>The next income is expected in %@.</source>
            <translation>Die nächste Einnahme wird im %@ erwartet.</translation>
        </message>
        <message>
            <source>The password is kept in your keyring.</source>
            <translation>Das Passwort wird in Ihrem Schlüsselbund abgelegt.</translation>
        </message>
        <message>
            <source>The report could not be created</source>
            <translation>Der Bericht konnte nicht erstellt werden</translation>
        </message>
        <message>
            <source>The transaction on %1 with payee "%2"</source>
            <translation>Die Buchung vom %1 mit dem Empfänger „%2“</translation>
        </message>
        <message>
            <source>The value “%1” is not an amount.</source>
            <translation>Der Wert „%1“ ist kein Betrag.</translation>
        </message>
        <message>
            <source>The variable interest rate for your loan to "%1" should be updated.</source>
            <translation>Der variable Zinssatz Ihres Darlehens bei „%1“ sollte aktualisiert werden.</translation>
        </message>
        <message>
            <source>There are %d days left in the budget period.</source>
            <translation>Im Budgetzeitraum bleiben noch %d Tage.</translation>
        </message>
        <message>
            <source>There aren't any accounts from which to pay this loan, you  can setup a scheduled payment for this loan later by choosing "Account&gt;Show Loan Settings...".</source>
            <translation>Es gibt keine Konten, von denen dieses Darlehen bezahlt werden kann. Sie können später eine geplante Zahlung für dieses Darlehen einrichten, indem Sie „Konten &gt; Darlehen bearbeiten ...“ wählen.</translation>
        </message>
        <message>
            <source>There is %d day left in the budget period.</source>
            <translation>Im Budgetzeitraum bleibt noch %d Tag.</translation>
        </message>
        <message>
            <source>There is more than one account in the QIF file.  Please choose a different file or skip this step.</source>
            <translation>Die QIF-Datei enthält mehr als ein Konto.  Bitte wählen Sie eine andere Datei oder überspringen Sie diesen Schritt.</translation>
        </message>
        <message>
            <source>This Month</source>
            <translation>Dieser Monat</translation>
        </message>
        <message>
            <source>This Quarter</source>
            <translation>Dieses Quartal</translation>
        </message>
        <message>
            <source>This Week</source>
            <translation>Diese Woche</translation>
        </message>
        <message>
            <source>This Year</source>
            <translation>Dieses Jahr</translation>
        </message>
        <message>
            <source>This Year's Expenses</source>
            <translation>Ausgaben dieses Jahres</translation>
        </message>
        <message>
            <source>This budget period has not started.</source>
            <translation>Dieser Budgetzeitraum hat noch nicht begonnen.</translation>
        </message>
        <message>
            <source>This budget period is over.</source>
            <translation>Dieser Budgetzeitraum ist vorbei.</translation>
        </message>
        <message>
            <source>This income is expected</source>
            <translation>Eingenommen wird</translation>
        </message>
        <message>
            <source>This is paid</source>
            <translation>Gezahlt wird</translation>
        </message>
        <message>
            <source>This report shows a chart of your net worth for %d %@, as well as a balance sheet for %@.  The net worth chart allows you to see trends in your accumulation or loss of wealth.  The balance sheet shows your assets and liabilities, subdivided into cash and security values.</source>
            <translation>Dieser Bericht zeigt ein Diagramm Ihres Reinvermögens für %d %@ und eine Bilanz am %@.  Am Diagramm sehen Sie, wie Ihr Vermögen wächst oder schrumpft.  Die Bilanz zeigt Ihr Vermögen und Ihre Verbindlichkeiten, aufgeteilt in Bargeld und Wertpapiere.</translation>
        </message>
        <message>
            <source>Through:</source>
            <translation>Bis:</translation>
        </message>
        <message>
            <source>Ticks or unticks every transaction to import</source>
            <translation>Setzt oder entfernt das Häkchen bei allen zu importierenden Buchungen</translation>
        </message>
        <message>
            <source>To download security prices, set the address of the quote service on the Online page of Preferences.</source>
            <translation>Um Wertpapierkurse zu laden, geben Sie in den Einstellungen auf der Seite „Online“ die Adresse des Kursdienstes ein.</translation>
        </message>
        <message>
            <source>To find your bank in the list of institutions, set the address of the institution directory on the Online page of Preferences.</source>
            <translation>Um Ihre Bank in der Liste der Finanzinstitute zu finden, geben Sie in den Einstellungen auf der Seite „Online“ die Adresse des Verzeichnisses der Finanzinstitute ein.</translation>
        </message>
        <message>
            <source>To research a security online, add a research site and choose it on the Online page of Preferences.</source>
            <translation>Um ein Wertpapier online zu recherchieren, fügen Sie in den Einstellungen auf der Seite „Online“ eine Recherche-Website hinzu und wählen Sie sie aus.</translation>
        </message>
        <message>
            <source>To show a security's quote page, set the address of the quote page on the Online page of Preferences.</source>
            <translation>Um die Kursseite eines Wertpapiers anzuzeigen, geben Sie in den Einstellungen auf der Seite „Online“ die Adresse der Kursseite ein.</translation>
        </message>
        <message>
            <source>To update exchange rates, set the address of the quote service on the Online page of Preferences.</source>
            <translation>Um Wechselkurse zu aktualisieren, geben Sie in den Einstellungen auf der Seite „Online“ die Adresse des Kursdienstes ein.</translation>
        </message>
        <message>
            <source>To:</source>
            <translation>Nach:</translation>
        </message>
        <message>
            <source>To: %@</source>
            <translation>Nach: %@</translation>
        </message>
        <message>
            <source>To: the cash pile</source>
            <translation>Nach: Geldvorrat</translation>
        </message>
        <message>
            <source>Total - %@</source>
            <translation>Gesamt – %@</translation>
        </message>
        <message>
            <source>Total Assets:</source>
            <translation>Vermögen gesamt:</translation>
        </message>
        <message>
            <source>Total Cash Assets - %@</source>
            <translation>Barvermögen gesamt – %@</translation>
        </message>
        <message>
            <source>Total Cash Liabilities - %@</source>
            <translation>Barverbindlichkeiten gesamt – %@</translation>
        </message>
        <message>
            <source>Total Liabilities:</source>
            <translation>Verbindlichkeiten gesamt:</translation>
        </message>
        <message>
            <source>Total Security Assets - %@</source>
            <translation>Wertpapiervermögen gesamt – %@</translation>
        </message>
        <message>
            <source>Total Security Liabilities - %@</source>
            <translation>Wertpapierverbindlichkeiten gesamt – %@</translation>
        </message>
        <message>
            <source>Total expenses every %@ %@</source>
            <translation>Ausgaben gesamt pro %@: %@</translation>
        </message>
        <message>
            <source>Total in %@</source>
            <translation>Gesamt in %@</translation>
        </message>
        <message>
            <source>Total income available every %@ %@</source>
            <translation>Verfügbare Einnahmen pro %@: %@</translation>
        </message>
        <message>
            <source>Total income every %@ %@</source>
            <translation>Einnahmen gesamt pro %@: %@</translation>
        </message>
        <message>
            <source>Total payment:</source>
            <translation>Gesamtrate:</translation>
        </message>
        <message>
            <source>Transaction on %1 with payee "%2" had invalid security info. The security info was removed.</source>
            <translation>Die Buchung vom %1 mit dem Empfänger „%2“ hatte ungültige Wertpapierangaben. Die Wertpapierangaben wurden entfernt.</translation>
        </message>
        <message>
            <source>Try an amount above zero.</source>
            <translation>Versuchen Sie es mit einem Betrag über null.</translation>
        </message>
        <message>
            <source>Try decreasing the amount.</source>
            <translation>Versuchen Sie es mit einem niedrigeren Betrag.</translation>
        </message>
        <message>
            <source>Turn Off Online Banking</source>
            <translation>Onlinebanking ausschalten</translation>
        </message>
        <message>
            <source>U.S. Tax</source>
            <translation>US-Steuer</translation>
        </message>
        <message>
            <source>Unallocated cash:</source>
            <translation>Nicht zugeteiltes Geld:</translation>
        </message>
        <message>
            <source>Uncategorized Expense</source>
            <translation>Nicht kategorisierte Ausgaben</translation>
        </message>
        <message>
            <source>Uncategorized Transactions</source>
            <translation>Nicht kategorisierte Buchungen</translation>
        </message>
        <message>
            <source>Undo %1</source>
            <translation>%1 widerrufen</translation>
        </message>
        <message>
            <source>Unrealized Gains</source>
            <translation>Nicht realisierte Gewinne</translation>
        </message>
        <message>
            <source>Upcoming</source>
            <translation>Anstehend</translation>
        </message>
        <message>
            <source>Updating data from previous version of Mirvo...</source>
            <translation>Daten aus der früheren Version von Mirvo werden aktualisiert …</translation>
        </message>
        <message>
            <source>Used to transfer tax-related information to programs like TurboTax(c).</source>
            <translation>Für die Übertragung steuerlicher Daten an Steuerprogramme.</translation>
        </message>
        <message>
            <source>User name:</source>
            <translation>Benutzername:</translation>
        </message>
        <message>
            <source>Value</source>
            <translation>Wert</translation>
        </message>
        <message>
            <source>Variable rate</source>
            <translation>Variabler Zinssatz</translation>
        </message>
        <message>
            <source>Warning, during this same period the rate at which you are losing wealth has increased by %@.</source>
            <translation>Achtung: Im selben Zeitraum ist Ihr Vermögensverlust um %@ schneller geworden.</translation>
        </message>
        <message>
            <source>Week</source>
            <translation>Woche</translation>
        </message>
        <message>
            <source>Weekly</source>
            <translation>Wöchentlich</translation>
        </message>
        <message>
            <source>What is the interest rate for this account?</source>
            <translation>Wie hoch ist der Zinssatz für dieses Konto?</translation>
        </message>
        <message>
            <source>What is the interest rate for this credit card?</source>
            <translation>Wie hoch ist der Zinssatz für diese Kreditkarte?</translation>
        </message>
        <message>
            <source>What period should the report cover?</source>
            <translation>Welchen Zeitraum soll der Bericht abdecken?</translation>
        </message>
        <message>
            <source>Which accounts should the report include?</source>
            <translation>Welche Konten soll der Bericht einbeziehen?</translation>
        </message>
        <message>
            <source>Which categories should the report include?</source>
            <translation>Welche Kategorien soll der Bericht einbeziehen?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this budget?</source>
            <translation>Möchten Sie die Änderungen an diesem Budget sichern?</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this evenlope?</source>
            <translation>Möchten Sie die Änderungen an diesem Umschlag sichern?</translation>
        </message>
        <message>
            <source>Year</source>
            <translation>Jahr</translation>
        </message>
        <message>
            <source>Yearly</source>
            <translation>Jährlich</translation>
        </message>
        <message>
            <source>You also realized a gain of %@.</source>
            <translation>Außerdem haben Sie einen Gewinn von %@ realisiert.</translation>
        </message>
        <message>
            <source>You also realized a loss of %@.</source>
            <translation>Außerdem haben Sie einen Verlust von %@ realisiert.</translation>
        </message>
        <message>
            <source>You are accumulating wealth at the same rate.</source>
            <translation>Ihr Vermögen wächst so schnell wie zuvor.</translation>
        </message>
        <message>
            <source>You are losing wealth at the same rate.</source>
            <translation>Ihr Vermögen schrumpft so schnell wie zuvor.</translation>
        </message>
        <message>
            <source>You budgeted %@ for expenses, and spent %@. You were over budget by %@.</source>
            <translation>Sie haben %@ für Ausgaben eingeplant und %@ ausgegeben. Sie haben das Budget um %@ überschritten.</translation>
        </message>
        <message>
            <source>You budgeted %@ for expenses, and spent %@. You were right on target.</source>
            <translation>Sie haben %@ für Ausgaben eingeplant und %@ ausgegeben. Sie lagen genau im Plan.</translation>
        </message>
        <message>
            <source>You budgeted %@ for expenses, and spent %@. You were under budget by %@.</source>
            <translation>Sie haben %@ für Ausgaben eingeplant und %@ ausgegeben. Sie lagen %@ unter dem Budget.</translation>
        </message>
        <message>
            <source>You budgeted %@ for income, and received %@. You had an extra %@ in income.</source>
            <translation>Sie haben %@ an Einnahmen eingeplant und %@ erhalten. Sie hatten %@ an zusätzlichen Einnahmen.</translation>
        </message>
        <message>
            <source>You budgeted %@ for income, and received %@. You missed your budgeted income by %@.</source>
            <translation>Sie haben %@ an Einnahmen eingeplant und %@ erhalten. Ihnen fehlen %@ zu den geplanten Einnahmen.</translation>
        </message>
        <message>
            <source>You budgeted %@ for income, and received %@. You were right on target.</source>
            <translation>Sie haben %@ an Einnahmen eingeplant und %@ erhalten. Sie lagen genau im Plan.</translation>
        </message>
        <message>
            <source>You can undo this with Edit &gt; Undo.</source>
            <translation>Sie können dies mit „Bearbeiten &gt; Widerrufen“ rückgängig machen.</translation>
        </message>
        <message>
            <source>You cannot write to “%1”, so changes you make cannot be saved.</source>
            <translation>Sie dürfen „%1“ nicht ändern, daher können Ihre Änderungen nicht gesichert werden.</translation>
        </message>
        <message>
            <source>You cannot write to the folder of “%1”, so changes you make cannot be saved there.</source>
            <translation>Sie dürfen nicht in den Ordner von „%1“ schreiben, daher können Ihre Änderungen dort nicht gesichert werden.</translation>
        </message>
        <message>
            <source>The disk holding “%1” is full, so changes you make cannot be saved there.</source>
            <translation>Der Datenträger mit „%1“ ist voll, daher können Ihre Änderungen dort nicht gesichert werden.</translation>
        </message>
        <message>
            <source>“%1” can't be opened because the disk holding it is full.</source>
            <translation>„%1“ kann nicht geöffnet werden, weil der Datenträger damit voll ist.</translation>
        </message>
        <message>
            <source>The journal beside “%1” did not belong to it, so it was not applied.</source>
            <translation>Das Journal neben „%1“ gehörte nicht dazu und wurde daher nicht angewendet.</translation>
        </message>
        <message>
            <source>The journal beside “%1” did not belong to it, so it was not applied and was set aside as “%2”.</source>
            <translation>Das Journal neben „%1“ gehörte nicht dazu, daher wurde es nicht angewendet, sondern als „%2“ beiseitegelegt.</translation>
        </message>
        <message>
            <source>You do not have any realized gains.</source>
            <translation>Sie haben keine realisierten Gewinne.</translation>
        </message>
        <message>
            <source>You hold %1 %2 worth %3.</source>
            <translation>Sie halten %1 %2 im Wert von %3.</translation>
        </message>
        <message>
            <source>You need to setup syncing again if you are using Mirvo Mobile on an iOS device.</source>
            <translation>Wenn Sie Mirvo Mobile auf einem iOS-Gerät verwenden, müssen Sie die Synchronisierung neu einrichten.</translation>
        </message>
        <message>
            <source>Your Budget Is Ready</source>
            <translation>Ihr Budget ist fertig</translation>
        </message>
        <message>
            <source>Your net worth has decreased from %@ (on %@) to %@ (%@) over %@.</source>
            <translation>Ihr Reinvermögen ist von %@ (am %@) auf %@ (%@) gesunken (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your net worth has increased from %@ (on %@) to %@ (%@) over %@.</source>
            <translation>Ihr Reinvermögen ist von %@ (am %@) auf %@ (%@) gestiegen (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your net worth has increased from %@ (on %@) to %@ over %@.</source>
            <translation>Ihr Reinvermögen ist von %@ (am %@) auf %@ gestiegen (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your net worth has not changed over %@.</source>
            <translation>Ihr Reinvermögen hat sich nicht verändert (Zeitraum: %@).</translation>
        </message>
        <message>
            <source>Your report is ready</source>
            <translation>Ihr Bericht ist fertig</translation>
        </message>
        <message>
            <source>Zoom</source>
            <translation>Zoomen</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>Vergrößern</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>Verkleinern</translation>
        </message>
        <message>
            <source>Zoom to Fit</source>
            <translation>An Fenster anpassen</translation>
        </message>
        <message>
            <source>an expense</source>
            <translation>Ausgabe</translation>
        </message>
        <message>
            <source>and %d more</source>
            <translation>und %d weitere</translation>
        </message>
        <message>
            <source>are</source>
            <translation>sind</translation>
        </message>
        <message>
            <source>day</source>
            <translation>Tag</translation>
        </message>
        <message>
            <source>days</source>
            <translation>Tage</translation>
        </message>
        <message>
            <source>income</source>
            <translation>Einnahme</translation>
        </message>
        <message>
            <source>months</source>
            <translation>Monate</translation>
        </message>
        <message>
            <source>no payee</source>
            <translation>kein Empfänger</translation>
        </message>
        <message>
            <source>old ex. rate was %1</source>
            <translation>alter Wechselkurs war %1</translation>
        </message>
        <message>
            <source>quarters</source>
            <translation>Quartale</translation>
        </message>
        <message>
            <source>share</source>
            <translation>Anteil</translation>
        </message>
        <message>
            <source>shares</source>
            <translation>Anteile</translation>
        </message>
        <message>
            <source>the amount is missing.</source>
            <translation>Der Betrag fehlt.</translation>
        </message>
        <message>
            <source>the date is missing.</source>
            <translation>Das Datum fehlt.</translation>
        </message>
        <message>
            <source>the “%1” records are not imported.</source>
            <translation>die Einträge „%1“ werden nicht importiert.</translation>
        </message>
        <message>
            <source>two weeks</source>
            <translation>zwei Wochen</translation>
        </message>
        <message>
            <source>up to a date</source>
            <translation>bis zu einem Datum</translation>
        </message>
        <message>
            <source>up to today</source>
            <translation>bis heute</translation>
        </message>
        <message>
            <source>weeks</source>
            <translation>Wochen</translation>
        </message>
        <message>
            <source>years</source>
            <translation>Jahre</translation>
        </message>
        <message>
            <source>“%1” already exists. Do you want to replace it?</source>
            <translation>„%1“ ist bereits vorhanden. Möchten Sie es ersetzen?</translation>
        </message>
        <message>
            <source>“%1” can't be added: the document already holds a currency of that name.</source>
            <translation>„%1“ kann nicht hinzugefügt werden: Das Dokument enthält bereits eine Währung dieses Namens.</translation>
        </message>
        <message>
            <source>“%1” can't be added: the document already holds the currency “%2” with the code “%3”.</source>
            <translation>„%1“ kann nicht hinzugefügt werden: Das Dokument enthält bereits die Währung „%2“ mit dem Code „%3“.</translation>
        </message>
        <message>
            <source>“%1” can't be changed, because you can't write to it.</source>
            <translation>„%1“ kann nicht geändert werden, weil Sie es nicht ändern dürfen.</translation>
        </message>
        <message>
            <source>“%1” can't be changed, because you can't write to its folder.</source>
            <translation>„%1“ kann nicht geändert werden, weil Sie nicht in seinen Ordner schreiben dürfen.</translation>
        </message>
        <message>
            <source>“%1” can't be changed, because its disk is full.</source>
            <translation>„%1“ kann nicht geändert werden, weil sein Datenträger voll ist.</translation>
        </message>
        <message>
            <source>“%1” can't be opened because you don't have permission to read it.</source>
            <translation>„%1“ kann nicht geöffnet werden, weil Sie keine Berechtigung haben, es zu lesen.</translation>
        </message>
        <message>
            <source>“%1” could not be saved because another window or program saved it first.</source>
            <translation>„%1“ konnte nicht gesichert werden, weil ein anderes Fenster oder Programm es zuerst gesichert hat.</translation>
        </message>
        <message>
            <source>“%1” could not be saved because the disk is full.</source>
            <translation>„%1“ konnte nicht gesichert werden, weil der Datenträger voll ist.</translation>
        </message>
        <message>
            <source>“%1” could not be saved because you don't have permission to change it.</source>
            <translation>„%1“ konnte nicht gesichert werden, weil Sie keine Berechtigung haben, es zu ändern.</translation>
        </message>
        <message>
            <source>The document could not be saved because its disk could not be written.</source>
            <translation>Das Dokument konnte nicht gesichert werden, weil sein Datenträger nicht beschrieben werden konnte.</translation>
        </message>
        <message>
            <source>“%1” could not be saved because its disk could not be written.</source>
            <translation>„%1“ konnte nicht gesichert werden, weil sein Datenträger nicht beschrieben werden konnte.</translation>
        </message>
        <message>
            <source>The folder of the document no longer exists.</source>
            <translation>Der Ordner des Dokuments existiert nicht mehr.</translation>
        </message>
        <message>
            <source>The folder of “%1” no longer exists.</source>
            <translation>Der Ordner von „%1“ existiert nicht mehr.</translation>
        </message>
        <message>
            <source>The document could not be saved because you can no longer write to its folder.</source>
            <translation>Das Dokument konnte nicht gesichert werden, weil Sie nicht mehr in seinen Ordner schreiben können.</translation>
        </message>
        <message>
            <source>“%1” could not be saved because you can no longer write to its folder.</source>
            <translation>„%1“ konnte nicht gesichert werden, weil Sie nicht mehr in seinen Ordner schreiben können.</translation>
        </message>
        <message>
            <source>Your changes stay in the window. Choose Save to save the document in another place.</source>
            <translation>Ihre Änderungen bleiben im Fenster. Wählen Sie „Sichern“, um das Dokument an einem anderen Ort zu sichern.</translation>
        </message>
        <message>
            <source>Mirvo Documents (*.mirvo)</source>
            <translation>Mirvo-Dokumente (*.mirvo)</translation>
        </message>
        <message>
            <source>“%1” could not be saved.</source>
            <translation>„%1“ konnte nicht gesichert werden.</translation>
        </message>
        <message>
            <source>“%1” holds no transactions to import.</source>
            <translation>„%1“ enthält keine Buchungen zum Importieren.</translation>
        </message>
        <message>
            <source>“%1” is saved, but you can no longer write to its folder, so its journal files stay beside it until you open it again from a folder you can write to.</source>
            <translation>„%1“ ist gesichert, aber Sie dürfen nicht mehr in seinen Ordner schreiben, daher bleiben seine Journaldateien neben ihm liegen, bis Sie es wieder aus einem Ordner öffnen, in den Sie schreiben dürfen.</translation>
        </message>
        <message>
            <source>“%1” is damaged and can't be opened.</source>
            <translation>„%1“ ist beschädigt und kann nicht geöffnet werden.</translation>
        </message>
        <message>
            <source>“%@” is not an amount.</source>
            <translation>„%@“ ist kein Betrag.</translation>
        </message>
        <message>
            <source>•Account balance line graph</source>
            <translation>•Liniendiagramm der Kontostände</translation>
        </message>
        <message>
            <source>•Account balance summary table</source>
            <translation>•Übersichtstabelle der Kontostände</translation>
        </message>
        <message>
            <source>•Assets/liabities bar graph</source>
            <translation>•Balkendiagramm Vermögen/Verbindlichkeiten</translation>
        </message>
        <message>
            <source>•Balance sheet table</source>
            <translation>•Bilanztabelle</translation>
        </message>
        <message>
            <source>•Capital gains table</source>
            <translation>•Tabelle der Kursgewinne</translation>
        </message>
        <message>
            <source>•Cash flow bar chart</source>
            <translation>•Balkendiagramm des Geldflusses</translation>
        </message>
        <message>
            <source>•Expense table</source>
            <translation>•Ausgabentabelle</translation>
        </message>
        <message>
            <source>•Income/expense pie chart</source>
            <translation>•Tortendiagramm Einnahmen/Ausgaben</translation>
        </message>
        <message>
            <source>•Liabilities balance sheet table</source>
            <translation>•Bilanztabelle der Verbindlichkeiten</translation>
        </message>
        <message>
            <source>•Liabilities bar graph</source>
            <translation>•Balkendiagramm der Verbindlichkeiten</translation>
        </message>
        <message>
            <source>•Liabilities pie chart</source>
            <translation>•Tortendiagramm der Verbindlichkeiten</translation>
        </message>
        <message>
            <source>•Loan payoff table</source>
            <translation>•Tilgungstabelle</translation>
        </message>
        <message>
            <source>•Payee table</source>
            <translation>•Empfängertabelle</translation>
        </message>
        <message>
            <source>•Pie chart by account type</source>
            <translation>•Tortendiagramm nach Kontoart</translation>
        </message>
        <message>
            <source>•Return on investment table</source>
            <translation>•Renditetabelle</translation>
        </message>
        <message>
            <source>•Securities by type/risk pie chart</source>
            <translation>•Tortendiagramm der Wertpapiere nach Art/Risiko</translation>
        </message>
        <message>
            <source>•Security performance table</source>
            <translation>•Wertentwicklung der Wertpapiere</translation>
        </message>
        <message>
            <source>•Taxable categories table</source>
            <translation>•Tabelle der steuerpflichtigen Kategorien</translation>
        </message>
        <message>
            <source>•Transactions grouped by category table</source>
            <translation>•Buchungen nach Kategorie gruppiert</translation>
        </message>
    </context>
    <context>
        <name>MultiplePageView</name>
        <message>
            <source>Page %1 of %2</source>
            <translation>Seite %1 von %2</translation>
        </message>
    </context>
    <context>
        <name>Preferences</name>
        <message>
            <source>%1 in %2</source>
            <translation>%1 in %2</translation>
        </message>
        <message>
            <source>Add a research site</source>
            <translation>Eine Recherche-Website hinzufügen</translation>
        </message>
        <message>
            <source>Address</source>
            <translation>Adresse</translation>
        </message>
        <message>
            <source>Address Book for Checks</source>
            <translation>Adressbuch für Schecks</translation>
        </message>
        <message>
            <source>Address:</source>
            <translation>Adresse:</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Erweitert</translation>
        </message>
        <message>
            <source>Allow other applications and scripts to read accounts and add transactions</source>
            <translation>Anderen Programmen und Skripten erlauben, Konten zu lesen und Buchungen hinzuzufügen</translation>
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
            <source>Calendar Folder</source>
            <translation>Kalenderordner</translation>
        </message>
        <message>
            <source>Calendars</source>
            <translation>Kalender</translation>
        </message>
        <message>
            <source>Calendars:</source>
            <translation>Kalender:</translation>
        </message>
        <message>
            <source>Check Now</source>
            <translation>Jetzt suchen</translation>
        </message>
        <message>
            <source>Check for updates when Mirvo starts</source>
            <translation>Beim Start von Mirvo nach Updates suchen</translation>
        </message>
        <message>
            <source>Choose a vCard file to print names and addresses on checks.</source>
            <translation>Wählen Sie eine vCard-Datei, um Namen und Adressen auf Schecks zu drucken.</translation>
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
            <source>Institution Directory</source>
            <translation>Verzeichnis der Finanzinstitute</translation>
        </message>
        <message>
            <source>Last 12 Months</source>
            <translation>Letzte 12 Monate</translation>
        </message>
        <message>
            <source>Last 3 Months</source>
            <translation>Letzte 3 Monate</translation>
        </message>
        <message>
            <source>Last Month</source>
            <translation>Letzter Monat</translation>
        </message>
        <message>
            <source>Let the register line take up the difference of a split transaction</source>
            <translation>Differenz einer aufgeteilten Buchung über die Registerzeile ausgleichen</translation>
        </message>
        <message>
            <source>MIRVO 40300</source>
            <translation>MIRVO 40300</translation>
        </message>
        <message>
            <source>Mini Graph</source>
            <translation>Mini-Grafik</translation>
        </message>
        <message>
            <source>Mirvo</source>
            <translation>Mirvo</translation>
        </message>
        <message>
            <source>Mirvo comes without any online address. Enter those of the services you use; an empty field turns its service off.</source>
            <translation>Mirvo wird ohne Onlineadressen ausgeliefert. Geben Sie die Adressen der Dienste ein, die Sie nutzen; ein leeres Feld schaltet den jeweiligen Dienst ab.</translation>
        </message>
        <message>
            <source>Money 1600</source>
            <translation>Money 1600</translation>
        </message>
        <message>
            <source>My card:</source>
            <translation>Meine Karte:</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>New Calendar Folder</source>
            <translation>Neuer Kalenderordner</translation>
        </message>
        <message>
            <source>New Calendar…</source>
            <translation>Neuer Kalender …</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
        <message>
            <source>None yet: choose or make a calendar folder to show schedules in a calendar.</source>
            <translation>Noch keiner: Wählen oder erstellen Sie einen Kalenderordner, um geplante Buchungen in einem Kalender zu zeigen.</translation>
        </message>
        <message>
            <source>Online</source>
            <translation>Online</translation>
        </message>
        <message>
            <source>Password:</source>
            <translation>Passwort:</translation>
        </message>
        <message>
            <source>Pie slices:</source>
            <translation>Tortenstücke:</translation>
        </message>
        <message>
            <source>Price history:</source>
            <translation>Kursverlauf:</translation>
        </message>
        <message>
            <source>QMAC 1600</source>
            <translation>QMAC 1600</translation>
        </message>
        <message>
            <source>QWIN 1600</source>
            <translation>QWIN 1600</translation>
        </message>
        <message>
            <source>QWIN 1700</source>
            <translation>QWIN 1700</translation>
        </message>
        <message>
            <source>QWIN 1800</source>
            <translation>QWIN 1800</translation>
        </message>
        <message>
            <source>QWIN 1900</source>
            <translation>QWIN 1900</translation>
        </message>
        <message>
            <source>QWIN 2000</source>
            <translation>QWIN 2000</translation>
        </message>
        <message>
            <source>Quote page:</source>
            <translation>Kursseite:</translation>
        </message>
        <message>
            <source>Quote service:</source>
            <translation>Kursdienst:</translation>
        </message>
        <message>
            <source>Register</source>
            <translation>Register</translation>
        </message>
        <message>
            <source>Remove the selected research site</source>
            <translation>Die ausgewählte Recherche-Website entfernen</translation>
        </message>
        <message>
            <source>Research</source>
            <translation>Recherche</translation>
        </message>
        <message>
            <source>Research with:</source>
            <translation>Recherchieren mit:</translation>
        </message>
        <message>
            <source>Reset Warnings</source>
            <translation>Warnungen zurücksetzen</translation>
        </message>
        <message>
            <source>Security Prices and Exchange Rates</source>
            <translation>Wertpapierkurse und Wechselkurse</translation>
        </message>
        <message>
            <source>Show category pictures in the graph</source>
            <translation>Kategoriebilder in der Grafik zeigen</translation>
        </message>
        <message>
            <source>Show cleared transactions in bold</source>
            <translation>Bestätigte Buchungen fett anzeigen</translation>
        </message>
        <message>
            <source>Show spending for:</source>
            <translation>Ausgaben zeigen für:</translation>
        </message>
        <message>
            <source>The password is kept in your keyring.</source>
            <translation>Das Passwort wird in Ihrem Schlüsselbund abgelegt.</translation>
        </message>
        <message>
            <source>This Month</source>
            <translation>Dieser Monat</translation>
        </message>
        <message>
            <source>This Year</source>
            <translation>Dieses Jahr</translation>
        </message>
        <message>
            <source>Use small items in the source list</source>
            <translation>Kleine Einträge in der Seitenleiste verwenden</translation>
        </message>
        <message>
            <source>Use the Desktop's Contacts</source>
            <translation>Die Kontakte des Desktops verwenden</translation>
        </message>
        <message>
            <source>User name:</source>
            <translation>Benutzername:</translation>
        </message>
        <message>
            <source>Warnings:</source>
            <translation>Warnungen:</translation>
        </message>
        <message>
            <source>Zoom reports to fit the page</source>
            <translation>Berichte an die Seite anpassen</translation>
        </message>
        <message>
            <source>https://</source>
            <translation>https://</translation>
        </message>
        <message>
            <source>https:// or http://</source>
            <translation>https:// oder http://</translation>
        </message>
        <message>
            <source>vCard file:</source>
            <translation>vCard-Datei:</translation>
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
        <name>QVTAccountOverview</name>
        <message>
            <source>Investment</source>
            <translation>Einsatz</translation>
        </message>
    </context>
    <context>
        <name>QVTCapitalGainsReport</name>
        <message>
            <source>Close</source>
            <translation>Verkauft</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Gekauft</translation>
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
            <translation>+</translation>
        </message>
        <message>
            <source>Add Rule</source>
            <translation>Regel hinzufügen</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Delete Rule</source>
            <translation>Regel löschen</translation>
        </message>
        <message>
            <source>Import Rules</source>
            <translation>Importregeln</translation>
        </message>
        <message>
            <source>Imported transactions that match a rule take this template's payee, category and type.</source>
            <translation>Importierte Buchungen, die einer Regel entsprechen, übernehmen Empfänger, Kategorie und Art dieser Vorlage.</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>−</source>
            <translation>−</translation>
        </message>
    </context>
    <context>
        <name>QVTLoanSetupWindow</name>
        <message>
            <source>%</source>
            <translation>%</translation>
        </message>
        <message>
            <source>2 weeks</source>
            <translation>alle 2 Wochen</translation>
        </message>
        <message>
            <source>2x month</source>
            <translation>2x monatlich</translation>
        </message>
        <message>
            <source>Add an additional payment</source>
            <translation>Eine Sonderzahlung hinzufügen</translation>
        </message>
        <message>
            <source>Additional payments:</source>
            <translation>Sonderzahlungen:</translation>
        </message>
        <message>
            <source>Adjust Rate…</source>
            <translation>Zinssatz anpassen …</translation>
        </message>
        <message>
            <source>Also pays to</source>
            <translation>Zahlt auch an</translation>
        </message>
        <message>
            <source>Amount</source>
            <translation>Betrag</translation>
        </message>
        <message>
            <source>Balance</source>
            <translation>Saldo</translation>
        </message>
        <message>
            <source>Balance:</source>
            <translation>Saldo:</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Compounded semi-annually</source>
            <translation>Halbjährliche Verzinsung</translation>
        </message>
        <message>
            <source>Extra principal:</source>
            <translation>Sondertilgung:</translation>
        </message>
        <message>
            <source>Interest</source>
            <translation>Zinsen</translation>
        </message>
        <message>
            <source>Interest category:</source>
            <translation>Zinskategorie:</translation>
        </message>
        <message>
            <source>Interest rate:</source>
            <translation>Zinssatz:</translation>
        </message>
        <message>
            <source>Lender:</source>
            <translation>Darlehensgeber:</translation>
        </message>
        <message>
            <source>Loan Setup</source>
            <translation>Darlehen einrichten</translation>
        </message>
        <message>
            <source>Next payment date:</source>
            <translation>Nächste Zahlung am:</translation>
        </message>
        <message>
            <source>Next payment:</source>
            <translation>Nächste Rate:</translation>
        </message>
        <message>
            <source>Number of payments:</source>
            <translation>Anzahl der Raten:</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Paid every:</source>
            <translation>Zahlungsweise:</translation>
        </message>
        <message>
            <source>Pay from:</source>
            <translation>Zahlung von:</translation>
        </message>
        <message>
            <source>Payment</source>
            <translation>Rate</translation>
        </message>
        <message>
            <source>Payment:</source>
            <translation>Rate:</translation>
        </message>
        <message>
            <source>Principal</source>
            <translation>Tilgung</translation>
        </message>
        <message>
            <source>Remove the selected additional payment</source>
            <translation>Die ausgewählte Sonderzahlung entfernen</translation>
        </message>
        <message>
            <source>Total payment:</source>
            <translation>Gesamtzahlung:</translation>
        </message>
        <message>
            <source>Variable rate</source>
            <translation>Variabler Zinssatz</translation>
        </message>
        <message>
            <source>month</source>
            <translation>monatlich</translation>
        </message>
        <message>
            <source>quarter</source>
            <translation>vierteljährlich</translation>
        </message>
        <message>
            <source>week</source>
            <translation>wöchentlich</translation>
        </message>
        <message>
            <source>year</source>
            <translation>jährlich</translation>
        </message>
    </context>
    <context>
        <name>QVTMPageLayoutDialog</name>
        <message>
            <source>Landscape</source>
            <translation>Querformat</translation>
        </message>
        <message>
            <source>Orientation:</source>
            <translation>Ausrichtung:</translation>
        </message>
        <message>
            <source>Page Setup</source>
            <translation>Seite einrichten</translation>
        </message>
        <message>
            <source>Paper Size:</source>
            <translation>Papierformat:</translation>
        </message>
        <message>
            <source>Portrait</source>
            <translation>Hochformat</translation>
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
            <source>This condition cannot be edited here; it is kept as it is.</source>
            <translation>Diese Bedingung kann hier nicht bearbeitet werden; sie bleibt unverändert.</translation>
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
            <translation>entspricht dem Muster</translation>
        </message>
        <message>
            <source>of the following are true</source>
            <translation>der folgenden Bedingungen erfüllt sind</translation>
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
            <translation>Keine Tabs</translation>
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
            <source>Add</source>
            <translation>Hinzufügen</translation>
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
            <source>Calculator</source>
            <translation>Rechner</translation>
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
            <translation>Geplante Buchungen bestätigen …</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Kopieren</translation>
        </message>
        <message>
            <source>Currencies…</source>
            <translation>Währungen …</translation>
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
            <source>Delete Loan…</source>
            <translation>Darlehen löschen …</translation>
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
            <translation>Darlehen bearbeiten …</translation>
        </message>
        <message>
            <source>Exchange Rate</source>
            <translation>Wechselkurs</translation>
        </message>
        <message>
            <source>Export as PDF…</source>
            <translation>Als PDF exportieren …</translation>
        </message>
        <message>
            <source>Export…</source>
            <translation>Exportieren …</translation>
        </message>
        <message>
            <source>Find</source>
            <translation>Suchen</translation>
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
            <translation>Importeinstellungen …</translation>
        </message>
        <message>
            <source>Import…</source>
            <translation>Importieren …</translation>
        </message>
        <message>
            <source>Include in Total</source>
            <translation>In Summe einbeziehen</translation>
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
            <source>Net Worth:</source>
            <translation>Reinvermögen:</translation>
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
            <source>New Budget…</source>
            <translation>Neues Budget …</translation>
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
            <source>No upcoming transactions</source>
            <translation>Keine anstehenden Buchungen</translation>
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
            <translation>Seitenränder …</translation>
        </message>
        <message>
            <source>Page Setup…</source>
            <translation>Seite einrichten …</translation>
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
            <source>Print Checks…</source>
            <translation>Schecks drucken …</translation>
        </message>
        <message>
            <source>Print…</source>
            <translation>Drucken …</translation>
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
            <source>Reset Excluded Payees</source>
            <translation>Ausgeschlossene Empfänger zurücksetzen</translation>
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
            <translation>Website der Bank anzeigen</translation>
        </message>
        <message>
            <source>Show Import Window</source>
            <translation>Importfenster anzeigen</translation>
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
            <translation>Suchen</translation>
        </message>
        <message>
            <source>Summary</source>
            <translation>Übersicht</translation>
        </message>
        <message>
            <source>Tax Codes</source>
            <translation>Steuerschlüssel</translation>
        </message>
        <message>
            <source>Total Assets:</source>
            <translation>Vermögen gesamt:</translation>
        </message>
        <message>
            <source>Total Liabilities:</source>
            <translation>Verbindlichkeiten gesamt:</translation>
        </message>
        <message>
            <source>Turn Off Online Banking</source>
            <translation>Onlinebanking ausschalten</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
        <message>
            <source>USD</source>
            <translation>USD</translation>
        </message>
        <message>
            <source>Undo</source>
            <translation>Widerrufen</translation>
        </message>
        <message>
            <source>Upcoming</source>
            <translation>Anstehend</translation>
        </message>
        <message>
            <source>Update Exchange Rates</source>
            <translation>Wechselkurse aktualisieren</translation>
        </message>
        <message>
            <source>Withdrawal</source>
            <translation>Auszahlung</translation>
        </message>
        <message>
            <source>Zoom</source>
            <translation>Zoomen</translation>
        </message>
    </context>
    <context>
        <name>QVTMigrationWarningsWindowController</name>
        <message>
            <source>A check marks a change Mirvo made while it updated your document. A warning marks something you should look at and correct where needed. Save keeps the list as a text file.</source>
            <translation>Ein Häkchen kennzeichnet eine Änderung, die Mirvo beim Aktualisieren Ihres Dokuments vorgenommen hat. Eine Warnung kennzeichnet etwas, das Sie prüfen und bei Bedarf korrigieren sollten. „Sichern“ legt die Liste als Textdatei ab.</translation>
        </message>
        <message>
            <source>Document Upgrade</source>
            <translation>Dokumentaktualisierung</translation>
        </message>
        <message>
            <source>Document upgrade message log</source>
            <translation>Meldungsprotokoll der Dokumentaktualisierung</translation>
        </message>
        <message>
            <source>Explain</source>
            <translation>Erklären</translation>
        </message>
        <message>
            <source>Mirvo made these changes while it updated your document. Items marked with a warning need your attention.</source>
            <translation>Mirvo hat diese Änderungen beim Aktualisieren Ihres Dokuments vorgenommen. Mit einer Warnung markierte Einträge erfordern Ihre Aufmerksamkeit.</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Rich Text (*.rtf)</source>
            <translation>Rich-Text (*.rtf)</translation>
        </message>
        <message>
            <source>Save...</source>
            <translation>Sichern ...</translation>
        </message>
        <message>
            <source>Text (*.txt)</source>
            <translation>Text (*.txt)</translation>
        </message>
        <message>
            <source>The log could not be saved to "%1": %2</source>
            <translation>Das Protokoll konnte nicht in „%1“ gesichert werden: %2</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountAssistantViewController</name>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Go Back</source>
            <translation>Zurück</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountChangeOFXPasswordWindowController</name>
        <message>
            <source>New password:</source>
            <translation>Neues Passwort:</translation>
        </message>
        <message>
            <source>The passwords must match and may not be empty.</source>
            <translation>Die Passwörter müssen übereinstimmen und dürfen nicht leer sein.</translation>
        </message>
        <message>
            <source>Verify password:</source>
            <translation>Passwort bestätigen:</translation>
        </message>
        <message>
            <source>Your bank asks you to choose a new password.</source>
            <translation>Ihre Bank fordert Sie auf, ein neues Passwort zu wählen.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountEnterCostBasisViewController</name>
        <message>
            <source>%1: %2 shares to explain</source>
            <translation>%1: %2 Anteile zu klären</translation>
        </message>
        <message>
            <source>Add Purchase</source>
            <translation>Kauf hinzufügen</translation>
        </message>
        <message>
            <source>Commission:</source>
            <translation>Provision:</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>Purchase date:</source>
            <translation>Kaufdatum:</translation>
        </message>
        <message>
            <source>Shares:</source>
            <translation>Anteile:</translation>
        </message>
        <message>
            <source>Total price:</source>
            <translation>Gesamtpreis:</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIInfo</name>
        <message>
            <source>Direct</source>
            <translation>Direkt</translation>
        </message>
        <message>
            <source>Web</source>
            <translation>Web</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIListController</name>
        <message>
            <source>Downloading...</source>
            <translation>Wird geladen ...</translation>
        </message>
        <message>
            <source>Getting info...</source>
            <translation>Informationen werden abgerufen ...</translation>
        </message>
        <message>
            <source>The bank you selected is probably not supported.  You can continue trying to setup online account access, but it might not work.  We hope to support more banks in the future.</source>
            <translation>Die ausgewählte Bank wird wahrscheinlich nicht unterstützt. Sie können weiterhin versuchen, den Onlinezugang zum Konto einzurichten, es funktioniert aber möglicherweise nicht. Wir hoffen, künftig weitere Banken zu unterstützen.</translation>
        </message>
        <message>
            <source>Unsupported Bank</source>
            <translation>Nicht unterstützte Bank</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIListModel</name>
        <message>
            <source>Connection</source>
            <translation>Verbindung</translation>
        </message>
        <message>
            <source>Financial Institution</source>
            <translation>Finanzinstitut</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountFIListViewController</name>
        <message>
            <source>Choose your bank, credit card company or brokerage to download the account's transactions. Type to search the list.</source>
            <translation>Wählen Sie Ihre Bank, Ihr Kreditkartenunternehmen oder Ihren Broker, um die Buchungen des Kontos zu laden. Tippen Sie, um die Liste zu durchsuchen.</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Import a Statement File…</source>
            <translation>Kontoauszugsdatei importieren …</translation>
        </message>
        <message>
            <source>Not at a Financial Institution</source>
            <translation>Nicht bei einem Finanzinstitut</translation>
        </message>
        <message>
            <source>Other Financial Institution</source>
            <translation>Anderes Finanzinstitut</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Suchen</translation>
        </message>
        <message>
            <source>The institution directory is not set up, so no institutions are listed. Choose “Not at a Financial Institution”, or import a statement file your bank gave you.</source>
            <translation>Das Verzeichnis der Finanzinstitute ist nicht eingerichtet, daher werden keine Finanzinstitute aufgeführt. Wählen Sie „Nicht bei einem Finanzinstitut“ oder importieren Sie eine Kontoauszugsdatei, die Sie von Ihrer Bank erhalten haben.</translation>
        </message>
        <message>
            <source>Where is this account held?</source>
            <translation>Wo wird dieses Konto geführt?</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountFinishedViewController</name>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>The account “%1” has been set up.</source>
            <translation>Das Konto „%1“ wurde eingerichtet.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountImportInstructionsViewController</name>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>The statement's transactions are shown next. Check them, then click Continue to add them to the new account.</source>
            <translation>Als Nächstes werden die Buchungen des Kontoauszugs angezeigt. Prüfen Sie sie und klicken Sie dann auf „Fortfahren“, um sie dem neuen Konto hinzuzufügen.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountInsertLineItemProgressViewController</name>
        <message>
            <source>Adding the downloaded transactions…</source>
            <translation>Die geladenen Buchungen werden hinzugefügt …</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountLoanScheduledPaymentViewController</name>
        <message>
            <source>%1 interest, %2 principal</source>
            <translation>%1 Zinsen, %2 Tilgung</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Next payment:</source>
            <translation>Nächste Rate:</translation>
        </message>
        <message>
            <source>Pay from:</source>
            <translation>Zahlung von:</translation>
        </message>
        <message>
            <source>Set up the scheduled payment of the loan.</source>
            <translation>Richten Sie die geplante Zahlung des Darlehens ein.</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Überspringen</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountLoanSettingsViewController</name>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Enter the terms of the loan.</source>
            <translation>Geben Sie die Konditionen des Darlehens ein.</translation>
        </message>
        <message>
            <source>Interest rate (%):</source>
            <translation>Zinssatz (%):</translation>
        </message>
        <message>
            <source>Minimum payment:</source>
            <translation>Mindestrate:</translation>
        </message>
        <message>
            <source>Number of payments:</source>
            <translation>Anzahl der Raten:</translation>
        </message>
        <message>
            <source>Paid every:</source>
            <translation>Zahlungsweise:</translation>
        </message>
        <message>
            <source>Remaining principal:</source>
            <translation>Restschuld:</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountNameTypeSetupViewController</name>
        <message>
            <source>Account name:</source>
            <translation>Kontoname:</translation>
        </message>
        <message>
            <source>Account type:</source>
            <translation>Kontoart:</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Currency:</source>
            <translation>Währung:</translation>
        </message>
        <message>
            <source>Name the new account and choose its type and currency.</source>
            <translation>Benennen Sie das neue Konto und wählen Sie seine Art und Währung.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXAccountPickerController</name>
        <message>
            <source>Different Account Types</source>
            <translation>Unterschiedliche Kontoarten</translation>
        </message>
        <message>
            <source>The bank has this account set to a different type than what you chose to set up.  Mirvo will take you back to the first setup screen so you can change the account type.</source>
            <translation>Bei der Bank ist für dieses Konto eine andere Art hinterlegt, als Sie zum Einrichten gewählt haben. Mirvo bringt Sie zum ersten Schritt der Einrichtung zurück, damit Sie die Kontoart ändern können.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXAccountPickerViewController</name>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Let Me Fix It</source>
            <translation>Selbst korrigieren</translation>
        </message>
        <message>
            <source>The online banking settings of %1 could not be made.</source>
            <translation>Die Onlinebanking-Einstellungen für %1 konnten nicht angelegt werden.</translation>
        </message>
        <message>
            <source>The password could not be stored in the keychain.</source>
            <translation>Das Passwort konnte nicht im Schlüsselbund abgelegt werden.</translation>
        </message>
        <message>
            <source>There is no account to set up.</source>
            <translation>Es gibt kein Konto zum Einrichten.</translation>
        </message>
        <message>
            <source>Which account are you setting up?</source>
            <translation>Welches Konto richten Sie ein?</translation>
        </message>
        <message>
            <source>Your financial institution reports these accounts. Choose the one to download into the new account.</source>
            <translation>Ihr Finanzinstitut meldet diese Konten. Wählen Sie das Konto, dessen Buchungen in das neue Konto geladen werden sollen.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXSetupController</name>
        <message>
            <source>Password:</source>
            <translation>Passwort:</translation>
        </message>
        <message>
            <source>Username:</source>
            <translation>Benutzername:</translation>
        </message>
        <message>
            <source>Your login/password should be the same as those used to login to your bank's website.</source>
            <translation>Benutzername und Passwort sollten dieselben sein, mit denen Sie sich auf der Website Ihrer Bank anmelden.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountOFXSetupViewController</name>
        <message>
            <source>

Cryptic error code %d.</source>
            <translation>

Fehlercode %d.</translation>
        </message>
        <message>
            <source>Account Not Found</source>
            <translation>Konto nicht gefunden</translation>
        </message>
        <message>
            <source>Active</source>
            <translation>Aktiv</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Enter the user name and password your financial institution gave you for direct download.</source>
            <translation>Geben Sie den Benutzernamen und das Passwort ein, die Sie von Ihrem Finanzinstitut für das direkte Laden erhalten haben.</translation>
        </message>
        <message>
            <source>Error Occurred</source>
            <translation>Ein Fehler ist aufgetreten</translation>
        </message>
        <message>
            <source>Mirvo could not signon to %@.  </source>
            <translation>Mirvo konnte sich nicht bei %@ anmelden.  </translation>
        </message>
        <message>
            <source>Mirvo encountered an error when talking to %@.  </source>
            <translation>Bei der Verbindung mit %@ ist in Mirvo ein Fehler aufgetreten.  </translation>
        </message>
        <message>
            <source>Mirvo encountered an error when talking to %@. The account could not be found.  Please check the account number and try again.

Cryptic error code %d.</source>
            <translation>Bei der Verbindung mit %@ ist in Mirvo ein Fehler aufgetreten. Das Konto wurde nicht gefunden.  Prüfen Sie die Kontonummer und versuchen Sie es erneut.

Fehlercode %d.</translation>
        </message>
        <message>
            <source>Mirvo encountered an unknown error with the server.</source>
            <translation>Mirvo ist auf einen unbekannten Fehler des Servers gestoßen.</translation>
        </message>
        <message>
            <source>Password Changed Successfully</source>
            <translation>Passwort erfolgreich geändert</translation>
        </message>
        <message>
            <source>Server said, </source>
            <translation>Meldung des Servers: </translation>
        </message>
        <message>
            <source>Sign on to %1</source>
            <translation>Bei %1 anmelden</translation>
        </message>
        <message>
            <source>Signon Error</source>
            <translation>Anmeldefehler</translation>
        </message>
        <message>
            <source>Unknown Error</source>
            <translation>Unbekannter Fehler</translation>
        </message>
        <message>
            <source>You have tried too many invalid passwords or PINs for this account. Please contact the bank ask them to reset your password.</source>
            <translation>Für dieses Konto wurden zu oft ungültige Passwörter oder PINs eingegeben. Bitten Sie Ihre Bank, Ihr Passwort zurückzusetzen.</translation>
        </message>
        <message>
            <source>Your financial institution could not change your password.</source>
            <translation>Ihr Kreditinstitut konnte Ihr Passwort nicht ändern.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountOtherFISetupViewController</name>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Institution:</source>
            <translation>Finanzinstitut:</translation>
        </message>
        <message>
            <source>Web site:</source>
            <translation>Website:</translation>
        </message>
        <message>
            <source>Where is this account held?</source>
            <translation>Wo wird dieses Konto geführt?</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountSetBalanceViewController</name>
        <message>
            <source>As of:</source>
            <translation>Stand:</translation>
        </message>
        <message>
            <source>Balance:</source>
            <translation>Saldo:</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Type the balance as an amount, with or without its thousands separators.</source>
            <translation>Geben Sie den Saldo als Betrag ein, mit oder ohne Tausendertrennzeichen.</translation>
        </message>
        <message>
            <source>What is the balance of this account?</source>
            <translation>Wie hoch ist der Saldo dieses Kontos?</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountSetInterestRateViewController</name>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Interest rate (%):</source>
            <translation>Zinssatz (%):</translation>
        </message>
        <message>
            <source>for example 18.9</source>
            <translation>zum Beispiel 18.9</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountStatusViewController</name>
        <message>
            <source>Do It Later</source>
            <translation>Später</translation>
        </message>
        <message>
            <source>Enter Cost Basis</source>
            <translation>Einstandswert eingeben</translation>
        </message>
        <message>
            <source>Print…</source>
            <translation>Drucken …</translation>
        </message>
        <message>
            <source>Your institution reports shares that the downloaded transactions do not explain.</source>
            <translation>Ihr Finanzinstitut meldet Anteile, die sich aus den geladenen Buchungen nicht ergeben.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountTransactionsViewController</name>
        <message>
            <source>Amount</source>
            <translation>Betrag</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Date</source>
            <translation>Datum</translation>
        </message>
        <message>
            <source>Payee</source>
            <translation>Empfänger</translation>
        </message>
        <message>
            <source>These transactions will be added to the new account.</source>
            <translation>Diese Buchungen werden dem neuen Konto hinzugefügt.</translation>
        </message>
        <message>
            <source>These transactions will be added to the new account. Correct a payee or a category here and it is remembered for the next download.</source>
            <translation>Diese Buchungen werden dem neuen Konto hinzugefügt. Wenn Sie hier einen Empfänger oder eine Kategorie korrigieren, wird die Korrektur beim nächsten Laden übernommen.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewAccountWebImportViewController</name>
        <message>
            <source>Choose File…</source>
            <translation>Datei auswählen …</translation>
        </message>
        <message>
            <source>Choose a Statement</source>
            <translation>Kontoauszug auswählen</translation>
        </message>
        <message>
            <source>Date Format</source>
            <translation>Datumsformat</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Laden</translation>
        </message>
        <message>
            <source>Download a statement of this account from your institution's web site (QIF, OFX or QFX), then drop it on the box below or choose it.</source>
            <translation>Laden Sie einen Kontoauszug dieses Kontos von der Website Ihres Finanzinstituts herunter (QIF, OFX oder QFX) und legen Sie ihn dann auf dem Feld unten ab oder wählen Sie ihn aus.</translation>
        </message>
        <message>
            <source>Login and Download Transactions</source>
            <translation>Anmelden und Buchungen laden</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>Weiter</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Überspringen</translation>
        </message>
        <message>
            <source>Statements (*.qif *.ofx *.qfx);;All Files (*)</source>
            <translation>Kontoauszüge (*.qif *.ofx *.qfx);;Alle Dateien (*)</translation>
        </message>
        <message>
            <source>The dates of the file are written as:</source>
            <translation>Die Datumsangaben der Datei sind so geschrieben:</translation>
        </message>
    </context>
    <context>
        <name>QVTNewCurrency</name>
        <message>
            <source>Add</source>
            <translation>Hinzufügen</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Choose a currency to add to this document:</source>
            <translation>Wählen Sie eine Währung, die diesem Dokument hinzugefügt werden soll:</translation>
        </message>
        <message>
            <source>Code</source>
            <translation>Code</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>New Currency</source>
            <translation>Neue Währung</translation>
        </message>
        <message>
            <source>Symbol</source>
            <translation>Symbol</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentAccountTypeSelectionViewController</name>
        <message>
            <source>Account</source>
            <translation>Konto</translation>
        </message>
        <message>
            <source>Check the type of each imported account.</source>
            <translation>Prüfen Sie die Art jedes importierten Kontos.</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentAssistantViewControllerBase</name>
        <message>
            <source>?</source>
            <translation>?</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Do you want to quit Mirvo?</source>
            <translation>Möchten Sie Mirvo beenden?</translation>
        </message>
        <message>
            <source>Go Back</source>
            <translation>Zurück</translation>
        </message>
        <message>
            <source>Help</source>
            <translation>Hilfe</translation>
        </message>
        <message>
            <source>No document is open. The assistant makes a new document or opens one you have.</source>
            <translation>Es ist kein Dokument geöffnet. Der Assistent legt ein neues Dokument an oder öffnet eines, das Sie schon haben.</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Beenden</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentCategoryOptionsViewController</name>
        <message>
            <source>Business categories</source>
            <translation>Geschäftliche Kategorien</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Home categories</source>
            <translation>Private Kategorien</translation>
        </message>
        <message>
            <source>Which categories would you like to start with?</source>
            <translation>Mit welchen Kategorien möchten Sie beginnen?</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentCurrencyChoiceViewController</name>
        <message>
            <source>Choose the currency the document's amounts are in.</source>
            <translation>Wählen Sie die Währung, in der die Beträge des Dokuments angegeben sind.</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Currency:</source>
            <translation>Währung:</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentFinishedViewController</name>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>Set Up Accounts...</source>
            <translation>Konten einrichten ...</translation>
        </message>
        <message>
            <source>View Changes...</source>
            <translation>Änderungen anzeigen ...</translation>
        </message>
        <message>
            <source>Your new document is ready.</source>
            <translation>Ihr neues Dokument ist fertig.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentImportInstructionsViewController</name>
        <message>
            <source>%n files</source>
            <translation>%n Dateien</translation>
        </message>
        <message>
            <source>Choose File</source>
            <translation>Datei auswählen</translation>
        </message>
        <message>
            <source>Choose File...</source>
            <translation>Datei auswählen ...</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Drag File Here</source>
            <translation>Datei hierher ziehen</translation>
        </message>
        <message>
            <source>Files (%1)</source>
            <translation>Dateien (%1)</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentImportSelectionsViewController</name>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>How would you like to start your new document?</source>
            <translation>Wie möchten Sie Ihr neues Dokument beginnen?</translation>
        </message>
        <message>
            <source>Import a QIF file of another application</source>
            <translation>QIF-Datei eines anderen Programms importieren</translation>
        </message>
        <message>
            <source>Import from MS Money</source>
            <translation>Aus MS Money importieren</translation>
        </message>
        <message>
            <source>Import from Quicken Essentials</source>
            <translation>Aus Quicken Essentials importieren</translation>
        </message>
        <message>
            <source>Import from Quicken on another computer</source>
            <translation>Aus Quicken auf einem anderen Computer importieren</translation>
        </message>
        <message>
            <source>Import from Quicken on this computer</source>
            <translation>Aus Quicken auf diesem Computer importieren</translation>
        </message>
        <message>
            <source>Open a Mirvo Document</source>
            <translation>Mirvo-Dokument öffnen</translation>
        </message>
        <message>
            <source>Open an existing Mirvo document</source>
            <translation>Vorhandenes Mirvo-Dokument öffnen</translation>
        </message>
        <message>
            <source>Start with an empty document</source>
            <translation>Mit einem leeren Dokument beginnen</translation>
        </message>
        <message>
            <source>Update a document of an earlier version of Mirvo</source>
            <translation>Dokument einer früheren Version von Mirvo aktualisieren</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentProgressViewController</name>
        <message>
            <source>Cancelling...</source>
            <translation>Wird abgebrochen ...</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Date Format</source>
            <translation>Datumsformat</translation>
        </message>
        <message>
            <source>Opening the converted document...</source>
            <translation>Das umgewandelte Dokument wird geöffnet ...</translation>
        </message>
        <message>
            <source>Parsing file...</source>
            <translation>Datei wird gelesen ...</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Passwort</translation>
        </message>
        <message>
            <source>Setting up your document...</source>
            <translation>Ihr Dokument wird eingerichtet ...</translation>
        </message>
        <message>
            <source>The dates of the file are written as:</source>
            <translation>Die Datumsangaben der Datei sind so geschrieben:</translation>
        </message>
        <message>
            <source>The document's password:</source>
            <translation>Passwort des Dokuments:</translation>
        </message>
        <message>
            <source>Updating data from previous version of Mirvo...</source>
            <translation>Daten aus der vorherigen Version von Mirvo werden aktualisiert ...</translation>
        </message>
        <message>
            <source>“%1” could not be converted: Mirvo can't read documents of this kind.</source>
            <translation>„%1“ konnte nicht umgewandelt werden: Mirvo kann Dokumente dieser Art nicht lesen.</translation>
        </message>
    </context>
    <context>
        <name>QVTNewDocumentSaveLocationViewController</name>
        <message>
            <source>Choose where to save your new document. Click "Continue" to choose a name and a folder.</source>
            <translation>Wählen Sie, wo Ihr neues Dokument gesichert werden soll. Klicken Sie auf „Fortfahren“, um einen Namen und einen Ordner zu wählen.</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Mirvo Documents (*.mirvo)</source>
            <translation>Mirvo-Dokumente (*.mirvo)</translation>
        </message>
        <message>
            <source>My Finances</source>
            <translation>Meine Finanzen</translation>
        </message>
        <message>
            <source>Save New Document</source>
            <translation>Neues Dokument sichern</translation>
        </message>
        <message>
            <source>The new document is made from the data of “%1”.</source>
            <translation>Das neue Dokument wird aus den Daten von „%1“ erstellt.</translation>
        </message>
        <message>
            <source>The new document is made from “%1”, which is not changed.</source>
            <translation>Das neue Dokument wird aus „%1“ erstellt, das dabei nicht verändert wird.</translation>
        </message>
    </context>
    <context>
        <name>QVTOFXAvailableAccount</name>
        <message>
            <source>Checking</source>
            <translation>Girokonto</translation>
        </message>
        <message>
            <source>Line of Credit</source>
            <translation>Kreditlinie</translation>
        </message>
        <message>
            <source>Money Market</source>
            <translation>Geldmarktkonto</translation>
        </message>
        <message>
            <source>Savings</source>
            <translation>Sparkonto</translation>
        </message>
    </context>
    <context>
        <name>QVTOFXAvailableAccountsModel</name>
        <message>
            <source>Account Number</source>
            <translation>Kontonummer</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
    </context>
    <context>
        <name>QVTOFXConnect</name>
        <message>
            <source>The bank's answer is too large.</source>
            <translation>Die Antwort der Bank ist zu groß.</translation>
        </message>
        <message>
            <source>The bank's server address is not secure.</source>
            <translation>Die Serveradresse der Bank ist nicht sicher.</translation>
        </message>
        <message>
            <source>The network connection was lost.</source>
            <translation>Die Netzwerkverbindung wurde unterbrochen.</translation>
        </message>
        <message>
            <source>The request timed out.</source>
            <translation>Zeitüberschreitung bei der Anfrage.</translation>
        </message>
    </context>
    <context>
        <name>QVTOFXSetupController</name>
        <message>
            <source>

Cryptic error code %1.</source>
            <translation>

Fehlercode %1.</translation>
        </message>
        <message>
            <source>

Server said, </source>
            <translation>

Meldung des Servers: </translation>
        </message>
        <message>
            <source>%1 of %2 bank lists downloading</source>
            <translation>%1 von %2 Banklisten werden geladen</translation>
        </message>
        <message>
            <source>Account #</source>
            <translation>Kontonr.</translation>
        </message>
        <message>
            <source>Account Not Found</source>
            <translation>Konto nicht gefunden</translation>
        </message>
        <message>
            <source>Card #</source>
            <translation>Kartennr.</translation>
        </message>
        <message>
            <source>Connecting to %1</source>
            <translation>Verbindung zu %1 wird hergestellt</translation>
        </message>
        <message>
            <source>Connection Failed</source>
            <translation>Verbindung fehlgeschlagen</translation>
        </message>
        <message>
            <source>Error Occurred</source>
            <translation>Ein Fehler ist aufgetreten</translation>
        </message>
        <message>
            <source>Getting Financial Institutions</source>
            <translation>Finanzinstitute werden abgerufen</translation>
        </message>
        <message>
            <source>Mirvo could not signon to %1.  </source>
            <translation>Mirvo konnte sich nicht bei %1 anmelden.  </translation>
        </message>
        <message>
            <source>Mirvo encountered an error when talking to %1.  </source>
            <translation>Bei der Verbindung mit %1 ist in Mirvo ein Fehler aufgetreten.  </translation>
        </message>
        <message>
            <source>Mirvo encountered an error when talking to %1. The account could not be found.  Please check the account number and try again.

Cryptic error code %2.</source>
            <translation>Bei der Verbindung mit %1 ist in Mirvo ein Fehler aufgetreten. Das Konto wurde nicht gefunden.  Prüfen Sie die Kontonummer und versuchen Sie es erneut.

Fehlercode %2.</translation>
        </message>
        <message>
            <source>Password Changed Successfully</source>
            <translation>Passwort erfolgreich geändert</translation>
        </message>
        <message>
            <source>Passwords Do Not Match</source>
            <translation>Passwörter stimmen nicht überein</translation>
        </message>
        <message>
            <source>Please make sure your username and password are correct.  The username may be your SS# or an account # or something assigned to you by your financial institution. Your password might be the same as a password you use to log into your bank's website or it may be assigned to you.</source>
            <translation>Prüfen Sie, ob Benutzername und Passwort stimmen.  Der Benutzername kann Ihre Kundennummer, eine Kontonummer oder eine andere Kennung sein, die Ihr Kreditinstitut Ihnen zugeteilt hat. Das Passwort kann dasselbe sein, mit dem Sie sich auf der Website Ihrer Bank anmelden, oder es wurde Ihnen zugeteilt.</translation>
        </message>
        <message>
            <source>Signon Error</source>
            <translation>Anmeldefehler</translation>
        </message>
        <message>
            <source>The bank you selected is probably not supported.  You can continue trying to setup online account access, but it might not work.  We hope to support more banks in the future.</source>
            <translation>Die ausgewählte Bank wird wahrscheinlich nicht unterstützt. Sie können weiterhin versuchen, den Onlinezugang zum Konto einzurichten, es funktioniert aber möglicherweise nicht. Wir hoffen, künftig weitere Banken zu unterstützen.</translation>
        </message>
        <message>
            <source>The passwords you entered are not the same. Please try entering them again.</source>
            <translation>Die eingegebenen Passwörter stimmen nicht überein. Bitte geben Sie sie erneut ein.</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation>Unbekannt</translation>
        </message>
        <message>
            <source>Unsupported Bank</source>
            <translation>Nicht unterstützte Bank</translation>
        </message>
    </context>
    <context>
        <name>QVTOFXSetupSheet</name>
        <message>
            <source>%1 will download its transactions from %2.</source>
            <translation>Die Buchungen für %1 werden über %2 geladen.</translation>
        </message>
        <message>
            <source>Account #</source>
            <translation>Kontonr.</translation>
        </message>
        <message>
            <source>Back</source>
            <translation>Zurück</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Change Password</source>
            <translation>Passwort ändern</translation>
        </message>
        <message>
            <source>Choose Your Financial Institution</source>
            <translation>Finanzinstitut auswählen</translation>
        </message>
        <message>
            <source>Choose a New Password</source>
            <translation>Neues Passwort wählen</translation>
        </message>
        <message>
            <source>Choose the Account to Link</source>
            <translation>Zu verknüpfendes Konto auswählen</translation>
        </message>
        <message>
            <source>Continue</source>
            <translation>Fortfahren</translation>
        </message>
        <message>
            <source>Do not show this overview again</source>
            <translation>Diese Übersicht nicht mehr anzeigen</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>Download Transactions Now</source>
            <translation>Buchungen jetzt laden</translation>
        </message>
        <message>
            <source>Enter Your Account Details</source>
            <translation>Kontodaten eingeben</translation>
        </message>
        <message>
            <source>Enter the user name and password you use for online banking at this financial institution.</source>
            <translation>Geben Sie den Benutzernamen und das Passwort ein, die Sie bei diesem Finanzinstitut für das Onlinebanking verwenden.</translation>
        </message>
        <message>
            <source>Link Account</source>
            <translation>Konto verknüpfen</translation>
        </message>
        <message>
            <source>Mirvo can download your transactions directly from your bank. Choose your financial institution, sign on with the user name and password your bank gave you for online banking, and pick the account to link.</source>
            <translation>Mirvo kann Ihre Buchungen direkt von Ihrer Bank laden. Wählen Sie Ihr Finanzinstitut, melden Sie sich mit dem Benutzernamen und dem Passwort an, die Sie von Ihrer Bank für das Onlinebanking erhalten haben, und wählen Sie das zu verknüpfende Konto aus.</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>New password:</source>
            <translation>Neues Passwort:</translation>
        </message>
        <message>
            <source>Online Banking</source>
            <translation>Onlinebanking</translation>
        </message>
        <message>
            <source>Online Banking Is Set Up</source>
            <translation>Onlinebanking ist eingerichtet</translation>
        </message>
        <message>
            <source>Password:</source>
            <translation>Passwort:</translation>
        </message>
        <message>
            <source>Routing #</source>
            <translation>BLZ</translation>
        </message>
        <message>
            <source>Set Up Online Banking</source>
            <translation>Onlinebanking einrichten</translation>
        </message>
        <message>
            <source>Sign On</source>
            <translation>Anmelden</translation>
        </message>
        <message>
            <source>Sign On to %1</source>
            <translation>Bei %1 anmelden</translation>
        </message>
        <message>
            <source>Test Download</source>
            <translation>Testweise laden</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Art</translation>
        </message>
        <message>
            <source>Type the account number as your financial institution knows it. Mirvo then tries a download to test the set-up.</source>
            <translation>Geben Sie die Kontonummer so ein, wie sie Ihrem Finanzinstitut bekannt ist. Mirvo lädt dann testweise Buchungen, um die Einrichtung zu prüfen.</translation>
        </message>
        <message>
            <source>User name:</source>
            <translation>Benutzername:</translation>
        </message>
        <message>
            <source>Verify:</source>
            <translation>Bestätigen:</translation>
        </message>
        <message>
            <source>Your financial institution asks you to change your password before you can go on. Enter the new password twice.</source>
            <translation>Ihr Finanzinstitut fordert Sie auf, Ihr Passwort zu ändern, bevor Sie fortfahren können. Geben Sie das neue Passwort zweimal ein.</translation>
        </message>
        <message>
            <source>Your financial institution has these accounts for you. Choose the one that belongs to this account.</source>
            <translation>Ihr Finanzinstitut führt diese Konten für Sie. Wählen Sie das Konto, das zu diesem Konto gehört.</translation>
        </message>
        <message>
            <source>your bank</source>
            <translation>Ihre Bank</translation>
        </message>
    </context>
    <context>
        <name>QVTPopupMessageView</name>
        <message>
            <source>No Matching Transaction
This transaction should be checked-off for import</source>
            <translation>Keine passende Buchung
Diese Buchung sollte für den Import abgehakt werden</translation>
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
            <translation>Bild einsetzen</translation>
        </message>
    </context>
    <context>
        <name>QVTScheduleMatchTemplateCollectionViewItem</name>
        <message>
            <source>See Preferences</source>
            <translation>Siehe Einstellungen</translation>
        </message>
        <message>
            <source>There is no calendar yet: choose or make a calendar folder in Preferences.</source>
            <translation>Es gibt noch keinen Kalender: Wählen oder erstellen Sie in den Einstellungen einen Kalenderordner.</translation>
        </message>
    </context>
    <context>
        <name>QVTScheduleMatchTemplateEditor</name>
        <message>
            <source>A schedule repeats every 1 or more intervals.</source>
            <translation>Eine geplante Buchung wiederholt sich frühestens nach 1 Intervall.</translation>
        </message>
        <message>
            <source>That is not an interval a schedule repeats by.</source>
            <translation>Nach diesem Intervall kann sich eine geplante Buchung nicht wiederholen.</translation>
        </message>
        <message>
            <source>The number of postings cannot be negative.</source>
            <translation>Die Anzahl der Buchungen darf nicht negativ sein.</translation>
        </message>
        <message>
            <source>The schedule needs a date.</source>
            <translation>Die geplante Buchung braucht ein Datum.</translation>
        </message>
        <message>
            <source>The schedule needs an open account to post into.</source>
            <translation>Die geplante Buchung braucht ein offenes Konto, in das sie gebucht wird.</translation>
        </message>
        <message>
            <source>There is no calendar to add the event to.</source>
            <translation>Es gibt keinen Kalender, in den der Termin eingetragen werden kann.</translation>
        </message>
        <message>
            <source>There is no such calendar.</source>
            <translation>Diesen Kalender gibt es nicht.</translation>
        </message>
        <message>
            <source>There is no such schedule.</source>
            <translation>Diese geplante Buchung gibt es nicht.</translation>
        </message>
    </context>
    <context>
        <name>QVTScheduleMatchTemplateEditorWindow</name>
        <message>
            <source>+</source>
            <translation>+</translation>
        </message>
        <message>
            <source>Add Schedule</source>
            <translation>Zeitplan hinzufügen</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Delete Schedule</source>
            <translation>Zeitplan löschen</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Schedules</source>
            <translation>Zeitpläne</translation>
        </message>
        <message>
            <source>−</source>
            <translation>−</translation>
        </message>
    </context>
    <context>
        <name>QVTScheduledTransactionsConfirmationWindow</name>
        <message>
            <source>All Scheduled</source>
            <translation>Alle geplanten</translation>
        </message>
        <message>
            <source>Cash</source>
            <translation>Bargeld</translation>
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
            <source>Copy</source>
            <translation>Kopieren</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>Ausschneiden</translation>
        </message>
        <message>
            <source>Delete Transaction</source>
            <translation>Buchung löschen</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Fertig</translation>
        </message>
        <message>
            <source>Due Only</source>
            <translation>Nur fällige</translation>
        </message>
        <message>
            <source>Go to Transfer</source>
            <translation>Zur Umbuchung</translation>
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
            <source>New Scheduled Transactions from Selection</source>
            <translation>Neue geplante Buchungen aus Auswahl</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Einsetzen</translation>
        </message>
        <message>
            <source>Post</source>
            <translation>Buchen</translation>
        </message>
        <message>
            <source>Print Check…</source>
            <translation>Scheck drucken …</translation>
        </message>
        <message>
            <source>Reinvest</source>
            <translation>Reinvestieren</translation>
        </message>
        <message>
            <source>Revert</source>
            <translation>Zurücksetzen</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Scheduled Transactions</source>
            <translation>Geplante Buchungen</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Überspringen</translation>
        </message>
        <message>
            <source>These scheduled transactions are waiting for your confirmation:</source>
            <translation>Diese geplanten Buchungen warten auf Ihre Bestätigung:</translation>
        </message>
        <message>
            <source>Transfer</source>
            <translation>Umbuchung</translation>
        </message>
    </context>
    <context>
        <name>QVTSecurityQuoteUpdater</name>
        <message>
            <source>Fetching Quotes...</source>
            <translation>Kurse werden abgerufen ...</translation>
        </message>
    </context>
    <context>
        <name>QVTSetPasswordWindow</name>
        <message>
            <source>Bestätigen:</source>
            <translation>Bestätigen:</translation>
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
            <translation>Die Passwörter stimmen nicht überein.</translation>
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
            <translation>Passwort festlegen</translation>
        </message>
        <message>
            <source>Passwort:</source>
            <translation>Passwort:</translation>
        </message>
        <message>
            <source>Passwortschutz entfernen</source>
            <translation>Passwortschutz entfernen</translation>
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
            <translation>Geldautomat</translation>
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
            <translation>Kauf</translation>
        </message>
        <message>
            <source>Buy to Close</source>
            <translation>Kauf zum Schließen</translation>
        </message>
        <message>
            <source>Buy to Open</source>
            <translation>Kauf zum Eröffnen</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Cap. Distribution</source>
            <translation>Kapitalausschüttung</translation>
        </message>
        <message>
            <source>Cap. Gains Long</source>
            <translation>Kursgewinn langfristig</translation>
        </message>
        <message>
            <source>Cap. Gains Short</source>
            <translation>Kursgewinn kurzfristig</translation>
        </message>
        <message>
            <source>Category</source>
            <translation>Kategorie</translation>
        </message>
        <message>
            <source>Charge</source>
            <translation>Belastung</translation>
        </message>
        <message>
            <source>Check</source>
            <translation>Scheck</translation>
        </message>
        <message>
            <source>Checking</source>
            <translation>Girokonto</translation>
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
            <translation>Dividende</translation>
        </message>
        <message>
            <source>Exact Date</source>
            <translation>Genaues Datum</translation>
        </message>
        <message>
            <source>Food</source>
            <translation>Essen</translation>
        </message>
        <message>
            <source>Food:Dining</source>
            <translation>Essen:Restaurant</translation>
        </message>
        <message>
            <source>Food:Groceries</source>
            <translation>Essen:Lebensmittel</translation>
        </message>
        <message>
            <source>Interest Income</source>
            <translation>Zinsertrag</translation>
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
            <translation>Anteile übertragen</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
        <message>
            <source>Online</source>
            <translation>Online</translation>
        </message>
        <message>
            <source>POS</source>
            <translation>Kartenzahlung</translation>
        </message>
        <message>
            <source>Payee</source>
            <translation>Empfänger</translation>
        </message>
        <message>
            <source>Salary</source>
            <translation>Gehalt</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Savings</source>
            <translation>Sparkonto</translation>
        </message>
        <message>
            <source>Sell</source>
            <translation>Verkauf</translation>
        </message>
        <message>
            <source>Sell to Close</source>
            <translation>Verkauf zum Schließen</translation>
        </message>
        <message>
            <source>Sell to Open</source>
            <translation>Verkauf zum Eröffnen</translation>
        </message>
        <message>
            <source>Smart Account Name:</source>
            <translation>Name des intelligenten Kontos:</translation>
        </message>
        <message>
            <source>Split</source>
            <translation>Aktiensplit</translation>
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
        <name>QVTTransactionEditorFrameView</name>
        <message>
            <source>Double-click to attach a file or a picture to this transaction.</source>
            <translation>Doppelklicken Sie, um dieser Buchung eine Datei oder ein Bild anzuhängen.</translation>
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
        <name>QVTTransactionTemplateEditSession</name>
        <message>
            <source>A memorized transaction takes a cash transaction type only.</source>
            <translation>Eine gemerkte Buchung nimmt nur eine Zahlungsart ohne Wertpapier an.</translation>
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateEditorController</name>
        <message>
            <source>Save Changes</source>
            <translation>Änderungen sichern</translation>
        </message>
        <message>
            <source>Save changes to the transaction template?</source>
            <translation>Änderungen an der Buchungsvorlage sichern?</translation>
        </message>
        <message>
            <source>Schedule</source>
            <translation>Zeitplan</translation>
        </message>
        <message>
            <source>The transaction template has unsaved changes.</source>
            <translation>Die Buchungsvorlage enthält nicht gesicherte Änderungen.</translation>
        </message>
        <message>
            <source>Would you like to save the changes to this memorized transaction?</source>
            <translation>Möchten Sie die Änderungen an dieser Buchungsvorlage sichern?</translation>
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateEditorView</name>
        <message>
            <source>Amount</source>
            <translation>Betrag</translation>
        </message>
        <message>
            <source>Category</source>
            <translation>Kategorie</translation>
        </message>
        <message>
            <source>Deposit</source>
            <translation>Einzahlung</translation>
        </message>
        <message>
            <source>Memo</source>
            <translation>Notiz</translation>
        </message>
        <message>
            <source>Revert</source>
            <translation>Zurücksetzen</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Sichern</translation>
        </message>
        <message>
            <source>Variable</source>
            <translation>Variabel</translation>
        </message>
        <message>
            <source>Withdrawal</source>
            <translation>Auszahlung</translation>
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateTableView</name>
        <message>
            <source>The document could not be saved.</source>
            <translation>Das Dokument konnte nicht gesichert werden.</translation>
        </message>
    </context>
    <context>
        <name>QVTTransactionTemplateView</name>
        <message>
            <source>All</source>
            <translation>Alle</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Delete Transaction Template?</source>
            <translation>Buchungsvorlage löschen?</translation>
        </message>
        <message>
            <source>Deleting the selected transaction templates will also delete associated schedules and import rules.</source>
            <translation>Beim Löschen der ausgewählten Buchungsvorlagen werden auch die zugehörigen Zeitpläne und Importregeln gelöscht.</translation>
        </message>
        <message>
            <source>Do not show this message again</source>
            <translation>Diese Meldung nicht mehr anzeigen</translation>
        </message>
        <message>
            <source>Import Rules</source>
            <translation>Importregeln</translation>
        </message>
        <message>
            <source>Scheduled</source>
            <translation>Geplant</translation>
        </message>
        <message>
            <source>Scheduled Transactions</source>
            <translation>Geplante Buchungen</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Suchen</translation>
        </message>
        <message>
            <source>The templates could not be deleted.</source>
            <translation>Die Vorlagen konnten nicht gelöscht werden.</translation>
        </message>
        <message>
            <source>Transaction Templates</source>
            <translation>Buchungsvorlagen</translation>
        </message>
        <message>
            <source>no title</source>
            <translation>ohne Titel</translation>
        </message>
    </context>
    <context>
        <name>ScheduleConfirmation</name>
        <message>
            <source>"%1" could not be posted.</source>
            <translation>„%1“ konnte nicht gebucht werden.</translation>
        </message>
        <message>
            <source>Multiple Accounts Selected</source>
            <translation>Mehrere Konten ausgewählt</translation>
        </message>
        <message>
            <source>The scheduled transaction "%1" was deleted, so it is not posted.</source>
            <translation>Die geplante Buchung „%1“ wurde gelöscht und wird deshalb nicht gebucht.</translation>
        </message>
        <message>
            <source>Please select transaction that belong to the same account for printing checks.</source>
            <translation>Bitte wählen Sie für den Scheckdruck Buchungen aus, die zum selben Konto gehören.</translation>
        </message>
        <message>
            <source>The account of "%1" is not in the document.</source>
            <translation>Das Konto von „%1“ ist nicht im Dokument enthalten.</translation>
        </message>
        <message>
            <source>The amount cannot be used.</source>
            <translation>Der Betrag kann nicht verwendet werden.</translation>
        </message>
        <message>
            <source>The transactions are posted. Your calendar may still show them as they were before.</source>
            <translation>Die Buchungen sind gebucht. Ihr Kalender zeigt sie womöglich noch so, wie sie vorher waren.</translation>
        </message>
        <message>
            <source>Your calendar did not take the events of the posted transactions.</source>
            <translation>Ihr Kalender hat die Ereignisse der gebuchten Buchungen nicht übernommen.</translation>
        </message>
    </context>
    <context>
        <name>TaxCodes</name>
        <message>
            <source>Advertising</source>
            <translation>Werbung</translation>
        </message>
        <message>
            <source>Car and truck expenses</source>
            <translation>Kfz- und Lkw-Kosten</translation>
        </message>
        <message>
            <source>Casualty and theft losses</source>
            <translation>Schadens- und Diebstahlverluste</translation>
        </message>
        <message>
            <source>Deductible meals</source>
            <translation>Abzugsfähige Bewirtungskosten</translation>
        </message>
        <message>
            <source>Form 1040</source>
            <translation>Formular 1040</translation>
        </message>
        <message>
            <source>Gifts by cash or check</source>
            <translation>Spenden in bar oder per Scheck</translation>
        </message>
        <message>
            <source>Gifts other than by cash or check</source>
            <translation>Sachspenden</translation>
        </message>
        <message>
            <source>Gross receipts or sales</source>
            <translation>Bruttoeinnahmen oder Umsätze</translation>
        </message>
        <message>
            <source>Home mortgage interest</source>
            <translation>Hypothekenzinsen für das Eigenheim</translation>
        </message>
        <message>
            <source>IRA distributions</source>
            <translation>IRA-Auszahlungen</translation>
        </message>
        <message>
            <source>Insurance (other than health)</source>
            <translation>Versicherungen (außer Krankenversicherung)</translation>
        </message>
        <message>
            <source>Interest income</source>
            <translation>Zinserträge</translation>
        </message>
        <message>
            <source>Investment interest</source>
            <translation>Zinsen für Kapitalanlagen</translation>
        </message>
        <message>
            <source>Legal and professional services</source>
            <translation>Rechts- und Beratungskosten</translation>
        </message>
        <message>
            <source>Long-term gains and losses</source>
            <translation>Langfristige Gewinne und Verluste</translation>
        </message>
        <message>
            <source>Medical and dental expenses</source>
            <translation>Arzt- und Zahnarztkosten</translation>
        </message>
        <message>
            <source>Mortgage interest paid</source>
            <translation>Gezahlte Hypothekenzinsen</translation>
        </message>
        <message>
            <source>Office expense</source>
            <translation>Bürokosten</translation>
        </message>
        <message>
            <source>Ordinary dividends</source>
            <translation>Gewöhnliche Dividenden</translation>
        </message>
        <message>
            <source>Pensions and annuities</source>
            <translation>Pensionen und Renten</translation>
        </message>
        <message>
            <source>Personal property taxes</source>
            <translation>Steuern auf bewegliches Vermögen</translation>
        </message>
        <message>
            <source>Real estate taxes</source>
            <translation>Grundsteuern</translation>
        </message>
        <message>
            <source>Rent or lease of other business property</source>
            <translation>Miete oder Leasing sonstigen Betriebsvermögens</translation>
        </message>
        <message>
            <source>Rents received</source>
            <translation>Erhaltene Mieten</translation>
        </message>
        <message>
            <source>Repairs</source>
            <translation>Reparaturen</translation>
        </message>
        <message>
            <source>Schedule A: Itemized Deductions</source>
            <translation>Anlage A: Einzeln aufgeführte Abzüge</translation>
        </message>
        <message>
            <source>Schedule B: Interest and Dividends</source>
            <translation>Anlage B: Zinsen und Dividenden</translation>
        </message>
        <message>
            <source>Schedule C: Profit or Loss From Business</source>
            <translation>Anlage C: Gewinn oder Verlust aus Gewerbebetrieb</translation>
        </message>
        <message>
            <source>Schedule D: Capital Gains and Losses</source>
            <translation>Anlage D: Kursgewinne und -verluste</translation>
        </message>
        <message>
            <source>Schedule E: Supplemental Income</source>
            <translation>Anlage E: Zusätzliche Einkünfte</translation>
        </message>
        <message>
            <source>Short-term gains and losses</source>
            <translation>Kurzfristige Gewinne und Verluste</translation>
        </message>
        <message>
            <source>Social security benefits</source>
            <translation>Leistungen der Sozialversicherung</translation>
        </message>
        <message>
            <source>State and local income taxes</source>
            <translation>Einkommensteuern von Bundesstaat und Gemeinde</translation>
        </message>
        <message>
            <source>Supplies</source>
            <translation>Verbrauchsmaterial</translation>
        </message>
        <message>
            <source>Tax-exempt interest</source>
            <translation>Steuerfreie Zinsen</translation>
        </message>
        <message>
            <source>Travel</source>
            <translation>Reisekosten</translation>
        </message>
        <message>
            <source>Utilities</source>
            <translation>Nebenkosten</translation>
        </message>
        <message>
            <source>Wages, salaries, tips</source>
            <translation>Löhne, Gehälter, Trinkgelder</translation>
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
        <name>WrittenValues</name>
        <message>
            <source>%1 %2 and %3/100</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Hundred</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Zero</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>newSecuritySheet</name>
        <message>
            <source>Bond</source>
            <translation>Anleihe</translation>
        </message>
        <message>
            <source>CD</source>
            <translation>Festgeld</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Commodity</source>
            <translation>Rohstoff</translation>
        </message>
        <message>
            <source>Currency:</source>
            <translation>Währung:</translation>
        </message>
        <message>
            <source>ETF</source>
            <translation>ETF</translation>
        </message>
        <message>
            <source>Euro (EUR)</source>
            <translation>Euro (EUR)</translation>
        </message>
        <message>
            <source>Growth</source>
            <translation>Wachstum</translation>
        </message>
        <message>
            <source>Income</source>
            <translation>Ertrag</translation>
        </message>
        <message>
            <source>Index</source>
            <translation>Index</translation>
        </message>
        <message>
            <source>Inflation Hedge</source>
            <translation>Inflationsschutz</translation>
        </message>
        <message>
            <source>Money Market Fund</source>
            <translation>Geldmarktfonds</translation>
        </message>
        <message>
            <source>Mutual Fund</source>
            <translation>Investmentfonds</translation>
        </message>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>New Security</source>
            <translation>Neues Wertpapier</translation>
        </message>
        <message>
            <source>Note:</source>
            <translation>Notiz:</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Other</source>
            <translation>Sonstige</translation>
        </message>
        <message>
            <source>Precious Metal</source>
            <translation>Edelmetall</translation>
        </message>
        <message>
            <source>Risk:</source>
            <translation>Risiko:</translation>
        </message>
        <message>
            <source>Speculation</source>
            <translation>Spekulation</translation>
        </message>
        <message>
            <source>Stock</source>
            <translation>Aktie</translation>
        </message>
        <message>
            <source>Stock Option</source>
            <translation>Aktienoption</translation>
        </message>
        <message>
            <source>Symbol:</source>
            <translation>Symbol:</translation>
        </message>
        <message>
            <source>Type:</source>
            <translation>Art:</translation>
        </message>
        <message>
            <source>US Dollar (USD)</source>
            <translation>US-Dollar (USD)</translation>
        </message>
    </context>
</TS>
