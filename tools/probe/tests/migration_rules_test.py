#!/usr/bin/env python3
"""The conversion of version-2.0 documents, rule by rule.

Every row of RULES names a rule, the older document that holds its kind
(a folder of testdata/migration or testdata/migration-rules, written as an
older store by legacy.writeStore), and a check that computes what the rule
must leave from the older document's own objects and compares it with the
converted document (doc.dump) and the repair log.

Run as: migration_rules_test.py <probe> <testdata/migration> <testdata/migration-rules>."""
import json
import os
import sys
import tempfile
from decimal import Decimal

from probe_client import Checks, ask

check = Checks()

INVESTMENT_TYPES = {"Buy", "Sell", "Dividend", "Split", "Buy to Open", "Buy to Close", "Sell to Open",
                    "Sell to Close", "Move Shares"}


class Old:
    """The older document as its description holds it."""

    def __init__(self, description):
        self.objects = description["objects"]
        self.files = description.get("files", {})
        self.by_ref = {o["ref"]: o for o in self.objects if "ref" in o}

    def of(self, entity):
        return [o for o in self.objects if o["entity"] == entity]

    def to(self, obj, key):
        ref = obj.get("to", {}).get(key)
        return self.by_ref.get(ref) if ref else None

    def uid(self, obj):
        return obj["values"].get("uniqueID") if obj else None

    def pointing_at(self, entity, key, target):
        return [o for o in self.of(entity) if o.get("to", {}).get(key) == target.get("ref")]

    def find_by_full_name(self, full_name):
        """An account by its full name, then a category: each level under the one before."""
        for entity in ("PrimaryAccount", "Category"):
            parts = (full_name or "").replace("\u2022", "").split(":")
            parent, found = None, None
            for part in parts:
                here = [o for o in self.of(entity) if o["values"].get("name") == part
                        and o.get("to", {}).get("parentAccount") == (parent["ref"] if parent else None)]
                if here or parent is None:
                    parent = here[-1] if here else None
                    if parent:
                        found = parent
                else:
                    anywhere = [o for o in self.of(entity) if o["values"].get("name") == part]
                    if anywhere and anywhere[-1]["values"].get("fullName") == full_name:
                        found = anywhere[-1]
            if found:
                return found
        return None


def dec(text):
    return None if text is None else Decimal(str(text))


def same_decimal(a, b):
    return dec(a) == dec(b)


def rows(new, entity):
    return new.get(entity, [])


def one(new, entity, **match):
    hits = [r for r in rows(new, entity) if all(r.get(k) == v for k, v in match.items())]
    return hits[0] if len(hits) == 1 else None


def messages(issues):
    return [i["message"] for i in issues]


# -- the rules ---------------------------------------------------------------------------


def category_pictures(name, old, new, issues):
    for cat in old.of("Category"):
        picture = old.to(cat, "photo")
        made = one(new, "Category", uniqueID=old.uid(cat))
        check(f"{name}: {cat['values']['name']} converted", made is not None)
        if not made:
            continue
        file = None
        if picture:
            file = picture["values"]["urlData"]["archivedURL"].rstrip("/").split("/")[-1]
            if file in ("..", "."):
                file = None
        check(f"{name}: {cat['values']['name']} imageID {made.get('imageID')} (expected {file})", made.get("imageID") == file)
        if file:
            check(f"{name}: {file} in CategoryImages {new['files']}", file in new["files"].get("CategoryImages", []))


def line_item_pictures(name, old, new, issues, versioned):
    attachments = list(rows(new, "TransactionFileAttachment"))
    for line in old.of("LineItem"):
        picture = old.to(line, "photo")
        if not picture:
            continue
        tx = old.uid(old.to(line, "transaction"))
        hit = [a for a in attachments if a.get("transaction") == tx]
        check(f"{name}: one attachment for {tx} ({attachments})", len(hit) == 1)
        if len(hit) != 1:
            continue
        attachment = hit[0]
        check(f"{name}: {tx} shown as the transaction's picture", attachment.get("useAsDisplayImage") is True)
        if versioned:
            expected = picture["values"]["urlData"]["archivedURL"].split("/")[-1]
            check(f"{name}: {tx} file {attachment.get('fileID')} is {expected}", attachment.get("fileID") == expected)
        else:
            import base64
            data = base64.b64decode(picture["values"]["image"]["base64"])
            extension = ".png" if data.startswith(b"\x89PNG") else ".pdf"
            check(f"{name}: {tx} file {attachment.get('fileID')} ends in {extension}",
                  str(attachment.get("fileID", "")).endswith(extension))
        check(f"{name}: {attachment.get('fileID')} in TransactionAttachments",
              attachment.get("fileID") in new["files"].get("TransactionAttachments", []))
    check(f"{name}: no other attachment", len(attachments) == sum(1 for l in old.of("LineItem") if old.to(l, "photo")))


