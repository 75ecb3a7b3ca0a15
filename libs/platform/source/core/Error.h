#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace mirvo {

// Keys of an error's user-info map that carry its texts. The values are the
// ones the error objects of the original documents used, so archived errors
// and messages keep their meaning.
inline constexpr auto kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr auto kLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr auto kLocalizedRecoverySuggestionErrorKey = "NSLocalizedRecoverySuggestion";
inline constexpr auto kLocalizedRecoveryOptionsErrorKey = "NSLocalizedRecoveryOptions";
inline constexpr auto kUnderlyingErrorKey = "NSUnderlyingError";

// A failure reported as a value: a domain, a code within it, and a user-info
// map with the texts a window shows. A default-constructed Error is "no error".
class Error
{
public:
    Error() = default;
    Error(QString domain, int code, QVariantMap userInfo = {});
    Error(QString domain, int code, const QString &localizedDescription);

    bool isNull() const { return m_domain.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    const QVariantMap &userInfo() const { return m_userInfo; }

    // The description from the user info, or a generic text naming the
    // domain and code when none was given.
    QString localizedDescription() const;
    QString localizedFailureReason() const;
    QString localizedRecoverySuggestion() const;
    QStringList localizedRecoveryOptions() const;

    void setUserInfoValue(const QString &key, const QVariant &value);

    bool operator==(const Error &other) const;

private:
    QString m_domain;
    int m_code = 0;
    QVariantMap m_userInfo;
};

// Fills an optional error out-parameter; callers may pass nullptr when they
// do not care why an operation failed.
inline void setError(Error *out, Error error)
{
    if (out)
        *out = std::move(error);
}

} // namespace mirvo
