#pragma once

#include "core/VariantSet.h"

#include <QMetaType>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QVTAccountsPackage;

inline constexpr auto kQVTMainWindowSettingsKey = "QVTMainWindowSettings";

// What a document's main window remembers: frame, divider, auxiliary pane,
// source-list expansion and selection, and each content view's state. One
// object lives in the document settings; its readers change it in place and
// mark the settings dirty, so the next save of the package writes it.
class QVTMainWindowSettings
{
public:
    using Pointer = std::shared_ptr<QVTMainWindowSettings>;

    QVTMainWindowSettings() = default;

    QRectF windowFrame() const { return m_windowFrame; }
    void setWindowFrame(const QRectF &frame) { m_windowFrame = frame; }
    double dividerPosition() const { return m_dividerPosition; }
    void setDividerPosition(double position) { m_dividerPosition = position; }
    bool showAuxiliaryView() const { return m_showAuxiliaryView; }
    void setShowAuxiliaryView(bool show) { m_showAuxiliaryView = show; }

    // Made empty on first read, so callers can always add to them.
    mirvo::VariantSet &sourceListExpandedItems();
    void setSourceListExpandedItems(const std::optional<mirvo::VariantSet> &items) { m_expandedItems = items; }
    bool hasSourceListExpandedItems() const { return m_expandedItems.has_value(); }
    QString sourceListSelectedItemId() const { return m_selectedItemId; }
    void setSourceListSelectedItemId(const QString &id) { m_selectedItemId = id; }
    QVariantMap &accountsViewControllerSettings();
    void setAccountsViewControllerSettings(const std::optional<QVariantMap> &settings) { m_viewSettings = settings; }
    bool hasAccountsViewControllerSettings() const { return m_viewSettings.has_value(); }

    // Registers the archived class; must run before a document's settings
    // are read, or settings holding the object could not be decoded.
    static void registerArchiveClass();

private:
    friend struct QVTMainWindowSettingsCoding;
    QRectF m_windowFrame;
    double m_dividerPosition = -1.0;
    bool m_showAuxiliaryView = true;
    std::optional<mirvo::VariantSet> m_expandedItems;
    QString m_selectedItemId;
    std::optional<QVariantMap> m_viewSettings;
};

Q_DECLARE_METATYPE(QVTMainWindowSettings::Pointer)

// The settings object of the package, made with the creation defaults and
// stored (marking the settings dirty) when there is none; the same object
// on every later call.
QVTMainWindowSettings::Pointer qvtMainWindowSettings(QVTAccountsPackage *package);

// A rectangle as the archive's text "{{x, y}, {w, h}}", and back (missing
// numbers read as 0).
QString qvtStringFromRect(const QRectF &rect);
QRectF qvtRectFromString(const QString &text);