def settings_by_account(name, old, new, issues):
    for settings in old.of("ImportAttributes"):
        owners = old.pointing_at("PrimaryAccount", "importAttributes", settings)
        expected = old.uid(owners[0]) if owners else None
        made = rows(new, "AccountImportAttributes")
        check(f"{name}: import settings linked to {expected} ({made})",
              any(r.get("accountID") == expected and r.get("qifCustomDateFormat") == settings["values"].get("qifCustomDateFormat")
                  for r in made))


def document_attributes(name, old, new, issues):
    for attributes in old.of("DocumentAttributes"):
        uid = attributes["values"]["uniqueID"]
        made = one(new, "DocumentAttributes", uniqueID=uid)
        check(f"{name}: document attributes {uid} converted", made is not None)
        if not made:
            continue
        check(f"{name}: syncID {made.get('syncID')}", made.get("syncID") == (attributes["values"].get("syncID") or uid))
        currency = old.to(attributes, "displayCurrency")
        if currency:
            check(f"{name}: currencyID {made.get('currencyID')}", made.get("currencyID") == old.uid(currency))


def undated_transactions(name, old, new, issues):
    for tx in old.of("Transaction"):
        if tx["values"].get("date"):
            continue
        made = one(new, "Transaction", uniqueID=old.uid(tx))
        created = tx["values"].get("creationTime")
        check(f"{name}: {tx['values']['title']} dated by its creation time ({made})",
              made is not None and made.get("date", "")[:19] == created[:19])


def schedules(name, old, new, issues):
    templates = rows(new, "TransactionTemplate")
    for scheduled in old.of("ScheduledTransaction"):
        v = scheduled["values"]
        template = [t for t in templates if t.get("title") == v["title"]]
        check(f"{name}: one template {v['title']}", len(template) == 1)
        if len(template) != 1:
            continue
        template = template[0]
        check(f"{name}: {v['title']} amount", same_decimal(template.get("amount"), v.get("amount")))
        check(f"{name}: {v['title']} type", template.get("transactionTypeID") == v.get("typeName"))
        schedule = [s for s in rows(new, "ScheduleMatchTemplate") if s.get("transactionTemplate") == template.get("uniqueID")]
        check(f"{name}: {v['title']} has one schedule", len(schedule) == 1)
        if schedule:
            s = schedule[0]
            check(f"{name}: {v['title']} schedule account", s.get("accountID") == old.uid(old.to(scheduled, "account")))
            if v.get("nextDate"):
                check(f"{name}: {v['title']} next date", s.get("nextDate", "")[:19] == v["nextDate"][:19])
            if "stopAfter" in v:
                check(f"{name}: {v['title']} posts {s.get('numberOfPosts')}", s.get("numberOfPosts") == v["stopAfter"]
                      or v.get("repeatInterval") == 0)
        lines = [l for l in rows(new, "LineItemTemplate") if l.get("transactionTemplate") == template.get("uniqueID")]
        splits = old.pointing_at("ScheduledTransactionSplit", "scheduledTransaction", scheduled)
        if splits:
            expected = sorted((old.uid(old.find_by_full_name(sp["values"]["categoryFullName"])),
                               -dec(sp["values"]["transactionAmount"])) for sp in splits)
        elif v.get("categoryFullName") and v["categoryFullName"] != "detailed":
            expected = [(old.uid(old.find_by_full_name(v["categoryFullName"])), -dec(v["amount"]))]
        else:
            expected = []
        got = sorted((l.get("accountID"), dec(l.get("transactionAmount"))) for l in lines)
        check(f"{name}: {v['title']} lines {got} (expected {expected})", got == expected)


