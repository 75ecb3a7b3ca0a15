#!/usr/bin/env python3
"""The translation refresh finds every text code hands to a translation, also
through a file's own helpers, and tells a translation that lost a placeholder."""

import importlib.util
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent.parent / "refresh-translations.py"
spec = importlib.util.spec_from_file_location("refresh_translations", SCRIPT)
refresh = importlib.util.module_from_spec(spec)
spec.loader.exec_module(refresh)


class HelperTexts(unittest.TestCase):
    # (what, C++ of one file, the (table, text) keys it hands to a translation)
    CASES = [
        ("a direct lookup", 'x = qvtLocalizedString(QStringLiteral("Open"));', {("Localizable", "Open")}),
        ("pieces of a literal joined", 'qvtLocalizedString(QStringLiteral("Your net " "worth"))',
         {("Localizable", "Your net worth")}),
        ("a file's helper of a char pointer",
         'QString stepText(const char *english) { return qvtLocalizedString(QString::fromUtf8(english)); }\n'
         'void f() { label->setText(stepText("Click Done to see %1.")); }',
         {("Localizable", "Click Done to see %1.")}),
        ("a helper's text not its first argument",
         'QAction *add(QMenu *menu, const char *title, const char *selector) {\n'
         '    return menu->addAction(qvtLocalizedString(QString::fromLatin1(title)), QString::fromLatin1(selector)); }\n'
         'void f() { add(menu, "Save As…", "saveAs:"); }',
         {("Localizable", "Save As…")}),
        ("a helper of a table of its own",
         'QString checkText(const char *text) { return mirvo::translatedText("CheckView", text); }\n'
         'QString date() { return checkText("1/15/2008"); }',
         {("CheckView", "1/15/2008")}),
        ("a QString helper passed on as bytes",
         'QString taxItemName(const QString &english) { return mirvo::translatedText("TaxCodes", english.toUtf8().constData()); }\n'
         'x = taxItemName(QStringLiteral("Wages"));',
         {("TaxCodes", "Wages")}),
        ("QCoreApplication::translate of a parameter",
         'QString wordFor(const char *word) { return QCoreApplication::translate("WrittenValues", word); }\n'
         'x = wordFor("Zero");',
         {("WrittenValues", "Zero")}),
        ("a lambda kept in a variable",
         'void f() { const auto text = [](const char *english) { return qvtLocalizedString(QString::fromUtf8(english)); };\n'
         '    a = text("Payee"); }',
         {("Localizable", "Payee")}),
        ("a helper of a helper",
         "QString tr(const char *english) { return qvtLocalizedString(QString::fromUtf8(english)); }\n"
         "QString describe(const QVTAccount *account, const char *kind) { return tr(kind).arg(account->name()); }\n"
         'x = describe(account, "The account \\"%1\\""); y = tr("Untitled");',
         {("Localizable", 'The account "%1"'), ("Localizable", "Untitled")}),
        ("either side of a choice",
         'QString L(const char *english) { return qvtLocalizedString(QString::fromUtf8(english)); }\n'
         'x = L(expense ? "This is paid" : "This income is expected");',
         {("Localizable", "This is paid"), ("Localizable", "This income is expected")}),
        ("a universal character name", 'qvtLocalizedString(QStringLiteral("\\u201C%1\\u201D is gone."))',
         {("Localizable", "\u201C%1\u201D is gone.")}),
        ("a helper the file does not call with a literal",
         'QString viewText(const char *english) { return qvtLocalizedString(QString::fromUtf8(english)); }\n'
         'x = viewText(titles[row]);', set()),
        ("another object's method of the same name",
         'QString text(const char *english) { return qvtLocalizedString(QString::fromUtf8(english)); }\n'
         'x = field->text("not a text"); y = item.text("nor this");', set()),
        ("a function that does something else with its parameter",
         'QString quoted(const char *name) { return QString::fromUtf8(name); }\nx = quoted("id");', set()),
        ("a helper in a comment",
         '// QString L(const char *e) { return qvtLocalizedString(QString::fromUtf8(e)); } L("Commented");\n'
         '/* qvtLocalizedString(QStringLiteral("Also commented")) */', set()),
        ("Qt's tr() of a literal, lupdate's to find",
         'void Window::setUp() { setWindowTitle(tr("Accounts")); }', set()),
        ("Qt's tr() of a method's parameter, in the method's class",
         'void Window::setTitle(const char *title) { setWindowTitle(tr(title)); }\n'
         'void Window::setUp() { setTitle("Accounts"); }',
         {("Window", "Accounts")}),
    ]

    def test_each_kind_of_call_is_found(self):
        for what, code, expected in self.CASES:
            with self.subTest(what):
                self.assertEqual(set(refresh.helper_keys(code)), expected)

    def test_the_sources_helpers_are_seen(self):
        # The helpers of the application's own files: the net-worth narration,
        # the migration warnings window and the report assistant's steps.
        keys = set(refresh.code_keys())
        for text in ["If you expand the date range Mirvo will tell you more information about your net worth.",
                     "Document upgrade message log", "Explain", "Net Worth for %d %@"]:
            self.assertIn(("Localizable", text), keys)


class Placeholders(unittest.TestCase):
    CASES = [
        ("%1 of %2", "%2 von %1", True),          # numbered ones may change places
        ("%1 of %2", "%1 von", False),            # one lost
        ("%1 of %2", "%1 von %1", False),         # one doubled, one lost
        ("%@ as of %@", "%@ am %@", True),
        ("%d %@", "%@ %d", False),                # filled in turn: the order holds
        ("Net Worth for %d %@", "Reinvermögen für %d %@", True),
        ("%n days", "%n Tage", True),
        ("%n days", "Tage", False),
        ("50% Gain", "50 % Gewinn", True),        # a percent sign alone is no placeholder
        ("Total", "Gesamt %1", False),            # one added
        ("%L1 shares", "%1 Anteile", False),      # the localized form kept
    ]

    def message(self, source, translation, kind=None):
        element = ET.Element("message")
        ET.SubElement(element, "source").text = source
        attributes = {"type": kind} if kind else {}
        ET.SubElement(element, "translation", attributes).text = translation
        return element

    def test_a_translation_keeps_its_placeholders(self):
        for source, translation, kept in self.CASES:
            with self.subTest(source=source, translation=translation):
                entries = {("Localizable", source): self.message(source, translation)}
                self.assertEqual(refresh.placeholder_faults(entries) == [], kept)

    def test_an_unfinished_translation_is_not_judged(self):
        entries = {("Localizable", "%1 of %2"): self.message("%1 of %2", "", "unfinished")}
        self.assertEqual(refresh.placeholder_faults(entries), [])

    def test_the_shipped_catalogues_keep_their_placeholders_and_know_every_text_of_code(self):
        problems = refresh.check(sorted(refresh.TRANSLATIONS.glob("mirvo_*.ts")))
        self.assertEqual(problems, [], "\n".join(problems))


if __name__ == "__main__":
    unittest.main()
