#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace mirvo {

// A character encoding for converting between bytes and text, through an
// ICU converter. Conversions are strict both ways: bytes that are not valid
// in the encoding fail to decode, and text with a character the encoding
// cannot hold (or a lone surrogate) fails to encode; nothing is replaced.
//
// Value type: it holds the converter's canonical name; a converter is opened
// for each conversion, so one TextEncoding may be used from any thread.
class TextEncoding
{
public:
    // The encoding numbers that stored settings, writers and readers carry
    // (the numbering of the original documents; 0 means "none").
    enum Number : std::uint32_t {
        ASCII = 1,
        JapaneseEUC = 3,
        UTF8 = 4,
        ISOLatin1 = 5,
        ShiftJIS = 8,
        ISOLatin2 = 9,
        UTF16 = 10, // with a byte-order mark; big-endian when there is none
        WindowsCP1251 = 11,
        WindowsCP1252 = 12,
        WindowsCP1253 = 13,
        WindowsCP1254 = 14,
        WindowsCP1250 = 15,
        ISO2022JP = 21,
        MacRoman = 30,
        UTF16BigEndian = 0x90000100,
        UTF16LittleEndian = 0x94000100,
        UTF32 = 0x8c000100,
        UTF32BigEndian = 0x98000100,
        UTF32LittleEndian = 0x9c000100,
    };

    // An ICU converter name or alias ("UTF-8", "macintosh", "windows-1252",
    // "cp1254", "ISO-8859-1"); nullopt when ICU knows no such converter.
    static std::optional<TextEncoding> fromName(QStringView name);
    // One of the numbers above; nullopt for any other number.
    static std::optional<TextEncoding> fromNumber(std::uint32_t number);

    static TextEncoding utf8();
    static TextEncoding ascii();
    static TextEncoding latin1();
    static TextEncoding macRoman();
    static TextEncoding windows1252();

    // The converter's canonical name ("UTF-8", "macos-0_2-10.2", "ibm-5348_P100-1997").
    const QString &name() const { return m_name; }

    // nullopt when the bytes are not valid text in this encoding. A UTF-8
    // byte-order mark is kept as U+FEFF; UTF-16 and UTF-32 take their
    // byte-order mark as such.
    std::optional<QString> decode(const QByteArray &bytes) const;
    // nullopt when the text holds a character this encoding cannot write.
    std::optional<QByteArray> encode(QStringView text) const;
    bool canEncode(QStringView text) const { return encode(text).has_value(); }

    friend bool operator==(const TextEncoding &a, const TextEncoding &b) { return a.m_name == b.m_name; }

private:
    explicit TextEncoding(QString canonicalName) : m_name(std::move(canonicalName)) {}

    QString m_name;
};

} // namespace mirvo