def memorized_items(name, old, new, issues):
    titles = [s["values"]["title"].lower() for s in old.of("ScheduledTransaction")]
    kept = []
    for item in old.of("MemorizedItem"):
        v = item["values"]
        if not v.get("typeName") or v["typeName"] in INVESTMENT_TYPES:
            continue
        if v.get("name") and v["name"].lower() in titles:
            continue
        titles.append(v["payee"].lower())
        kept.append(item)
    payees = sorted(r.get("payee") for r in rows(new, "PayeeMatchTemplate"))
    check(f"{name}: payee templates {payees}", payees == sorted(i["values"]["payee"] for i in kept))
    for item in kept:
        v = item["values"]
        match = one(new, "PayeeMatchTemplate", payee=v["payee"])
        template = one(new, "TransactionTemplate", uniqueID=match.get("transactionTemplate")) if match else None
        check(f"{name}: {v['payee']} template", template is not None and template.get("title") == v["payee"]
              and template.get("transactionTypeID") == v["typeName"] and same_decimal(template.get("amount"), v["amount"]))
        found = old.find_by_full_name(v.get("categoryFullName"))
        if template and found:
            line = [l for l in rows(new, "LineItemTemplate") if l.get("transactionTemplate") == template["uniqueID"]]
            check(f"{name}: {v['payee']} line", len(line) == 1 and line[0].get("accountID") == old.uid(found)
                  and dec(line[0].get("transactionAmount")) == -dec(v["amount"]) and line[0].get("variableAmount") is True)


def smart_fill_rules(name, old, new, issues):
    rules = [r for r in old.of("SmartFill") if r.get("to", {}).get("parentContainer")]
    check(f"{name}: one import template a rule in a container",
          len(rows(new, "ImportMatchTemplate")) == len(rules))
    for rule in rules:
        v = rule["values"]
        amount = dec(v.get("amount"))
        if not v.get("typeName") or v["typeName"] in INVESTMENT_TYPES:
            expected_type = "Withdrawal" if amount is not None and amount <= 0 else "Deposit"
        else:
            expected_type = v["typeName"]
        template = [t for t in rows(new, "TransactionTemplate") if t.get("title") == v["payee"]]
        check(f"{name}: template {v['payee']}", len(template) == 1)
        if len(template) != 1:
            continue
        template = template[0]
        check(f"{name}: {v['payee']} type {template.get('transactionTypeID')} (expected {expected_type})",
              template.get("transactionTypeID") == expected_type)
        check(f"{name}: {v['payee']} note", template.get("note") == v.get("note"))
        line = [l for l in rows(new, "LineItemTemplate") if l.get("transactionTemplate") == template["uniqueID"]]
        found = old.find_by_full_name(v.get("categoryFullName"))
        check(f"{name}: {v['payee']} line {line}", len(line) == 1 and line[0].get("accountID") == old.uid(found)
              and dec(line[0].get("transactionAmount")) == -amount and not line[0].get("variableAmount"))
        match = [m for m in rows(new, "ImportMatchTemplate") if m.get("transactionTemplate") == template["uniqueID"]]
        check(f"{name}: {v['payee']} import template", len(match) == 1)


def free_name(wanted, taken):
    base = wanted.strip() or "Untitled"
    if base not in taken:
        return base
    n = 1
    while f"{base} {n}" in taken:
        n += 1
    return f"{base} {n}"


def currency_repairs(name, old, new, issues):
    names, codes, changes = [], [], []
    for currency in old.of("Currency"):
        v = currency["values"]
        n = v.get("name") or ""
        fixed = n if n.strip() and n not in names else free_name(n, names)
        if fixed != n:
            changes.append(f"Duplicate currency names. Currency named \"{n}\" changed to \"{fixed}\".")
        names.append(fixed)
        c = v.get("code") or ""
        fixed_code = c if c.strip() and c not in codes else free_name(c, codes)
        if fixed_code != c:
            changes.append(f"Duplicate currency codes. Currency with code \"{c}\" changed to \"{fixed_code}\".")
        codes.append(fixed_code)
        made = one(new, "Currency", uniqueID=v.get("uniqueID")) if v.get("uniqueID") else None
        if v.get("uniqueID"):
            check(f"{name}: currency {v.get('uniqueID')} {made} is {fixed} ({fixed_code})",
                  made is not None and made.get("name") == fixed and made.get("code") == fixed_code)
    for message in changes:
        check(f"{name}: the log says {message!r}", message in messages(issues))


