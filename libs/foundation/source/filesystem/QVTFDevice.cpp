/*
 * Derives a device identifier from the network class folder by reading small attribute files below
 * each interface's folder. GetPrimaryAddress lists the Ethernet interfaces first and then takes
 * the first usable hardware address in that list, so the order of the list decides the identifier.
 * Nothing is cached: each call reads the folder again.
 */
#include "QVTFDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

constexpr int kEthernetLinkType = 1; // ARPHRD_ETHER
constexpr qint64 kAttributeReadLimit = 128;
constexpr int kAddressLength = 6;

QByteArray readAttribute(const QString &interfaceFolder, const QString &name)
{
    QFile file(interfaceFolder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The trim matters to the address parser: with a trailing newline the sixth part would be
    // three characters long and the address would be rejected. A file that can't be opened gives
    // an empty result, just as an empty file does.
    return file.read(kAttributeReadLimit).trimmed();
}

// "aa:bb:cc:dd:ee:ff" as six bytes; anything else is no address.
std::optional<std::array<unsigned char, kAddressLength>> parseHardwareAddress(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != kAddressLength)
        return std::nullopt;
    std::array<unsigned char, kAddressLength> bytes{};
    for (int i = 0; i < kAddressLength; ++i) {
        // The length is checked before the conversion, so a short part such as "a" is refused and
        // a value can't exceed 255.
        if (parts.at(i).size() != 2)
            return std::nullopt;
        bool ok = false;
        const uint value = parts.at(i).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        bytes[std::size_t(i)] = static_cast<unsigned char>(value);
    }
    // An all-zero address identifies no machine, so it counts as missing and the caller moves on
    // to the next interface.
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte == 0; }))
        return std::nullopt;
    return bytes;
}

} // namespace

int FindEthernetInterfaces(QStringList *interfaces, const QString &netRoot)
{
    QStringList hardware;
    QStringList virtualInterfaces;
    const QDir root(netRoot);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString folder = root.filePath(name);
        // A missing or unreadable type file reads as empty text, which converts to 0, so that
        // interface is skipped too.
        if (readAttribute(folder, QStringLiteral("type")).toInt() != kEthernetLinkType)
            continue;
        if (QFileInfo::exists(folder + QStringLiteral("/device")))
            hardware.append(name);
        else
            virtualInterfaces.append(name);
    }
    // Byte-wise order, whatever the locale.
    std::sort(hardware.begin(), hardware.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    std::sort(virtualInterfaces.begin(), virtualInterfaces.end(),
              [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });

    // Hardware goes first whatever the names: with eth0 backed by a device and br0 virtual, the
    // result is eth0, br0, although br0 sorts lower.
    const QStringList found = hardware + virtualInterfaces;
    // A null list is allowed for callers that want just the status. When nothing is found, the
    // caller's list is emptied.
    if (interfaces)
        *interfaces = found;
    return found.isEmpty() ? kQVTFDeviceLookupFailed : kQVTFDeviceLookupSucceeded;
}

int GetPrimaryMACAddress(const QStringList &interfaces, unsigned char *buffer, std::size_t bufferSize,
                         const QString &netRoot)
{
    if (!buffer || bufferSize <= 5)
        return kQVTFDeviceLookupFailed;
    // Clears the whole buffer, including bytes past the sixth, so a failed search leaves zeros. A
    // buffer refused above is not touched.
    std::memset(buffer, 0, bufferSize);
    const QDir root(netRoot);
    for (const QString &name : interfaces) {
        const auto address = parseHardwareAddress(readAttribute(root.filePath(name), QStringLiteral("address")));
        if (address) {
            std::copy(address->begin(), address->end(), buffer);
            return kQVTFDeviceLookupSucceeded;
        }
    }
    return kQVTFDeviceLookupFailed;
}

QString GetPrimaryAddress(const QString &netRoot)
{
    QStringList interfaces;
    if (FindEthernetInterfaces(&interfaces, netRoot) != kQVTFDeviceLookupSucceeded)
        return QString();
    std::array<unsigned char, kAddressLength> address{};
    if (GetPrimaryMACAddress(interfaces, address.data(), address.size(), netRoot) != kQVTFDeviceLookupSucceeded)
        return QString();
    // The two-digit padding keeps the length at 12: bytes 00 1b 02 0a ff 10 give "001b020aff10".
    return QString::asprintf("%02x%02x%02x%02x%02x%02x", address[0], address[1], address[2], address[3], address[4],
                             address[5]);
}

QString qvtfDeviceIdentifier()
{
    return GetPrimaryAddress();
}
