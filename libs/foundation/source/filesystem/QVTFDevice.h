#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// The device identifier: the hardware address of the machine's primary
// Ethernet interface as 12 lower-case hexadecimal digits, or a null string
// when there is none.
QString qvtfDeviceIdentifier();

// The steps of the identifier. Interfaces are read from the kernel's network
// class folder (`netRoot`, "/sys/class/net" on a running system); tests
// point it at a folder of their own.

// Status codes of the steps: 0 on success, kQVTFDeviceLookupFailed otherwise.
inline constexpr int kQVTFDeviceLookupSucceeded = 0;
inline constexpr int kQVTFDeviceLookupFailed = 5;

inline const QString &qvtfDefaultNetworkClassFolder()
{
    static const QString folder = QStringLiteral("/sys/class/net");
    return folder;
}

// Lists the Ethernet interfaces, the primary one first: interfaces backed by
// a hardware device before virtual ones, each group in byte-wise name order;
// loopback and other link types are left out. Fails when there is none.
int FindEthernetInterfaces(QStringList *interfaces, const QString &netRoot = qvtfDefaultNetworkClassFolder());

// Copies the first 6 bytes of the first listed interface that has a non-zero
// hardware address into `buffer` (zeroed first). A buffer of 5 bytes or
// fewer fails at once.
int GetPrimaryMACAddress(const QStringList &interfaces, unsigned char *buffer, std::size_t bufferSize,
                         const QString &netRoot = qvtfDefaultNetworkClassFolder());

// Both steps; the address as "%02x" six times, or a null string.
QString GetPrimaryAddress(const QString &netRoot = qvtfDefaultNetworkClassFolder());