PAYMENT_INTERVALS = {1: 5, 2: 2, 3: 0, 5: 3, 9: 4}


def loans(name, old, new, issues):
    made = rows(new, "LoanDetails")
    with_account = [l for l in old.of("CVLLoan") if old.to(l, "account")]
    check(f"{name}: a loan without an account is dropped ({len(made)})", len(made) == len(with_account))
    for loan in with_account:
        v = loan["values"]
        account = old.to(loan, "account")
        hit = [m for m in made if m.get("accountID") == old.uid(account)]
        check(f"{name}: loan of {account['values']['name']}", len(hit) == 1)
        if not hit:
            continue
        m = hit[0]
        rate = dec(v.get("interestRate", "0"))  # exact: never through a binary float
        check(f"{name}: rate {m.get('interestRate')} is {rate / 100}", dec(m.get("interestRate")) == rate / 100)
        check(f"{name}: interval {m.get('paymentInterval')}",
              m.get("paymentInterval") == PAYMENT_INTERVALS.get(v.get("paymentInterval"), 0))
        category = old.to(loan, "interestCategory")
        if category:
            check(f"{name}: interest category", m.get("interestCategoryID") == old.uid(category))
        if v.get("variableRateLoan"):
            check(f"{name}: variable rate warned",
                  f"The variable interest rate for your loan to \"{v['lenderName']}\" should be updated." in messages(issues))
        # The schedule that pays into the loan's account.
        paying = [s for s in old.of("ScheduledTransaction")
                  if (old.find_by_full_name(s["values"].get("categoryFullName")) or {}).get("ref") == account["ref"]]
        if paying:
            template = one(new, "TransactionTemplate", title=paying[-1]["values"]["title"])
            schedule = [s for s in rows(new, "ScheduleMatchTemplate") if template and s.get("transactionTemplate") == template["uniqueID"]]
            check(f"{name}: loan linked to its schedule", template is not None and m.get("transactionTemplateID") == template["uniqueID"]
                  and len(schedule) == 1 and m.get("scheduleMatchTemplateID") == schedule[0].get("uniqueID"))
            line = [l for l in rows(new, "LineItemTemplate")
                    if template and l.get("transactionTemplate") == template["uniqueID"] and l.get("accountID") == old.uid(account)]
            check(f"{name}: the line into the loan varies", len(line) == 1 and line[0].get("variableAmount") is True)


REPEAT_CODES = {0: (2, None), 1: (0, None), 2: (0, 2), 3: (2, None), 4: (0, 4), 5: (3, None), 6: (2, 6), 7: (4, None), 8: (2, 2)}


def repeat_codes(name, old, new, issues):
    for scheduled in old.of("ScheduledTransaction"):
        v = scheduled["values"]
        template = one(new, "TransactionTemplate", title=v["title"])
        schedule = one(new, "ScheduleMatchTemplate", transactionTemplate=template["uniqueID"]) if template else None
        check(f"{name}: {v['title']} converted", schedule is not None)
        if not schedule:
            continue
        code = v["repeatInterval"]
        interval, multiplier = REPEAT_CODES.get(code, (code, None))
        check(f"{name}: {v['title']} interval {schedule.get('repeatInterval')} (expected {interval})",
              schedule.get("repeatInterval") == interval)
        if multiplier is not None:
            check(f"{name}: {v['title']} every {schedule.get('repeatMultiplier')} (expected {multiplier})",
                  schedule.get("repeatMultiplier") == multiplier)
        else:
            check(f"{name}: {v['title']} multiplier left {schedule.get('repeatMultiplier')}",
                  schedule.get("repeatMultiplier") in (None, 1))
        once = f"Scheduled transaction \"{v['title']}\" repeat option was once, changed number of times it repeats to 1."
        if code == 0:
            check(f"{name}: once posts one time", schedule.get("numberOfPosts") == 1 and not schedule.get("unlimitedRepeat"))
        check(f"{name}: {v['title']} issue of a one-time code", (once in messages(issues)) == (code == 0))


