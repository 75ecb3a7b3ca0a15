#pragma once

#include "QVTScriptingModel.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

// The get and set commands on the bus: Get(s object, s property, s as) → v
// and Set(s object, s property, v value, s as) → v, where `as` is the
// four-character code of the requested type ("" for none). The objects and
// their properties are the scripting definition of QVTScriptingModel, which
// the introspection data lists as annotations, "<class>.<property>" with
// "<type> read" or "<type> readwrite". Failures are bus errors named
// "org.mirvo.Mirvo.Error.<domain>.Code<code>" with the error's text.
//
// The object is registered from construction to destruction; whoever owns
// it decides whether scripts are served at all.
class QVTScriptingInterface : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mirvo.Mirvo.Scripting")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.mirvo.Mirvo.Scripting\">\n"
                "    <method name=\"Get\">\n"
                "      <arg name=\"object\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"property\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"as\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"Set\">\n"
                "      <arg name=\"object\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"property\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
                "      <arg name=\"as\" type=\"s\" direction=\"in\"/>\n"
                "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.application.name\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.application.version\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.application.documentCount\" value=\"integer read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.document.name\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.document.path\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.document.accountCount\" value=\"integer read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.document.displayCurrency\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.name\" value=\"text readwrite\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.uniqueID\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.type\" value=\"integer read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.typeName\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.currency\" value=\"text read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.balance\" value=\"decimal read\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.hidden\" value=\"boolean readwrite\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.note\" value=\"text readwrite\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.bankName\" value=\"text readwrite\"/>\n"
                "    <annotation name=\"org.mirvo.Mirvo.Scripting.account.interestRate\" value=\"decimal readwrite\"/>\n"
                "  </interface>\n")

public:
    static constexpr auto kObjectPath = "/org/mirvo/Mirvo/Scripting";
    static constexpr auto kInterface = "org.mirvo.Mirvo.Scripting";
    static constexpr auto kErrorPrefix = "org.mirvo.Mirvo.Error";

    QVTScriptingInterface(QVTInterAppDocumentProvider documents, QString applicationVersion,
                          const QDBusConnection &connection, QObject *parent = nullptr);
    ~QVTScriptingInterface() override;

    bool isRegistered() const { return m_registered; }
    // The bus error name of an error.
    static QString busErrorName(const mirvo::Error &error);

public slots:
    Q_SCRIPTABLE QDBusVariant Get(const QString &object, const QString &property, const QString &as);
    Q_SCRIPTABLE QDBusVariant Set(const QString &object, const QString &property, const QDBusVariant &value,
                                  const QString &as);

private:
    QDBusVariant answer(const QVariant &result, const mirvo::Error &error);

    QVTScriptingModel m_model;
    QDBusConnection m_connection;
    bool m_registered = false;
};
