#pragma once

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <cstdint>

// User defaults of the message service and client.
//
// The largest payload length a frame may declare. A peer that declares more
// is refused at its 10th byte instead of being buffered without bound.
inline constexpr auto kQVTFMessageMaximumFrameLengthKey = "QVTFMessageMaximumFrameLength";
inline constexpr std::uint64_t kQVTFMessageDefaultMaximumFrameLength = 64ull * 1024 * 1024;
// Seconds a connection may stay silent before it is dropped.
inline constexpr auto kQVTFMessageInactivityTimeoutKey = "QVTFMessageInactivityTimeout";
inline constexpr std::chrono::seconds kQVTFMessageDefaultInactivityTimeout{60};

// The factory values, for the application's registration domain.
QVariantMap qvtfMessagingRegisteredDefaults();

// The current values from the standard user defaults; a missing, zero or
// negative value gives the factory value.
std::uint64_t qvtfMessageMaximumFrameLength();
std::chrono::milliseconds qvtfMessageInactivityTimeout();