def criteria(name, old, new, issues):
    smart = {r.get("name"): r for r in rows(new, "SmartAccount")}
    for account in old.of("SmartAccount"):
        v = account["values"]
        text = v["predicateData"]["predicate"]
        names = []
        for part in text.replace(" OR ", " AND ").split(" AND "):
            key, _, value = part.partition(" == ")
            names.append((key.strip(), value.strip().strip('"')))
        found = []
        for key, value in names:
            if key == "Category":
                found.append(old.find_by_full_name(value) if any(c["values"]["fullName"] == value for c in old.of("Category")) else None)
            elif key == "Account":
                found.append(next((a for a in old.of("PrimaryAccount") if a["values"]["name"] == value), None))
            else:
                found.append(True)
        made = smart.get(v["name"])
        single_missing = len(names) == 1 and found[0] is None
        if single_missing:
            check(f"{name}: {v['name']} deleted", made is None)
            check(f"{name}: {v['name']} deletion logged",
                  f"Couldn't update search criteria for smart account \"{v['name']}\".  The smart account was deleted." in messages(issues))
            continue
        check(f"{name}: {v['name']} kept", made is not None)
        if not made:
            continue
        predicate = made.get("predicateData") or ""
        for (key, value), hit in zip(names, found):
            if key in ("Category", "Account"):
                if hit:
                    check(f"{name}: {v['name']} names {old.uid(hit)} in {predicate}", f'"{old.uid(hit)}"' in predicate)
                else:
                    check(f"{name}: {v['name']} drops {value} ({predicate})", value not in predicate)
            if key == "Date" and value == "In the Last 2 Weeks":
                check(f"{name}: {v['name']} date word {predicate}", "transaction.date >= $LAST_2_WEEKS" in predicate)
    for rule in old.of("SmartFill"):
        if "predicate" not in rule["values"].get("rulesData", {}):
            continue
        text = rule["values"]["rulesData"]["predicate"]
        payee = rule["values"]["payee"]
        template = one(new, "TransactionTemplate", title=payee)
        match = one(new, "ImportMatchTemplate", transactionTemplate=template["uniqueID"]) if template else None
        check(f"{name}: rule {payee} converted", match is not None)
        if not match:
            continue
        predicate = match.get("rulesData") or ""
        accounts = [p.split("==")[1].strip().strip('"') for p in text.split(" AND ") if p.strip().startswith("accountName")]
        known = [a for a in accounts if any(x["values"]["name"] == a for x in old.of("PrimaryAccount"))]
        only_missing = not known and accounts and len(text.split(" AND ")) == 1
        if only_missing:
            check(f"{name}: rule {payee} left without criteria ({predicate})", not predicate)
            check(f"{name}: rule {payee} logged",
                  f"Couldn't update smart import rule criteria for \"{payee}\"." in messages(issues))
        for a in known:
            uid = old.uid(next(x for x in old.of("PrimaryAccount") if x["values"]["name"] == a))
            check(f"{name}: rule {payee} names account {uid} ({predicate})", f'account.uniqueID == "{uid}"' in predicate)
        if "payee" in text:
            check(f"{name}: rule {payee} compares the title ({predicate})", "transaction.title" in predicate)


def securities(name, old, new, issues):
    groups = {}
    for security in old.of("Security"):
        groups.setdefault(security["values"]["symbol"].strip().upper(), []).append(security)
    made = rows(new, "Security")
    check(f"{name}: one security a symbol ({len(made)})", len(made) == len(groups))
    for symbol, group in groups.items():
        keeper = group[0]
        longest = max((s["values"]["name"] for s in group), key=len)
        hit = one(new, "Security", uniqueID=old.uid(keeper))
        check(f"{name}: {symbol} kept as {old.uid(keeper)}", hit is not None)
        if not hit:
            continue
        check(f"{name}: {symbol} name {hit.get('name')} (expected {longest})", hit.get("name") == longest)
        check(f"{name}: {symbol} type raised", hit.get("type") == keeper["values"]["type"] + 1 and hit.get("riskType") == 2)
        merged = f"Securities with duplicate symbols ({keeper['values']['symbol'].strip()}) found. They will be merged."
        check(f"{name}: merge logged once a duplicate",
              messages(issues).count(merged) == len(group) - 1)
    check(f"{name}: prices detached", all(p.get("security") is None for p in rows(new, "Price")))


