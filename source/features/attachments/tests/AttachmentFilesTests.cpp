/*
 * Checks the helpers that turn an attachment's display name and source path into the name it is
 * stored under, and those that take paths apart. The parameterised test passes a display name, a
 * path and a fixed "UUID" to storedFileName, compares the whole result, then hands it to
 * isDirectFileName, so the two functions have to agree. The other tests cover the byte limit on
 * long names, where an extension starts, and which names isDirectFileName refuses.
 */
#include "QVTTransactionAttachmentFiles.h"

#include <gtest/gtest.h>

namespace Files = QVTTransactionAttachmentFiles;

struct StoredNameCase
{
    const char *displayName;
    const char *sourcePath;
    const char *expected;
};

class StoredFileNameTest : public ::testing::TestWithParam<StoredNameCase>
{
};

TEST_P(StoredFileNameTest, IsOneHarmlessComponent)
{
    const StoredNameCase &c = GetParam();
    const QString stored = Files::storedFileName(
        QString::fromUtf8(c.displayName), QString::fromUtf8(c.sourcePath), QStringLiteral("UUID"));
    EXPECT_EQ(stored.toStdString(), std::string(c.expected));
    EXPECT_TRUE(Files::isDirectFileName(stored));
}

// Each expected value is the cleaned name, a space, the UUID and the source's extension. An empty
// name therefore leaves a leading space, and a source without an extension leaves no trailing dot.
// Replacement goes character by character: in "../x" both dots and the slash turn into
// underscores, giving "___x".
INSTANTIATE_TEST_SUITE_P(Names, StoredFileNameTest,
    ::testing::Values(StoredNameCase { "receipt.png", "/in/receipt.png", "receipt UUID.png" },
        StoredNameCase { "receipt", "/in/receipt.png", "receipt UUID.png" },
        // Only the last extension goes; the source's is used.
        StoredNameCase { "archive.tar.gz", "/in/scan.PDF", "archive.tar UUID.PDF" },
        StoredNameCase { "", "/in/picture.png", " UUID.png" }, StoredNameCase { "notes", "/in/README", "notes UUID" },
        // A hidden file name keeps its dot as text, not as an extension.
        StoredNameCase { ".profile", "/in/.bashrc", "_profile UUID" },
        StoredNameCase { "../x", "/in/a.txt", "___x UUID.txt" }, StoredNameCase { "a/b", "/in/a.txt", "a_b UUID.txt" },
        StoredNameCase { "a\\b", "/in/a.txt", "a_b UUID.txt" },
        StoredNameCase { "tab\there\nline", "/in/a.txt", "tab_here_line UUID.txt" },
        StoredNameCase { "rtl\u202Efdp.exe", "/in/a.txt", "rtl_fdp UUID.txt" },
        StoredNameCase { "x",
            "/in/odd.e\x07"
            "xt",
            "x UUID.e_xt" }));

TEST(StoredFileName, LongNamesFitAFileNameWithoutCuttingACharacter)
{
    // Four bytes each in UTF-8, two UTF-16 units each.
    QString emoji;
    // 200 of these take 800 bytes in UTF-8, far over the 255 checked below.
    for (int i = 0; i < 200; ++i)
        emoji += QString::fromUtf8("\U0001F9FE");
    const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    // With the extension kept whole, the space, the 36-character UUID, the dot and 80 letters take
    // 118 bytes. That leaves 137, or 34 emoji and one odd byte, so a cut by plain byte count would
    // split a character.
    const QString stored = Files::storedFileName(emoji, QStringLiteral("/in/r.") + QString(80, QLatin1Char('e')), uuid);

    EXPECT_LE(stored.toUtf8().size(), 255);
    // Looks no further than the dot, so a shortened extension would pass too.
    EXPECT_TRUE(stored.contains(QLatin1Char(' ') + uuid + QLatin1Char('.')));
    // Whole characters only: the text survives a trip through UTF-8.
    EXPECT_EQ(QString::fromUtf8(stored.toUtf8()), stored);
    // Some of the name must be left; dropping it whole would meet the length limit as well.
    EXPECT_TRUE(stored.startsWith(QString::fromUtf8("\U0001F9FE")));
}

TEST(PathExtension, FollowsTheLastComponent)
{
    // The dot belongs to the folder, so it starts no extension.
    EXPECT_EQ(Files::pathExtension(QStringLiteral("a.b/c")), QString());
    EXPECT_EQ(Files::pathExtension(QStringLiteral("dir.d/file.txt")), QStringLiteral("txt"));
    EXPECT_EQ(Files::pathExtension(QStringLiteral("ends.")), QString());
    EXPECT_EQ(Files::deletingPathExtension(QStringLiteral("dir.d/file.txt")), QStringLiteral("dir.d/file"));
    // A leading dot starts a hidden name, not an extension, so nothing is removed.
    EXPECT_EQ(Files::deletingPathExtension(QStringLiteral(".hidden")), QStringLiteral(".hidden"));
}

TEST(DirectFileName, AcceptsPlainNamesOnly)
{
    for (const char *id : { "receipt 0F8F.png", " UUID.png", "..a", "a..b" })
        EXPECT_TRUE(Files::isDirectFileName(QString::fromLatin1(id))) << id;
    for (const char *id : { "", ".", "..", "../x", "a/b", "/abs", "a\\b" })
        EXPECT_FALSE(Files::isDirectFileName(QString::fromLatin1(id))) << id;
    // Built from QChar(0) because a plain C string would end at the null character and test just
    // "a".
    EXPECT_FALSE(Files::isDirectFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}