def transfer_split(name, old, new, issues):
    for tx in old.of("Transaction"):
        lines = old.pointing_at("LineItem", "transaction", tx)
        in_accounts = lines and all(old.to(l, "account") and old.to(l, "account")["entity"] == "PrimaryAccount" for l in lines)
        total = sum(dec(l["values"]["amount"]) for l in lines)
        made = [l for l in rows(new, "LineItem") if l.get("transaction") == old.uid(tx)]
        if in_accounts and total != 0:
            added = [l for l in made if l.get("memo") == "Added split to balance a transfer."]
            check(f"{name}: {tx['values']['title']} gains one split ({made})", len(added) == 1 and len(made) == len(lines) + 1)
            if added:
                check(f"{name}: the split balances ({added[0].get('amount')})", dec(added[0].get("amount")) == -total)
            check(f"{name}: the split logged",
                  f"Added split to balance transfer with payee \"{tx['values']['title']}\"." in messages(issues))


def exchange_rates(name, old, new, issues):
    for rate in old.of("CurrencyExchangeRate"):
        v = rate["values"]
        check(f"{name}: rate {v} kept ({rows(new, 'CurrencyExchangeRate')})",
              any(r.get("fromCode") == v["fromCode"] and r.get("toCode") == v["toCode"] and same_decimal(r.get("exchangeRate"), v["exchangeRate"])
                  for r in rows(new, "CurrencyExchangeRate")))
    for tx in old.of("Transaction"):
        currency = old.to(tx, "currency")
        lines = old.pointing_at("LineItem", "transaction", tx)
        if not currency:  # the repairs give it the currency of its first outgoing line's account
            outgoing = [l for l in lines if dec(l["values"]["amount"]) < 0 and old.to(old.to(l, "account"), "currency")]
            currency = old.to(old.to(outgoing[0], "account"), "currency")
        made = [l for l in rows(new, "LineItem") if l.get("transaction") == old.uid(tx)]
        for line in lines:
            v = line["values"]
            rate = dec(v.get("exchangeRate"))
            if rate is None or rate == 1:
                continue
            account = old.to(line, "account")
            own = old.to(account, "currency") if account["entity"] == "PrimaryAccount" else None
            hit = [m for m in made if m.get("account") == old.uid(account)]
            check(f"{name}: {tx['values']['title']} line in {account['values']['name']} converted", len(hit) == 1)
            if len(hit) != 1:
                continue
            m = hit[0]
            if own and own is not currency:
                check(f"{name}: {tx['values']['title']} keeps rate {rate} ({m})",
                      same_decimal(m.get("exchangeRate"), rate) and same_decimal(m.get("amount"), v["amount"]))
            else:
                note = f"{v.get('memo', '')}old ex. rate was {rate}"
                check(f"{name}: {tx['values']['title']} rate 1 and the old rate noted ({m})",
                      same_decimal(m.get("exchangeRate"), 1) and same_decimal(m.get("amount"), v["amount"]) and m.get("memo") == note)
                check(f"{name}: the rate change logged", any(i.startswith(f"Exchange rate changed to 1 (was {rate}) for \"{tx['values']['title']}\"")
                                                             for i in messages(issues)))


def share_moves(name, old, new, issues):
    for tx in old.of("Transaction"):
        kind = old.to(tx, "transactionType")
        if not kind or kind["values"]["name"] != "Move Shares":
            continue
        shares = [dec(l["values"]["shares"]) for l in old.pointing_at("LineItem", "transaction", tx) if l["values"].get("shares")]
        made = one(new, "Transaction", uniqueID=old.uid(tx))
        expected = "Buy" if shares[0] > 0 else "Sell"
        check(f"{name}: {tx['values']['title']} becomes a {expected} ({made})", made is not None and made.get("transactionType") == expected)
        lines = [l for l in rows(new, "LineItem") if l.get("transaction") == old.uid(tx) and l.get("shares") is not None]
        check(f"{name}: {tx['values']['title']} distribution 2 ({lines})", lines and all(l.get("securityDistribution") == 2 for l in lines))


BUDGET_FREQUENCIES = {0: (0, 1), 1: (0, 2), 2: (2, 1), 3: (3, 1), 4: (4, 1)}


def budget_items(name, old, new, issues):
    for item in old.of("BudgetItem"):
        v = item["values"]
        if v.get("uniqueID") is None or v["frequency"] not in BUDGET_FREQUENCIES:
            continue
        made = one(new, "BudgetItem", uniqueID=v["uniqueID"])
        category = old.to(item, "category")
        if category["entity"] == "PrimaryAccount":
            continue  # the sources rule below
        check(f"{name}: item {v['uniqueID']} converted", made is not None)
        if not made:
            continue
        period, frequency = BUDGET_FREQUENCIES[v["frequency"]]
        check(f"{name}: {v['uniqueID']} period {made.get('itemPeriod')}/{made.get('itemFrequency')}",
              made.get("itemPeriod") == period and made.get("itemFrequency") == frequency)
        amount = dec(v["paymentAmount"])
        check(f"{name}: {v['uniqueID']} amount {made.get('paymentAmount')}",
              dec(made.get("paymentAmount")) == (amount if v["expense"] else -amount))
        check(f"{name}: {v['uniqueID']} account", made.get("accountID") == old.uid(category))


def budget_sources(name, old, new, issues):
    for budget in old.of("Budget"):
        items = old.pointing_at("BudgetItem", "budget", budget)
        on_accounts = [i for i in items if old.to(i, "category")["entity"] == "PrimaryAccount"]
        sources = [a for a in old.of("PrimaryAccount")]
        if not on_accounts or len({i["to"]["category"] for i in on_accounts}) < len(sources):
            continue
        for item in on_accounts:
            check(f"{name}: envelope of an account {item['values']['uniqueID']} removed",
                  one(new, "BudgetItem", uniqueID=item["values"]["uniqueID"]) is None)
        check(f"{name}: removal logged",
              f"All of your accounts were used in budget \"{budget['values']['name']}\".  {len(on_accounts)} budget items were removed."
              "  All existing accounts will be used as the source for this budget." in messages(issues))
        # What the sources hold is handed out to the expense envelopes in order.
        money = sum(dec(l["values"]["amount"]) for l in old.of("LineItem") if old.to(l, "account") in sources)
        for item in items:
            if item in on_accounts or not item["values"].get("expense"):
                continue
            payment = dec(item["values"]["paymentAmount"])
            if money - payment > 0:
                opening, money = -payment, money - payment
            elif money > 0:
                opening, money = -money, Decimal(0)
            else:
                opening = Decimal(0)
            made = one(new, "BudgetItem", uniqueID=item["values"]["uniqueID"])
            check(f"{name}: {item['values']['uniqueID']} opening {made and made.get('openingBalance')} (expected {opening})",
                  made is not None and dec(made.get("openingBalance")) == opening)


def totals(name, old, new, issues):
    for entity in ("PrimaryAccount", "GroupAccount"):
        for account in old.of(entity):
            stored = account["values"].get("includeInTotal")
            made = one(new, entity, uniqueID=old.uid(account))
            expected = True if stored is None else stored
            check(f"{name}: {account['values']['name']} counts in totals: {made and made.get('includeInTotal')} (expected {expected})",
                  made is not None and made.get("includeInTotal") is expected)


def net_worth(name, old, new, issues, probe, path):
    """What the summary pane adds up: every counted account's balance."""
    summary, = ask(probe, [{"op": "doc.summary", "path": path, "password": None, "currency": "USD",
                            "now": "2030-01-01T12:00:00Z", "locale": "en_US", "timeZone": "UTC"}])
    check(f"{name}: summary {summary.get('error')}", summary.get("ok"))
    if not summary.get("ok"):
        return
    expected = Decimal(0)
    for account in old.of("PrimaryAccount"):
        if account["values"].get("includeInTotal") is False:
            continue
        expected += sum(dec(l["values"]["amount"]) for l in old.pointing_at("LineItem", "account", account))
    check(f"{name}: net worth {summary['result']['sumTotal']} (expected {expected})", dec(summary["result"]["sumTotal"]) == expected)


def short_date(iso):
    year, month, day = iso[:10].split("-")
    return f"{int(month)}/{int(day)}/{year[2:]}"


def amount_errors(name, old, new, issues):
    """A security's line beside a sibling that keeps a share income: neither may vary its amounts."""
    expected = []
    for tx in old.of("Transaction"):
        lines = old.pointing_at("LineItem", "transaction", tx)
        for line in lines:
            account = old.to(line, "account")
            siblings_with_income = [l for l in lines if l is not line and dec(l["values"].get("securityIncome") or 0) != 0]
            if account and account["values"].get("type") == 4 and old.to(line, "security") and siblings_with_income:
                expected.append(f"Error with transaction on {short_date(tx['values']['date'])} in account {account['values']['fullName']}.")
    check(f"{name}: a case to report", expected)
    for message in expected:
        check(f"{name}: reported as a warning: {message!r} ({issues})",
              any(i["message"] == message and i["type"] == 2 for i in issues))


RULES = [
    ("category pictures into CategoryImages", "migration/household-versioned", category_pictures),
    ("line-item pictures into TransactionAttachments (versioned)", "migration/household-versioned",
     lambda *a: line_item_pictures(*a, versioned=True)),
    ("line-item pictures into TransactionAttachments (data)", "migration/household-unversioned",
     lambda *a: line_item_pictures(*a, versioned=False)),
    ("settings linked by accountID", "migration/household-versioned", settings_by_account),
    ("document attributes: syncID and currencyID", "migration/household-versioned", document_attributes),
    ("document attributes: a stored syncID kept", "migration/household-unversioned", document_attributes),
    ("undated transactions", "migration/household-versioned", undated_transactions),
    ("scheduled transactions into template, schedule and line template", "migration/templates", schedules),
    ("memorized items into payee templates", "migration/templates", memorized_items),
    ("smart-fill rules into import templates", "migration-rules/smart-fill", smart_fill_rules),
    ("currency names and codes", "migration-rules/currencies", currency_repairs),
    ("currency names and codes (no names)", "migration/repairs", currency_repairs),
    ("loans", "migration/planning", loans),
    ("loans and their schedule link", "migration/repairs-criteria", loans),
    ("the repeat-code table", "migration-rules/repeat-codes", repeat_codes),
    ("import-rule and smart-account criteria", "migration/repairs-criteria", criteria),
    ("smart-account criteria naming a missing category", "migration/repairs", criteria),
    ("securities repaired and merged", "migration/securities", securities),
    ("the transfer balancing split", "migration/repairs", transfer_split),
    ("exchange rates", "migration-rules/exchange-rates", exchange_rates),
    ("Move Shares", "migration-rules/share-moves", share_moves),
    ("budget items: periods and signs", "migration-rules/budget-periods", budget_items),
    ("budgets: envelopes of accounts become the sources", "migration/budgets", budget_sources),
    ("accounts counted in totals", "migration-rules/accounts-totals", totals),
    ("the net worth of a converted book", "migration-rules/accounts-totals", "net_worth"),
    ("amounts beyond repair are reported", "migration-rules/amounts-beyond-repair", amount_errors),
]

ENTITIES = ["Account", "PrimaryAccount", "GroupAccount", "SmartAccount", "Category", "Currency", "CurrencyExchangeRate",
            "DocumentAttributes", "AccountImportAttributes", "Transaction", "LineItem", "TransactionFileAttachment",
            "TransactionTemplate", "ScheduleMatchTemplate", "LineItemTemplate", "PayeeMatchTemplate", "ImportMatchTemplate",
            "LoanDetails", "Security", "Price", "BudgetItem", "Budget", "BudgetSnapshot"]


def main():
    probe, migration, rules_folder = sys.argv[1:4]
    roots = {"migration": migration, "migration-rules": rules_folder}
    converted = {}
    with tempfile.TemporaryDirectory() as tmp:
        for rule, fixture, verify in RULES:
            if fixture not in converted:
                root, case = fixture.split("/")
                description = json.load(open(os.path.join(roots[root], case, "description.json"), encoding="utf-8"))
                old = os.path.join(tmp, case + ".old")
                new = os.path.join(tmp, case + ".mirvo")
                written, answer = ask(probe, [
                    {"op": "legacy.writeStore", "path": old, **description},
                    {"op": "migration.convert", "source": old, "savePath": new, "password": None}])
                check(f"{fixture}: written {written.get('error')}", written.get("ok"))
                check(f"{fixture}: converted {answer.get('error')}", answer.get("ok"))
                dumped, = ask(probe, [{"op": "doc.dump", "path": new, "password": None, "entities": ENTITIES}])
                check(f"{fixture}: dumped {dumped.get('error')}", dumped.get("ok"))
                converted[fixture] = (Old(description), dumped.get("result", {"files": {}}),
                                      answer.get("result", {}).get("issues", []), new)
            old, new, issues, path = converted[fixture]
            if verify == "net_worth":
                net_worth(rule, old, new, issues, probe, path)
            else:
                verify(rule, old, new, issues)
    sys.exit(check.report("conversion rules"))


if __name__ == "__main__":
    main()
