/*
 * Qt Test cases for the platform file layer: Pascal-string binary streams, line-based text
 * streams, guarded whole-file reads that refuse oversized and non-regular files, saves that
 * replace a file only on commit, LineFile edits, removal of leftovers from interrupted saves and
 * copies, FolderItem listing, renaming and moving, and Mac type and creator codes from extended
 * attributes or AppleDouble sidecars. Qt Test calls init() before each test function, and it gives
 * that test a fresh temporary folder. The helpers below write and read raw bytes in that folder.
 * Most tests end by comparing the folder's full listing, so a stray hidden temporary file makes
 * the test fail.
 */
#include "platform/BinaryStream.h"
#include "platform/FolderItem.h"
#include "platform/LineFile.h"
#include "platform/SharedFile.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"
#include "support/FileBytes.h"
#include "support/FileSystems.h"

#include <QtTest>

#include <csignal>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#if __has_include("support/Sandbox.h")
#include "support/Sandbox.h"
// Set only when the sandbox support header exists; it selects QUILLORY_TEST_MAIN instead of
// QTEST_MAIN at the end of the file.
#define QUILLORY_HAVE_SANDBOX 1
#endif

using namespace platform;

namespace {

// Creates or truncates the file. A failed open or short write fails the test, but QVERIFY and
// QCOMPARE only return from this helper, so the caller keeps running with the test already marked
// failed.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns the "<missing>" marker instead of an empty array, so a missing file never compares equal
// to an expected empty content.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Lists every entry, including hidden and system ones but not "." and "..", sorted by name. Save
// temporaries start with a dot, so they show up in this list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Lines read the way the program's readers loop: one read before the first end test.
QStringList readLines(const QString &path)
{
    // Because the end test comes after the read, an empty file yields one empty string rather than
    // none; the "empty file" row of textLines depends on this.
    QStringList lines;
    TextInputStream in(path);
    if (!in.isOpen())
        return {QStringLiteral("<not open>")};
    do
        lines << in.readLine();
    while (!in.eof());
    return lines;
}

// Four bytes, most significant first; for example 9 becomes 00 00 00 09.
QByteArray bigEndian32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A small AppleDouble sidecar: Finder info with the given codes and a resource fork of
// `forkLength` bytes.
QByteArray appleDouble(const QByteArray &typeAndCreator, quint32 forkLength)
{
    // Layout: two 4-byte header words, 16 zero bytes, a 2-byte entry count, two 12-byte
    // descriptors (id, offset, length), then the 32 bytes of Finder info and the fork bytes. With
    // forkLength 100 the result is 50 + 32 + 100 = 182 bytes.
    QByteArray file;
    file += bigEndian32(0x00051607);
    file += bigEndian32(0x00020000);
    file += QByteArray(16, '\0');
    file += char(0);
    file += char(2); // two entries
    // The fixed part is 4 + 4 + 16 + 2 = 26 bytes, and two descriptors add 24, so the Finder info
    // starts at byte 50 and the fork at byte 82.
    const quint32 finderOffset = 26 + 2 * 12;
    file += bigEndian32(9) + bigEndian32(finderOffset) + bigEndian32(32);
    file += bigEndian32(2) + bigEndian32(finderOffset + 32) + bigEndian32(forkLength);
    // Pads or cuts the codes to exactly 32 bytes; "FFILDMOV" fills the first 8 bytes and is
    // followed by 24 zeros.
    file += (typeAndCreator + QByteArray(32, '\0')).left(32);
    file += QByteArray(forkLength, 'r');
    return file;
}

using testsupport::FileSizeLimit;

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows that QFETCH reads in
// the slot of the same name.
class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void pascalStringsRoundTrip_data();
    void pascalStringsRoundTrip();
    void pascalStringCutAtCharacter_data();
    void pascalStringCutAtCharacter();
    void pascalStringsReadSafely_data();
    void pascalStringsReadSafely();
    void readOnlyFileLoads();
    void guardedReader_data();
    void guardedReader();
    void sizeLimitsAreSaidInUnits_data();
    void sizeLimitsAreSaidInUnits();
    void streamsSayWhyTheyRefuse();
    void notUtf8LinesKeepTheirBytes();

    void wholeFileWriteKeepsOldFileOnFailure();
    void wholeFileWriteLeavesNoTemporaryFile();
    void wholeFileWriteLeavesWhatTookTheNameMeanwhile_data();
    void wholeFileWriteLeavesWhatTookTheNameMeanwhile();
    void writerDroppedWithoutCloseKeepsOldFile_data();
    void writerDroppedWithoutCloseKeepsOldFile();
    void textLines_data();
    void textLines();
    void appendLine_data();
    void appendLine();
    void lineFileWritesOnlyAnEdit_data();
    void lineFileWritesOnlyAnEdit();
    void saveTemporaryNameAndPermissions();
    void saveAndLinks_data();
    void saveAndLinks();
    void aFolderThatIsNoFolderIsNamed_data();
    void aFolderThatIsNoFolderIsNamed();
    void leftoversGoButNotASaveInProgress();
    void leftoverNamesAreExact_data();
    void leftoverNamesAreExact();

    void itemsInNameOrderHiddenLast();
    void renameRefusesUnsafeNames_data();
    void renameRefusesUnsafeNames();
    void renameAndMoveNeverOverwrite();
    void moveAcrossDevices();
    void copyAcrossDevicesHasTheProgramsName();

    void macTypeFromExtendedAttribute();
    void macTypeFromAppleDoubleSidecar();
    void standardFolders();

private:
    // Replaced in every init(). Destroying the previous QTemporaryDir removes the previous test's
    // folder, so no state carries over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Joins a name under the current test's folder. The name is not checked, so "sub/name" gives a
    // nested path.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

// A failed creation fails only the test that is about to run, because init() runs again before the
// next one.
void TestFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The "255 bytes" row is the longest string a single length byte can describe, so it must come
// back whole.
void TestFiles::pascalStringsRoundTrip_data()
{
    QTest::addColumn<QStringList>("strings");
    QTest::newRow("preferences") << QStringList{"24", "true", "FALSE", "Find fonts fast with Quillory.",
                                                "60", "false", "true"};
    QTest::newRow("empty strings") << QStringList{"", "", "x", ""};
    QTest::newRow("unicode") << QStringList{"Ünïcødé ☃", "日本語", "😀 emoji"};
    QTest::newRow("255 bytes") << QStringList{QString(255, u'a'), "after"};
}

// After every string has been read back, the stream is at its end and one more read returns an
// empty string instead of failing.
void TestFiles::pascalStringsRoundTrip()
{
    QFETCH(QStringList, strings);
    const QString file = path("Quillory Prefs");
    {
        BinaryOutputStream out(file);
        QVERIFY(out.isOpen());
        for (const QString &s : strings)
            out.writePString(s);
        QVERIFY(out.close());
    }
    BinaryInputStream in(file);
    QVERIFY(in.isOpen());
    for (const QString &s : strings)
        QCOMPARE(in.readPString(), s);
    QVERIFY(in.eof());
    QCOMPARE(in.readPString(), QString());
}

// Each row's text encodes to at least 300 UTF-8 bytes; `expected` is the longest run of whole
// characters that fits in 255 bytes.
void TestFiles::pascalStringCutAtCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // 300 bytes of two-byte characters: byte 255 would split one.
    QTest::newRow("two-byte") << QString(150, u'é') << QString(127, u'é');
    // One byte and then three-byte characters: 1 + 3 * 84 = 253 bytes fit.
    QTest::newRow("three-byte") << QStringLiteral("a") + QString(100, u'€')
                                << QStringLiteral("a") + QString(84, u'€');
    // 75 four-byte characters are 300 bytes; 64 would need 256, so 63 is the most that fits.
    QString emoji;
    for (int i = 0; i < 75; ++i)
        emoji += QStringLiteral("😀");
    QString fitting;
    for (int i = 0; i < 63; ++i)
        fitting += QStringLiteral("😀");
    QTest::newRow("four-byte") << emoji << fitting; // 63 * 4 = 252 bytes
    QTest::newRow("ascii 300") << QString(300, u'x') << QString(255, u'x');
}

void TestFiles::pascalStringCutAtCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Guards that every row really goes over the 255-byte limit, so the test cannot pass without a
    // cut.
    QVERIFY(text.toUtf8().size() >= 300);

    const QByteArray encoded = encodePString(text);
    // The length byte must equal the payload actually written; in the two-byte row both are 254.
    QCOMPARE(int(quint8(encoded.at(0))), int(encoded.size() - 1));
    QVERIFY(encoded.size() - 1 <= 255);

    const QString file = path("cut");
    {
        BinaryOutputStream out(file);
        out.writePString(text);
        // A string written after the cut one must still read back correctly, which shows the
        // length byte and the cut payload agree in the file.
        out.writePString(QStringLiteral("next"));
        QVERIFY(out.close());
    }
    BinaryInputStream in(file);
    QCOMPARE(in.readPString(), expected);
    QCOMPARE(in.readPString(), QStringLiteral("next"));
}

// `bytes` is the whole file and `reads` is each successive readPString result. Reads past the end
// return empty strings.
void TestFiles::pascalStringsReadSafely_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("reads");

    QTest::newRow("empty file") << QByteArray() << QStringList{"", ""};
    // The length byte claims 10 bytes but only 3 follow; the read returns the 3 that exist and the
    // next read returns empty.
    QTest::newRow("length past end") << QByteArray("\x0A" "abc") << QStringList{"abc", ""};
    QTest::newRow("one string then end") << QByteArray("\x03" "abc") << QStringList{"abc", "", ""};
    QTest::newRow("length byte alone") << QByteArray("\x05") << QStringList{"", ""};
    // The explicit size 4 keeps the leading zero byte, where the text literal would otherwise end.
    QTest::newRow("zero length") << QByteArray("\x00\x02" "ok", 4) << QStringList{"", "ok", ""};
    QTest::newRow("utf-8") << QByteArray("\x05" "Caf\xC3\xA9") << QStringList{"Café", ""};
    // Bytes that are not valid UTF-8 are decoded to the characters given in the expected list,
    // string by string.
    QTest::newRow("mac roman") << QByteArray("\x04" "Caf\x8E" "\x03" "\xA5\xDB\xF0")
                               << QStringList{"Café", "•€\uF8FF", ""};
}

// Every row ends with the stream at its end, whatever the length bytes claimed.
void TestFiles::pascalStringsReadSafely()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, reads);
    const QString file = path("prefs");
    writeBytes(file, bytes);

    BinaryInputStream in(file);
    QVERIFY(in.isOpen());
    for (const QString &expected : reads)
        QCOMPARE(in.readPString(), expected);
    QVERIFY(in.eof());
}

// A file without write permission still opens for reading. A missing file reports not open and at
// end, and its reads return empty strings without any error.
void TestFiles::readOnlyFileLoads()
{
    const QString file = path("locked");
    writeBytes(file, QByteArray("\x02" "30"));
    // Owner and group get read access only, so any attempt to open with write access would fail
    // here.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    BinaryInputStream in(file);
    QVERIFY(in.isOpen());
    QCOMPARE(in.readPString(), QStringLiteral("30"));

    BinaryInputStream missing(path("nothing here"));
    QVERIFY(!missing.isOpen());
    QVERIFY(missing.eof());
    QCOMPARE(missing.readPString(), QString());
}

// `kind` selects the setup in guardedReader, `status` is the expected FileRead status stored as an
// int, `reason` is the expected start of the refusal text, and `bytes` is the expected content.
// The test passes a limit of 64 bytes.
void TestFiles::guardedReader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("bytes");
    const int read = int(FileRead::Status::Read);
    const int refused = int(FileRead::Status::Refused);
    const int missing = int(FileRead::Status::Missing);
    QTest::newRow("regular file") << "regular" << read << "" << QByteArray("one\ntwo\n");
    QTest::newRow("empty file") << "empty" << read << "" << QByteArray();
    QTest::newRow("link to a regular file") << "link" << read << "" << QByteArray("one\ntwo\n");
    // A 64-byte file at a 64-byte limit is read, while the 65-byte "over limit" row is refused, so
    // the limit includes its own size.
    QTest::newRow("exactly the limit") << "at limit" << read << "" << QByteArray(64, 'x');
    QTest::newRow("nothing there") << "missing" << missing << "" << QByteArray();
    QTest::newRow("named pipe") << "pipe" << refused << "not a regular file (a named pipe)" << QByteArray();
    QTest::newRow("link to a named pipe") << "link to pipe" << refused << "not a regular file (a named pipe)"
                                          << QByteArray();
    QTest::newRow("link to /dev/zero") << "dev zero" << refused << "not a regular file (a device)" << QByteArray();
    QTest::newRow("folder") << "folder" << refused << "not a regular file (a folder)" << QByteArray();
    QTest::newRow("dangling link") << "dangling" << refused << "a link to nothing" << QByteArray();
    QTest::newRow("over the limit") << "over limit" << refused << "larger than 64 bytes" << QByteArray();
    // The last two reasons are the system's error texts for the failed open, not texts that the
    // reader builds.
    QTest::newRow("unreadable") << "unreadable" << refused << "Permission denied" << QByteArray();
    QTest::newRow("under a file") << "under file" << refused << "Not a directory" << QByteArray();
}

// A refusal names the limit as the README does: whole mebibytes and kibibytes in their unit.
void TestFiles::sizeLimitsAreSaidInUnits_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a group file's 4 MiB") << qint64(4 * 1024 * 1024) << "larger than 4 MiB";
    QTest::newRow("the settings' 64 KiB") << qint64(64 * 1024) << "larger than 64 KiB";
    // 1536 bytes is one and a half KiB, not a whole unit, so the limit is given in bytes.
    QTest::newRow("no whole unit") << qint64(1536) << "larger than 1536 bytes";
    QTest::newRow("under a kibibyte") << qint64(64) << "larger than 64 bytes";
}

void TestFiles::sizeLimitsAreSaidInUnits()
{
    QFETCH(qint64, limit);
    QFETCH(QString, reason);
    // tooLargeReason takes only the limit and does not read any file.
    QCOMPARE(platform::tooLargeReason(limit), reason);
}

void TestFiles::guardedReader()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QByteArray, bytes);
    // `target` is used by the rows that need a second entry: a link's destination or the regular
    // file that a path is asked beneath.
    const QString file = path("the file");
    const QString target = path("target");
    if (kind == "regular" || kind == "empty") {
        writeBytes(file, bytes);
    } else if (kind == "link") {
        writeBytes(target, bytes);
        QVERIFY(QFile::link(target, file));
    } else if (kind == "at limit") {
        writeBytes(file, bytes);
    } else if (kind == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == "link to pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        QVERIFY(QFile::link(target, file));
    } else if (kind == "dev zero") {
        // A link to a character device that never reaches an end of file; without the refusal the
        // whole-file read would not return.
        QVERIFY(QFile::link("/dev/zero", file));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(file));
    } else if (kind == "dangling") {
        // The link points to "gone", which is never created.
        QVERIFY(QFile::link(path("gone"), file));
    } else if (kind == "over limit") {
        writeBytes(file, QByteArray(65, 'x'));
    } else if (kind == "unreadable") {
        writeBytes(file, "secret");
        // Clears every permission bit, so only a reader that ignores permissions could open the
        // file.
        QVERIFY(QFile::setPermissions(file, {}));
    } else if (kind == "under file") {
        writeBytes(target, "a file, not a folder");
    }
    // For "under file" the path continues below a regular file, so the open fails with the
    // system's "Not a directory" error.
    const QString asked = kind == "under file" ? target + "/the file" : file;

    // Permissions bind the superuser as well.
    testsupport::PermissionsBind bind;
    // If permissions cannot be made to bind, the "unreadable" row would be read, so the test stops
    // here.
    QVERIFY(bind.ok());
    // Each case answers at once: a pipe or a device that blocked or never ended would hang here.
    const FileRead result = readWholeFile(asked, 64);
    QCOMPARE(int(result.status), status);
    // A reason must be present exactly when one is expected, and it only has to start with the
    // expected text because the system texts may carry more after it.
    QCOMPARE(result.reason.isEmpty(), reason.isEmpty());
    QVERIFY2(reason.isEmpty() || result.reason.startsWith(reason), qPrintable(result.reason));
    // Refused and missing reads give empty bytes, so a refusal returns no partial content.
    QCOMPARE(result.bytes, bytes);

    // The partial reader takes the same checks (it has no limit: it reads only parts).
    if (kind == "over limit")
        return;
    QFile opened;
    QString why;
    // openRegularFile must return the same status and the same reason text as readWholeFile, and
    // it leaves the QFile open only when the status is Read.
    QCOMPARE(int(openRegularFile(asked, opened, &why)), status);
    QCOMPARE(why, result.reason);
    QCOMPARE(opened.isOpen(), status == int(FileRead::Status::Read));
    if (opened.isOpen())
        QCOMPARE(opened.readAll(), bytes);
}

// Each stream kind must report a status and a reason, not just a failed open. This covers named
// pipes, files over a limit, missing files and saves that cannot start.
void TestFiles::streamsSayWhyTheyRefuse()
{
    const QString pipe = path("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    TextInputStream text;
    QVERIFY(!text.open(pipe));
    QCOMPARE(text.status(), FileRead::Status::Refused);
    QCOMPARE(text.reason(), QStringLiteral("not a regular file (a named pipe)"));
    QVERIFY(text.eof());

    const QString big = path("big");
    writeBytes(big, QByteArray(300, 'x'));
    BinaryInputStream binary;
    // The same 300-byte file is refused with a 256-byte limit and opens with a 300-byte limit, so
    // the limit is passed on each open call.
    QVERIFY(!binary.open(big, 256));
    QCOMPARE(binary.status(), FileRead::Status::Refused);
    QCOMPARE(binary.reason(), QStringLiteral("larger than 256 bytes"));
    QVERIFY(binary.open(big, 300));

    TextInputStream none(path("none"));
    QCOMPARE(none.status(), FileRead::Status::Missing);

    // A save into a folder that is not there names the system's reason.
    TextOutputStream out;
    // Opening a save in a folder that does not exist fails at open, and errorString carries the
    // system's reason.
    QVERIFY(!out.open(path("no folder/file")));
    QVERIFY(!out.errorString().isEmpty());
    QString error;
    // writeLines reports the same text through its error argument as the stream gives for the same
    // path.
    QVERIFY(!writeLines(path("no folder/file"), {"x"}, &error));
    QCOMPARE(error, out.errorString());
    {
        // The limit is scoped to this block, so later tests write without it.
        FileSizeLimit limit(4);
        QVERIFY(!writeLines(path("full"), {"more than four bytes"}, &error));
        // A save that goes over the file-size limit reports the system's text for EFBIG.
        QCOMPARE(error, systemErrorText(EFBIG));
    }
}

void TestFiles::notUtf8LinesKeepTheirBytes()
{
    // The input mixes CRLF, LF, an empty line, a byte that is not UTF-8 and a valid UTF-8 line.
    const QByteArray bytes("caf\xE9 au lait\r\nplain\n\ncaf\xC3\xA9\n");
    // nonEmptyLines splits at LF and CRLF, drops empty lines and keeps every other byte as read.
    const QList<QByteArray> lines = nonEmptyLines(bytes);
    QCOMPARE(lines, (QList<QByteArray>{"caf\xE9 au lait", "plain", "caf\xC3\xA9"}));
    // A line kept as it was read is written as its bytes; a changed one as UTF-8.
    QCOMPARE(lineBytes(decodeLine(lines[0]), lines[0]), lines[0]);
    QCOMPARE(lineBytes(decodeLine(lines[2]), lines[2]), lines[2]);
    // Text that differs from the decoding of the original bytes is written as UTF-8, as is a line
    // with no original at all.
    QCOMPARE(lineBytes(QStringLiteral("café"), lines[0]), QByteArray("caf\xC3\xA9"));
    QCOMPARE(lineBytes(QStringLiteral("new"), QByteArray()), QByteArray("new"));

    const QString file = path("lines");
    // Each line is written followed by LF, so the CRLF of the first input line becomes LF and the
    // dropped empty line stays dropped.
    QVERIFY(writeLineBytes(file, lines));
    QCOMPARE(readBytes(file), QByteArray("caf\xE9 au lait\nplain\ncaf\xC3\xA9\n"));
}

void TestFiles::wholeFileWriteKeepsOldFileOnFailure()
{
    // Both old files exist before the save, so a failed save can be checked against their exact
    // old bytes.
    const QString text = path("FavoriteFontFolders");
    const QString binary = path("Quillory Prefs");
    writeBytes(text, "old line\n");
    writeBytes(binary, "\x03old");
    const QString longLine(4000, u'x');
    {
        // 50 lines of 4000 characters, or 50 strings of 256 bytes (12800 bytes), go well past 1024
        // bytes.
        FileSizeLimit limit(1024);
        TextOutputStream out(text);
        QVERIFY(out.isOpen());
        for (int i = 0; i < 50; ++i)
            out.writeLine(longLine);
        // close reports the failed save instead of leaving a truncated file under the name.
        QVERIFY(!out.close());

        BinaryOutputStream bin(binary);
        QVERIFY(bin.isOpen());
        for (int i = 0; i < 50; ++i)
            bin.writePString(QString(255, u'y'));
        QVERIFY(!bin.close());
    }
    QCOMPARE(readBytes(text), QByteArray("old line\n"));
    QCOMPARE(readBytes(binary), QByteArray("\x03old"));
    // Only the two original names remain, so each failed save removed its temporary file.
    QCOMPARE(entries(m_dir->path()), (QStringList{"FavoriteFontFolders", "Quillory Prefs"}));

    // A stream that is cancelled keeps the old file too.
    {
        TextOutputStream out(text);
        out.writeLine(QStringLiteral("new"));
        // After cancel, the stream's destruction must not save what was written.
        out.cancel();
    }
    QCOMPARE(readBytes(text), QByteArray("old line\n"));

    // A target whose folder is missing cannot be opened and creates nothing.
    TextOutputStream nowhere(path("missing/file"));
    QVERIFY(!nowhere.isOpen());
    QVERIFY(!nowhere.close());
    // The refused open created neither the missing folder nor any temporary file.
    QCOMPARE(entries(m_dir->path()).size(), 2);
}

void TestFiles::wholeFileWriteLeavesNoTemporaryFile()
{
    const QString file = path("QuilloryFavorites");
    // The old content is longer than the new one, so any old bytes left after the new ones would
    // show in the comparison.
    writeBytes(file, "a much longer old content\nsecond\nthird\n");
    {
        TextOutputStream out(file);
        out.writeLine(QStringLiteral("one"));
        out.writeLine(QStringLiteral("twö"));
        QVERIFY(out.close());
    }
    // "twö" is written as UTF-8, with ö as the two bytes C3 B6, and each line ends with LF.
    QCOMPARE(readBytes(file), QByteArray("one\ntw\xC3\xB6\n"));
    QCOMPARE(entries(m_dir->path()), QStringList{"QuilloryFavorites"});

    const QString prefs = path("Quillory Prefs");
    BinaryOutputStream out(prefs);
    out.writePString(QStringLiteral("24"));
    out.setMacTypeAndCreator(QStringLiteral("typr"), QStringLiteral("tyff"));
    // commit is a second way to finish a binary stream; the type and creator set before it must be
    // readable from the file afterwards.
    QVERIFY(out.commit());
    QCOMPARE(readBytes(prefs), QByteArray("\x02" "24"));
    QCOMPARE(FolderItem(prefs).macType(), QStringLiteral("typr"));
    QCOMPARE(FolderItem(prefs).macCreator(), QStringLiteral("tyff"));
    // The sort puts "Quillory Prefs" first because a space sorts before 'F'.
    QCOMPARE(entries(m_dir->path()), (QStringList{"Quillory Prefs", "QuilloryFavorites"}));
}

void TestFiles::wholeFileWriteLeavesWhatTookTheNameMeanwhile_data()
{
    QTest::addColumn<bool>("existed"); // a file stood at the name when the save began
    QTest::addColumn<bool>("pipe");    // a named pipe takes the name meanwhile, else a folder
    QTest::newRow("new file, then a named pipe") << false << true;
    QTest::newRow("old file replaced by a named pipe") << true << true;
    QTest::newRow("new file, then a folder") << false << false;
}

// While a save is written (a long print), another program puts a named pipe or a folder at its
// name: the save is refused with the reason, what took the name stays, and no temporary file is
// left.
void TestFiles::wholeFileWriteLeavesWhatTookTheNameMeanwhile()
{
    QFETCH(bool, existed);
    QFETCH(bool, pipe);
    const QString file = path("list.pdf");
    if (existed)
        writeBytes(file, "old");
    WholeFileWriter writer;
    QVERIFY(writer.open(file));
    // The new bytes are already in the writer's temporary file before anything takes the target
    // name.
    QVERIFY(writer.write("%PDF-1.4 new"));
    // An old file must be removed first, because mkfifo and mkdir both fail on a name that is in
    // use.
    QVERIFY(!existed || QFile::remove(file));
    const QByteArray native = QFile::encodeName(file);
    QCOMPARE(pipe ? ::mkfifo(native.constData(), 0644) : ::mkdir(native.constData(), 0755), 0);
    // commit looks at what stands at the name now, not at the start of the save, and refuses to
    // replace a pipe or a folder.
    QVERIFY(!writer.commit());
    QCOMPARE(writer.errorString(), pipe ? QStringLiteral("not a regular file (a named pipe)")
                                        : QStringLiteral("not a regular file (a folder)"));
    struct stat there;
    // lstat does not follow links, so it checks what stands at the name itself; the pipe or folder
    // must still be there.
    QCOMPARE(::lstat(native.constData(), &there), 0);
    QVERIFY(pipe ? S_ISFIFO(there.st_mode) : S_ISDIR(there.st_mode));
    // Only the name the save wanted is left, so the refused commit removed its temporary file.
    QCOMPARE(entries(m_dir->path()), QStringList{"list.pdf"});
}

void TestFiles::writerDroppedWithoutCloseKeepsOldFile_data()
{
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("reopened"); // opened again on another file instead of closed
    QTest::newRow("text, destroyed") << false << false;
    QTest::newRow("binary, destroyed") << true << false;
    QTest::newRow("text, opened again") << false << true;
    QTest::newRow("binary, opened again") << true << true;
}

// Only an explicit close commits: a writer that returns early, throws or is reused leaves the
// old file byte for byte, and no temporary file.
void TestFiles::writerDroppedWithoutCloseKeepsOldFile()
{
    QFETCH(bool, binary);
    QFETCH(bool, reopened);
    const QString file = path("Quillory Prefs");
    const QString other = path("other");
    // The explicit length of 15 keeps every byte of the old content: a length byte, CRLF and a
    // byte that is not UTF-8, so any rewrite would show.
    const QByteArray old("\x03old\r\nline two\xff", 15);
    writeBytes(file, old);
    {
        std::unique_ptr<TextOutputStream> text;
        std::unique_ptr<BinaryOutputStream> bin;
        if (binary) {
            bin = std::make_unique<BinaryOutputStream>(file);
            QVERIFY(bin->isOpen());
            bin->writePString(QString(200, u'n'));
            // Opening the writer on another file abandons the save in progress on the first one.
            if (reopened)
                QVERIFY(bin->open(other));
        } else {
            text = std::make_unique<TextOutputStream>(file);
            QVERIFY(text->isOpen());
            text->writeLine(QString(200, u'n'));
            if (reopened)
                QVERIFY(text->open(other));
        }
    }
    // The old content survives byte for byte whichever way the writer was dropped.
    QCOMPARE(readBytes(file), old);
    // The file opened again was not closed either: it was never created.
    QCOMPARE(entries(m_dir->path()), QStringList{"Quillory Prefs"});
}

// Each of CR, LF and CRLF ends one line. LF followed by CR is two ends, so an empty line comes
// between. A leading byte order mark is dropped, and a line that is not UTF-8 is decoded on its
// own.
void TestFiles::textLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("no final line end") << QByteArray("Fonts#@#/f") << QStringList{"Fonts#@#/f"};
    QTest::newRow("empty lines kept") << QByteArray("a\n\n\r\n\rb") << QStringList{"a", "", "", "", "b"};
    // CRLF counts as one end only in that order; in "a\n\rb" the LF ends "a" and the CR ends an
    // empty line.
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // Matches readLines' read-before-test loop: an empty file gives one empty line, and so does a
    // file holding only "\n".
    QTest::newRow("empty file: one empty read") << QByteArray() << QStringList{""};
    QTest::newRow("only a line end") << QByteArray("\n") << QStringList{""};
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFx\n") << QStringList{"x"};
    QTest::newRow("utf-8") << QByteArray("Caf\xC3\xA9\n") << QStringList{"Café"};
    QTest::newRow("mac roman line") << QByteArray("ok\nCaf\x8E\n") << QStringList{"ok", "Café"};
}

// Every row is read, written back through TextOutputStream and read again. For the empty-file row
// the single empty line is written as "\n", which reads back as the same single empty line.
void TestFiles::textLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString file = path("lines");
    writeBytes(file, bytes);
    QCOMPARE(readLines(file), lines);

    // Written back, the lines end with LF and read the same.
    {
        TextOutputStream out(file);
        for (const QString &line : lines)
            out.writeLine(line);
        QVERIFY(out.close());
    }
    QCOMPARE(readLines(file), lines);
    // Every line is written with LF, so the rewritten file has no CR even when the input used CR
    // or CRLF.
    QVERIFY(!readBytes(file).contains('\r'));
}

void TestFiles::appendLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Appending adds an LF first only when the file ends without a line end. A CR ending counts as
    // a line end, so the "after CR" row gets no LF before "Times".
    QTest::newRow("after line end") << QByteArray("Arial\n") << QByteArray("Arial\nTimes\n");
    QTest::newRow("last line without end") << QByteArray("Arial") << QByteArray("Arial\nTimes\n");
    QTest::newRow("after CR") << QByteArray("Arial\r") << QByteArray("Arial\rTimes\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("Times\n");
}

void TestFiles::appendLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString file = path("My Group");
    writeBytes(file, before);
    {
        // Append mode adds to the existing content instead of replacing the whole file.
        TextOutputStream out(file, TextOutputStream::Mode::Append);
        QVERIFY(out.isOpen());
        out.writeLine(QStringLiteral("Times"));
        QVERIFY(out.close());
    }
    QCOMPARE(readBytes(file), after);

    // A missing file is created.
    const QString fresh = path("New Group");
    // Append mode on a missing file creates it.
    TextOutputStream out(fresh, TextOutputStream::Mode::Append);
    out.writeLine(QStringLiteral("Times"));
    QVERIFY(out.close());
    QCOMPARE(readBytes(fresh), QByteArray("Times\n"));
}

void TestFiles::lineFileWritesOnlyAnEdit_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("drop");          // index of a line the user removed, -1 for none
    QTest::addColumn<QByteArrayList>("add"); // lines the user added (UTF-8)
    QTest::addColumn<QByteArray>("after");   // empty: the file is not written at all

    // 4096 random bytes from a fixed seed, so every run gets the same content.
    QByteArray random(4096, '\0');
    QRandomGenerator generator(27);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    // Three lines of random bytes and a blank line.
    random.replace('\n', 'n').replace('\r', 'r');
    // The ends at 1000, 1001 and 3000 give a 1000-byte line, an empty line, a 1998-byte line and a
    // 1095-byte last line with no final end.
    random[1000] = '\n';
    random[1001] = '\n';
    random[3000] = '\n';

    const QByteArrayList none;
    // The rows with an empty `after` are left as they are: unusual endings, extra fields, Latin-1
    // bytes, random bytes and a byte order mark must not cause a write.
    QTest::newRow("CRLF, blank line, third field") << QByteArray("Fonts#@#/tmp#@#extra\r\n\nPlain line\n") << -1 << none
                                                   << QByteArray();
    QTest::newRow("Latin-1 and a site without separator")
        << QByteArray("Caf\xe9 site\nGood###http://good.example\n") << -1 << none << QByteArray();
    QTest::newRow("random bytes") << random << -1 << none << QByteArray();
    QTest::newRow("no final line end, byte order mark") << QByteArray("\xEF\xBB\xBF" "a\rb") << -1 << none
                                                        << QByteArray();
    // A file with CRLF endings keeps CRLF on every line it writes, and the empty line is not
    // written back.
    QTest::newRow("CRLF file gains a line") << QByteArray("a#@#x#@#extra\r\n\r\nb\r\n") << -1
                                            << QByteArrayList{"Caf\xC3\xA9"}
                                            << QByteArray("a#@#x#@#extra\r\nb\r\nCaf\xC3\xA9\r\n");
    // The empty line is not among the held lines, so index 1 is "gone". The Latin-1 line and the
    // 0xFF byte come back exactly.
    QTest::newRow("Latin-1 line kept when another goes") << QByteArray("Caf\xe9\ngone\n\nlast\xff\n") << 1 << none
                                                         << QByteArray("Caf\xe9\nlast\xff\n");
    // Held lines are the three non-empty ones, and dropping index 0 leaves bytes 1002 to 2999 and
    // 3001 to the end. Each is written with LF, because the random row has no CRLF.
    QTest::newRow("random bytes, a line removed") << random << 0 << none
                                                  << random.mid(1002, 1998) + '\n' + random.mid(3001) + '\n';
    QTest::newRow("missing file, a line added") << QByteArray() << -1 << QByteArrayList{"new"}
                                                << QByteArray("new\n");
}

// Lines nobody edited go back byte for byte; a file nobody edited is not written at all.
void TestFiles::lineFileWritesOnlyAnEdit()
{
    QFETCH(QByteArray, before);
    QFETCH(int, drop);
    QFETCH(QByteArrayList, add);
    QFETCH(QByteArray, after);
    const QString file = path("FavoriteFontFolders");
    if (!before.isEmpty()) {
        // With an empty `before` no file is made, which is how the "missing file" row is set up.
        writeBytes(file, before);
        // A file that testsupport::looksUnfinished flags is aged first, because the read below
        // must report it as Read.
        if (testsupport::looksUnfinished(before))
            QVERIFY(testsupport::ageFile(file));
    }
    // Records the inode so the unchanged case can show the file was never replaced. For a missing
    // file stat fails and the zeroed struct is not used.
    struct stat old{};
    ::stat(QFile::encodeName(file).constData(), &old);

    const LineFile lines(file);
    // A file the user had before reads whole at once, whether or not it ends at a line end.
    QCOMPARE(lines.read(3 * platform::shared::kLongSettleMs).status,
             before.isEmpty() ? LineFile::Read::Status::Missing : LineFile::Read::Status::Read);
    // The callback edits the held lines in place and returns true to go on with the edit.
    const LineFile::Edit edit = lines.edit([&](QList<QByteArray> &held) {
        if (drop >= 0)
            held.removeAt(drop);
        held += add;
        return true;
    });

    if (after.isEmpty()) {
        QCOMPARE(edit.status, LineFile::Edit::Status::Unchanged);
        QCOMPARE(readBytes(file), before);
        struct stat now{};
        ::stat(QFile::encodeName(file).constData(), &now);
        // The same inode shows that no temporary file was renamed over the name, not just that the
        // bytes match.
        QCOMPARE(now.st_ino, old.st_ino);
    } else {
        QCOMPARE(edit.status, LineFile::Edit::Status::Landed);
        QCOMPARE(readBytes(file), after);
        // The lines the edit reports equal what a fresh read finds in the file.
        QCOMPARE(edit.lines, lines.read().lines);
        // What was written is what is held now: the same lines again are no change.
        const QList<QByteArray> written = edit.lines;
        // The comma expression assigns the written lines and then returns true. Holding the same
        // lines again counts as no change.
        QCOMPARE(lines.edit([&written](QList<QByteArray> &held) { return held = written, true; }).status,
                 LineFile::Edit::Status::Unchanged);
    }
    // A file exists unless the row began without one and wrote nothing, and in neither case is
    // there a second entry.
    QCOMPARE(entries(m_dir->path()).size(), before.isEmpty() && after.isEmpty() ? 0 : 1);
}

// A save's temporary file is hidden and named as no user's file is; the target keeps its
// permissions and a new file gets the umask's.
void TestFiles::saveTemporaryNameAndPermissions()
{
    const QString file = path("Logos");
    const QString lookalike = path("Logos.2024v2");
    writeBytes(file, "old\n");
    writeBytes(lookalike, "a group\n");
    // Sets permissions 0640 on the target, which the save must keep.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    {
        TextOutputStream out(file);
        out.writeLine(QStringLiteral("new"));
        const QStringList during = entries(m_dir->path());
        // During the save the folder holds the target, the lookalike and the save's temporary
        // file.
        QCOMPARE(during.size(), 3);
        // The temporary file sorts first in the listing, and its name starts with the save prefix.
        QVERIFY(during.first().startsWith(QLatin1String(kSaveTempPrefix)));
        // sizeof counts the prefix's terminating NUL, hence the minus one; the name is the prefix
        // plus exactly six characters.
        QCOMPARE(during.first().size(), qsizetype(sizeof kSaveTempPrefix - 1 + 6));
        QVERIFY(out.close());
    }
    QCOMPARE(entries(m_dir->path()), (QStringList{"Logos", "Logos.2024v2"}));
    QCOMPARE(readBytes(file), QByteArray("new\n"));
    // "Logos.2024v2" shares the target's start, and it must not be touched by the save.
    QCOMPARE(readBytes(lookalike), QByteArray("a group\n"));
    struct stat info{};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
    // The replaced file keeps the old file's 0640 mode instead of taking a default.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));

    // A new file gets 0666 with the umask bits removed: 0666 & ~027 = 0640.
    const mode_t oldMask = ::umask(027);
    const bool written = writeLines(path("fresh"), {"x"});
    ::umask(oldMask);
    QVERIFY(written);
    QCOMPARE(::stat(QFile::encodeName(path("fresh")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
}

void TestFiles::saveAndLinks_data()
{
    // `link` puts a link at the saved name leading to `kind`; otherwise `kind` stands at the name
    // itself. `replaceLink` asks for LinkRule::ReplaceLink.
    QTest::addColumn<QString>("kind"); // what is at the path, or what the link leads to
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("replaceLink");
    QTest::addColumn<QString>("error"); // empty: saved

    QTest::newRow("link to a regular file: written through") << "file" << true << false << "";
    QTest::newRow("link to a regular file, replace asked: written through") << "file" << true << true << "";
    QTest::newRow("link to a pipe") << "pipe" << true << false << "not a regular file (a named pipe)";
    QTest::newRow("link to a pipe, replace") << "pipe" << true << true << "";
    QTest::newRow("link to a folder") << "folder" << true << false << "not a regular file (a folder)";
    QTest::newRow("link to nothing") << "nothing" << true << false
                                     << "a link to nothing (its target does not exist)";
    QTest::newRow("link to nothing, replace") << "nothing" << true << true << "";
    // ReplaceLink only replaces a link; a pipe or folder standing at the name itself is still
    // refused.
    QTest::newRow("a pipe, replace") << "pipe" << false << true << "not a regular file (a named pipe)";
    QTest::newRow("a folder, replace") << "folder" << false << true << "not a regular file (a folder)";
}

// Nothing is written through a link to something that is not a regular file: such a save is
// refused with its reason, or puts the new file in the link's place when asked to.
void TestFiles::saveAndLinks()
{
    QFETCH(QString, kind);
    QFETCH(bool, link);
    QFETCH(bool, replaceLink);
    QFETCH(QString, error);
    // Link targets live in their own folder, so a link and its target are separate entries.
    QVERIFY(QDir(m_dir->path()).mkdir("elsewhere"));
    const QString file = path("QuilloryFavorites");
    // `thing` is the link's target when there is a link, and otherwise the saved name itself.
    const QString thing = link ? path("elsewhere/thing") : file;
    const QByteArray native = QFile::encodeName(thing);
    if (kind == "file")
        writeBytes(thing, "old\n");
    else if (kind == "pipe")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(thing));
    if (link)
        QVERIFY(QFile::link(thing, file));

    // An edit never writes over what it cannot read; a replacement the user agreed to is written
    // whole, through a link to a regular file or (ReplaceLink) in a link's place.
    const LineFile lines(file);
    // Replaces whatever lines are held with the single line "phrase".
    const auto phrase = [](QList<QByteArray> &held) { return held = {"phrase"}, true; };
    const LineFile::Edit result = replaceLink ? lines.replace(phrase, LinkRule::ReplaceLink) : lines.edit(phrase);
    QVERIFY2(error.isEmpty() ? result.reason.isEmpty() : result.reason.contains(error), qPrintable(result.reason));
    // With no error the status is Landed. An error under replace gives Failed and an error under
    // edit gives Refused; for example, the "a pipe, replace" row expects Failed.
    QCOMPARE(result.status, error.isEmpty() ? LineFile::Edit::Status::Landed
                            : replaceLink          ? LineFile::Edit::Status::Failed
                                                   : LineFile::Edit::Status::Refused);

    const QFileInfo saved(file);
    struct stat info{};
    // lstat looks at `thing` without following links, so a pipe or folder is checked as what it
    // is.
    const bool exists = ::lstat(native.constData(), &info) == 0;
    if (kind == "file") {
        // The link stays and leads to the new bytes.
        QVERIFY(saved.isSymLink());
        QCOMPARE(readBytes(thing), QByteArray("phrase\n"));
    } else {
        // What the link led to, or what stood at the name, is still there, except in the "nothing"
        // rows where it never existed.
        QCOMPARE(exists, kind != "nothing");
        if (kind == "pipe")
            QVERIFY(S_ISFIFO(info.st_mode));
        if (kind == "folder")
            QVERIFY(S_ISDIR(info.st_mode));
        if (error.isEmpty()) {
            // A replaced link is now a regular file that holds the new line.
            QVERIFY(!saved.isSymLink());
            QCOMPARE(readBytes(file), QByteArray("phrase\n"));
        }
    }
    // No save temporary file is left, whether the save landed, was refused or failed.
    QCOMPARE(entries(m_dir->path()).filter(QLatin1String(kSaveTempPrefix)), QStringList());
}

void TestFiles::aFolderThatIsNoFolderIsNamed_data()
{
    // `target` may pass through a further folder below "config", and `error` is completed with the
    // path of "config".
    QTest::addColumn<QString>("folder"); // what stands where the file's folder should be
    QTest::addColumn<QString>("target"); // the file saved, below "config"
    QTest::addColumn<QString>("error");  // "%1" is the path of "config"

    QTest::newRow("the folder is a file") << "file" << "QuilloryFavorites" << "'%1' is a file, not a folder";
    QTest::newRow("a folder above is a file") << "file" << "sub/QuilloryFavorites" << "'%1' is a file, not a folder";
    QTest::newRow("the folder is a named pipe") << "pipe" << "QuilloryFavorites" << "'%1' is a named pipe, not a folder";
    QTest::newRow("the folder is a link to nothing")
        << "dangling" << "QuilloryFavorites" << "'%1' is a link to nothing, not a folder";
    // With no "config" at all, the reason is the system's text, not one that names a file type.
    QTest::newRow("the folder is missing") << "none" << "QuilloryFavorites" << "No such file or directory";
}

// A save whose folder cannot hold its file names that folder and what it is: the one reason a
// message gives, whichever part of the save met it.
void TestFiles::aFolderThatIsNoFolderIsNamed()
{
    QFETCH(QString, folder);
    QFETCH(QString, target);
    QFETCH(QString, error);
    const QString config = path("config");
    if (folder == "file")
        writeBytes(config, "a file\n");
    else if (folder == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);
    else if (folder == "dangling")
        QVERIFY(QFile::link(path("gone"), config));
    // The file lies below "config" whatever "config" turns out to be.
    const QString file = config + QLatin1Char('/') + target;
    const QString expected = error.arg(config);

    QCOMPARE(whySaveCannotStart(file), expected);
    const LineFile::Edit written = LineFile(file).replace([](QList<QByteArray> &lines) { return lines = {"phrase"}, true; },
                                                          LinkRule::Refuse);
    QCOMPARE(written.status, LineFile::Edit::Status::Failed);
    // The edit's reason wraps the same text that whySaveCannotStart gives, together with the
    // file's path.
    QCOMPARE(written.reason, QStringLiteral("the file '%1' could not be written (%2)").arg(file, expected));
    // A missing folder is no reason here, because it could still be made; only something that
    // stands in the folder's place is named.
    QCOMPARE(folderCannotHold(file), folder == "none" ? QString() : expected);
    // A folder that holds the file, or will once made, is no reason.
    QCOMPARE(folderCannotHold(path("Logos")), QString());
    QCOMPARE(folderCannotHold(path("missing/below/Logos")), QString());
    QCOMPARE(entries(m_dir->path()).filter(QLatin1String(kSaveTempPrefix)), QStringList());
    // What stood in the folder's place is left as it was.
    if (folder == "file")
        QCOMPARE(readBytes(config), QByteArray("a file\n"));
}

// What saves cut short left is removed, and only that: a save still writing its temporary file
// (in this program or another one running at the same time) holds it locked, and it stays.
void TestFiles::leftoversGoButNotASaveInProgress()
{
    // This leftover has the writers' name form and is not locked, so it is removed.
    const QString leftover = path(".quillory-save-Left01");
    writeBytes(leftover, "half a fi");
    const QString held = path(".quillory-save-Held01");
    writeBytes(held, "another program writes this");
    QFile holder(held);
    QVERIFY(holder.open(QIODevice::ReadOnly));
    // An exclusive, non-blocking lock imitates a writer that is still writing this file.
    QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    // This name does not start with the save prefix, so it belongs to the user.
    const QString lookalike = path(".quillory-saved-notes");
    writeBytes(lookalike, "the user's\n");

    const QString target = path("FontSiteURLs");
    writeBytes(target, "Old###https://old.example\n");
    WholeFileWriter writer;
    QVERIFY(writer.open(target));
    QVERIFY(writer.write("New###https://new.example\n"));
    const QStringList during = entries(m_dir->path()).filter(QLatin1String(kSaveTempPrefix));
    // The three are the leftover, the held file and the writer's own temporary file; the lookalike
    // is not among them.
    QCOMPARE(during.size(), 3);

    // Only the unlocked leftover is removed; the locked file and the writer's temporary file both
    // stay.
    QCOMPARE(removeSaveLeftovers(m_dir->path()), 1);
    QVERIFY(!QFileInfo::exists(leftover));
    QCOMPARE(readBytes(held), QByteArray("another program writes this"));
    QCOMPARE(readBytes(lookalike), QByteArray("the user's\n"));
    // The save in progress ends as it would have.
    QVERIFY2(writer.commit(), qPrintable(writer.errorString()));
    QCOMPARE(readBytes(target), QByteArray("New###https://new.example\n"));

    // Once its writer is gone, what it left is a leftover like any other.
    holder.close();
    QCOMPARE(removeSaveLeftovers(m_dir->path()), 1);
    // The sort puts the user's dot name before "FontSiteURLs" because '.' sorts before 'F'.
    QCOMPARE(entries(m_dir->path()), (QStringList{".quillory-saved-notes", "FontSiteURLs"}));
}

void TestFiles::leftoverNamesAreExact_data()
{
    QTest::addColumn<QString>("suffix"); // after ".quillory-save-" or ".quillory-copy-"
    QTest::addColumn<bool>("leftover");
    QTest::newRow("six letters and digits") << "a1B2c3" << true;
    QTest::newRow("a line end after them") << "a1B2c3\n" << false;
    QTest::newRow("a carriage return after them") << "a1B2c3\r" << false;
    QTest::newRow("a space after them") << "a1B2c3 " << false;
    // A NUL can be tested only against the name functions, because no file on disk can have such a
    // name.
    QTest::newRow("a NUL after them") << QStringLiteral("a1B2c3") + QChar(u'\0') << false;
    QTest::newRow("a line end among them") << "a1B\n2c" << false;
    QTest::newRow("a line end before them") << "\na1B2c3" << false;
    QTest::newRow("five and a line end") << "a1B2c\n" << false;
    QTest::newRow("a digit that is not ASCII") << QStringLiteral("a1B2c\u0663") << false;
    // The last two rows differ from the first only in a non-ASCII sixth character.
    QTest::newRow("a letter that is not ASCII") << QStringLiteral("a1B2c\u00e9") << false;
}

// Only a name of exactly the writers' form is a leftover: the prefix and six ASCII letters or
// digits, nothing after them (not even a line end), so a file of the user's that merely looks
// like one stays at start.
void TestFiles::leftoverNamesAreExact()
{
    QFETCH(QString, suffix);
    QFETCH(bool, leftover);
    const QString save = QLatin1String(kSaveTempPrefix) + suffix;
    const QString copy = QLatin1String(kCopyTempPrefix) + suffix;
    QCOMPARE(isSaveTemporaryName(save), leftover);
    QCOMPARE(isCopyLeftoverName(copy), leftover);
    // Names holding NUL cannot be created, so only the name checks apply to them.
    if (suffix.contains(QChar(u'\0')))
        return;
    writeBytes(path(save), "half a save");
    writeBytes(path(copy), "half a font");
    // Each clean-up removes only its own kind: saves for the save prefix, copies for the copy
    // prefix.
    QCOMPARE(removeSaveLeftovers(m_dir->path()), leftover ? 1 : 0);
    QCOMPARE(removeCopyLeftovers(m_dir->path()), leftover ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path(save)), !leftover);
    QCOMPARE(QFileInfo::exists(path(copy)), !leftover);
}

void TestFiles::itemsInNameOrderHiddenLast()
{
    // The dot names stand for hidden files, and "._b.ttf" has the form of an AppleDouble sidecar
    // name.
    for (const char *name : {"b.ttf", ".hidden", "A.otf", "c", ".a", "._b.ttf"})
        writeBytes(path(name), "x");
    QVERIFY(QDir(m_dir->path()).mkdir("Dir"));

    const FolderItem folder(m_dir->path());
    QVERIFY(folder.isFolder());
    QCOMPARE(folder.count(), 7);
    QStringList names;
    QList<bool> visible;
    // Items are numbered from 1 to count(), not from 0.
    for (int i = 1; i <= folder.count(); ++i) {
        names << folder.item(i).name();
        visible << folder.item(i).isVisible();
    }
    // Visible names come first in an order that ignores case (A, b, c, Dir), and the dot names
    // follow them.
    QCOMPARE(names, (QStringList{"A.otf", "b.ttf", "c", "Dir", "._b.ttf", ".a", ".hidden"}));
    QCOMPARE(visible, (QList<bool>{true, true, true, true, false, false, false}));
    // Item 4 is the folder "Dir".
    QVERIFY(folder.item(4).isFolder());
    QCOMPARE(folder.item(1).parent(), folder);
    QCOMPARE(folder.item(1).absolutePath(), path("A.otf"));

    // Index 0 and an index past the count give items that are invalid or do not exist, not a
    // failure.
    QVERIFY(!folder.item(0).isValid());
    QVERIFY(!folder.item(8).exists());
    // An empty folder and a missing folder both count zero items.
    QCOMPARE(FolderItem(path("Dir")).count(), 0);
    QCOMPARE(FolderItem(path("no such folder")).count(), 0);
}

// Each row is a name that would leave the folder, name the folder itself or its parent, be empty,
// or contain NUL.
void TestFiles::renameRefusesUnsafeNames_data()
{
    QTest::addColumn<QString>("newName");
    QTest::newRow("parent path") << "../x";
    QTest::newRow("sub path") << "a/b";
    QTest::newRow("absolute") << "/tmp/x";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
}

void TestFiles::renameRefusesUnsafeNames()
{
    QFETCH(QString, newName);
    QVERIFY(QDir(m_dir->path()).mkdir("Groups"));
    const QString groups = path("Groups");
    writeBytes(groups + "/Serif", "Times\n");

    // isSafeChildName must reject every row.
    QVERIFY(!FolderItem::isSafeChildName(newName));
    FolderItem item = FolderItem(groups).child("Serif");
    // The failed rename leaves the item's name and both folders exactly as they were.
    QVERIFY(!item.setName(newName));
    QCOMPARE(item.name(), QStringLiteral("Serif"));
    QCOMPARE(entries(groups), QStringList{"Serif"});
    QCOMPARE(entries(m_dir->path()), QStringList{"Groups"});

    // A child of that name cannot be formed either.
    const FolderItem child = FolderItem(groups).child(newName);
    QVERIFY(!child.isValid());
    QVERIFY(!child.exists());
    QVERIFY(!child.createFolder());
    QVERIFY(!child.remove());
    QCOMPARE(entries(m_dir->path()), QStringList{"Groups"});
}

void TestFiles::renameAndMoveNeverOverwrite()
{
    const FolderItem root(m_dir->path());
    FolderItem serif = root.child("Serif");
    writeBytes(serif.absolutePath(), "Times\n");
    writeBytes(path("Sans"), "Arial\n");

    // Rename onto an existing name fails and keeps both files.
    QVERIFY(!serif.setName("Sans"));
    // Both files keep their bytes, so the rename did not replace the existing "Sans".
    QCOMPARE(readBytes(path("Serif")), QByteArray("Times\n"));
    QCOMPARE(readBytes(path("Sans")), QByteArray("Arial\n"));

    // A plain rename works and the item follows the file.
    QVERIFY(serif.setName("Serif Fonts"));
    QCOMPARE(serif.name(), QStringLiteral("Serif Fonts"));
    QVERIFY(serif.exists());
    QVERIFY(!root.child("Serif").exists());

    // Move into a folder that holds an item of the same name: refused, nothing changes.
    FolderItem target = root.child("Target");
    QVERIFY(target.createFolder());
    QVERIFY(!target.createFolder()); // already there
    // Target now already holds a "Sans", which the move below would collide with.
    writeBytes(target.child("Sans").absolutePath(), "keep\n");
    FolderItem sans = root.child("Sans");
    QVERIFY(!sans.moveTo(target));
    QCOMPARE(readBytes(path("Sans")), QByteArray("Arial\n"));
    QCOMPARE(readBytes(path("Target/Sans")), QByteArray("keep\n"));

    // A free name moves.
    QVERIFY(serif.moveTo(target));
    // After the move the item's path points to the new place.
    QCOMPARE(serif.absolutePath(), path("Target/Serif Fonts"));
    QCOMPARE(readBytes(path("Target/Serif Fonts")), QByteArray("Times\n"));
    QVERIFY(!root.child("Serif Fonts").exists());

    // Moving into a file or a missing folder fails.
    QVERIFY(!sans.moveTo(root.child("nowhere")));
    QVERIFY(!sans.moveTo(target.child("Sans")));
    QVERIFY(sans.exists());

    // Delete removes files and empty folders only.
    QVERIFY(!target.remove());
    QVERIFY(sans.remove());
    QVERIFY(!sans.exists());
    QVERIFY(!sans.remove());
}

void TestFiles::moveAcrossDevices()
{
    // Tries /dev/shm as a folder on a second file system, and skips the test when it cannot be
    // created there or shares the first folder's device.
    QTemporaryDir other(QStringLiteral("/dev/shm/quillory-test-XXXXXX"));
    if (!other.isValid())
        QSKIP("no second file system to move to");
    struct stat a, b;
    if (::stat(QFile::encodeName(m_dir->path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        QSKIP("the temporary folders share one device");

    const FolderItem root(m_dir->path());
    FolderItem fonts = root.child("Fonts");
    QVERIFY(fonts.createFolder());
    writeBytes(path("Fonts/a.ttf"), "font a");
    QVERIFY(QDir().mkpath(path("Fonts/sub")));
    writeBytes(path("Fonts/sub/b.ttf"), "font b");
    FolderItem loose = root.child("c.otf");
    writeBytes(loose.absolutePath(), "font c");
    // The codes are set before the move, so the check afterwards shows they travel with the file.
    QVERIFY(loose.setMacTypeAndCreator("OTTO", "ATMC"));

    const FolderItem destination(other.path());
    writeBytes(other.filePath("c.otf"), "already there");
    // A name already taken at the destination refuses the move, and neither side changes.
    QVERIFY(!loose.moveTo(destination));
    QCOMPARE(readBytes(other.filePath("c.otf")), QByteArray("already there"));
    QCOMPARE(readBytes(path("c.otf")), QByteArray("font c"));
    QVERIFY(QFile::remove(other.filePath("c.otf")));

    // Across devices the move copies the bytes, carries the type code and removes the source.
    QVERIFY(loose.moveTo(destination));
    QCOMPARE(readBytes(other.filePath("c.otf")), QByteArray("font c"));
    QCOMPARE(loose.macType(), QStringLiteral("OTTO"));
    QVERIFY(!QFile::exists(path("c.otf")));

    // A folder moves with everything below it, including nested folders.
    QVERIFY(fonts.moveTo(destination));
    QCOMPARE(readBytes(other.filePath("Fonts/sub/b.ttf")), QByteArray("font b"));
    QCOMPARE(readBytes(other.filePath("Fonts/a.ttf")), QByteArray("font a"));
    QVERIFY(!QFile::exists(path("Fonts")));
}

// A move that copies from another file system writes the copy under the program's own hidden
// name, the one that a start clears away when a copy was cut short, and leaves none.
void TestFiles::copyAcrossDevicesHasTheProgramsName()
{
    // Skips when no folder on a different file system than the test folder can be found.
    const auto other = testsupport::folderOnAnotherFileSystem(m_dir->path());
    if (!other)
        QSKIP("no second file system to move from");
    const QString from = other->filePath(QStringLiteral("Duo-Bold.ttf"));
    writeBytes(from, QByteArray(300000, 'f'));
    // Non-blocking, so the read loop ends once no events are pending instead of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // Closes the inotify descriptor on every way out of the test, including an early return from a
    // failed check.
    auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    // Only creations are watched. A rename into place raises no IN_CREATE, so the events show only
    // the names that files were first created under.
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_dir->path()).constData(), IN_CREATE) >= 0);

    QVERIFY(platform::moveFileWhole(from, path("Duo-Bold.ttf")));
    QStringList created;
    // Aligned for inotify_event so the cast below is valid. Each event is the fixed struct
    // followed by `len` bytes of name.
    alignas(struct inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(at);
            created << QFile::decodeName(event->name);
            at += sizeof(struct inotify_event) + event->len;
        }
    }
    // Exactly one file was created, and its name has the copy-leftover form; the final name was
    // reached without creating a second file.
    QCOMPARE(created.size(), 1);
    QVERIFY2(platform::isCopyLeftoverName(created.first()), qPrintable(created.first()));
    QCOMPARE(entries(m_dir->path()), QStringList{"Duo-Bold.ttf"});
    // All 300000 bytes arrived under the final name and the source is gone.
    QCOMPARE(readBytes(path("Duo-Bold.ttf")).size(), 300000);
    QVERIFY(!QFile::exists(from));
}

void TestFiles::macTypeFromExtendedAttribute()
{
    const QString file = path("Old Group");
    writeBytes(file, "\x05" "Arial");
    const FolderItem item(file);
    // With no extended attribute and no sidecar, both codes are empty.
    QCOMPARE(item.macType(), QString());
    QCOMPARE(item.macCreator(), QString());

    // Finder info as another program writes it: 32 bytes, type then creator.
    QByteArray info = QByteArray("typrtyff") + QByteArray(24, '\0');
    info[8] = 0x01; // a Finder flag that must survive a later change
    // The user namespace is the one an unprivileged process may set; if setting fails, the test is
    // skipped.
    if (::setxattr(QFile::encodeName(file).constData(), "user.com.apple.FinderInfo",
                   info.constData(), info.size(), 0) != 0)
        QSKIP("the temporary folder's file system has no user extended attributes");
    QCOMPARE(item.macType(), QStringLiteral("typr"));
    QCOMPARE(item.macCreator(), QStringLiteral("tyff"));

    // Changing the codes rewrites only their eight bytes, so the flag at byte 8 is still 1 when
    // the attribute is read back.
    QVERIFY(item.setMacTypeAndCreator("TEXT", "ttxt"));
    QCOMPARE(item.macType(), QStringLiteral("TEXT"));
    QCOMPARE(item.macCreator(), QStringLiteral("ttxt"));
    char stored[32] = {};
    QCOMPARE(::getxattr(QFile::encodeName(file).constData(), "user.com.apple.FinderInfo", stored, 32),
             ssize_t(32));
    QCOMPARE(int(stored[8]), 1);

    // Codes that are no four Mac Roman characters are refused.
    QVERIFY(!item.setMacTypeAndCreator("toolong", "ttxt"));
    QVERIFY(!item.setMacTypeAndCreator("日本", "ttxt"));
    QCOMPARE(item.macType(), QStringLiteral("TEXT"));
    QVERIFY(!FolderItem(path("missing")).setMacTypeAndCreator("TEXT", "ttxt"));

    // The codes went into the attribute, so no sidecar was created and the resource fork length is
    // zero.
    QVERIFY(!QFile::exists(path("._Old Group")));
    QCOMPARE(item.resourceForkLength(), qint64(0));
}

void TestFiles::macTypeFromAppleDoubleSidecar()
{
    FolderItem font(path("Chicago"));
    writeBytes(font.absolutePath(), "hello");
    // The sidecar has the type "FFIL", the creator "DMOV" and a 100-byte fork, beside a 5-byte
    // data file.
    writeBytes(path("._Chicago"), appleDouble("FFILDMOV", 100));

    QCOMPARE(font.macType(), QStringLiteral("FFIL"));
    QCOMPARE(font.macCreator(), QStringLiteral("DMOV"));
    QCOMPARE(font.resourceForkLength(), qint64(100));
    QCOMPARE(font.dataLength(), qint64(5));

    // The sidecar goes with a renamed file.
    QVERIFY(font.setName("Chicago 12"));
    QCOMPARE(font.macType(), QStringLiteral("FFIL"));
    QVERIFY(!QFile::exists(path("._Chicago")));

    // The extended attribute comes before the sidecar.
    if (font.setMacTypeAndCreator("tfil", "DMOV"))
        QCOMPARE(font.macType(), QStringLiteral("tfil"));

    // Damaged sidecars answer nothing rather than garbage: a resource fork cut short ...
    const FolderItem plain(path("Plain"));
    writeBytes(plain.absolutePath(), "x");
    QByteArray truncated = appleDouble("FFILDMOV", 100);
    // The fork claims 100 bytes but only 90 are present, so its length reads as zero while the
    // intact Finder info still gives the type.
    truncated.chop(10);
    writeBytes(path("._Plain"), truncated);
    QCOMPARE(plain.macType(), QStringLiteral("FFIL"));
    QCOMPARE(plain.resourceForkLength(), qint64(0));
    // ... Finder info cut short, a header alone, no AppleDouble at all.
    truncated.truncate(26 + 2 * 12 + 10);
    writeBytes(path("._Plain"), truncated);
    QCOMPARE(plain.macType(), QString());
    // Four header bytes alone, or 60 bytes with no valid header, both give empty codes.
    writeBytes(path("._Plain"), QByteArray("\x00\x05\x16\x07", 4));
    QCOMPARE(plain.macType(), QString());
    writeBytes(path("._Plain"), QByteArray(60, 'z'));
    QCOMPARE(plain.macCreator(), QString());

    // Delete takes the sidecar along.
    QVERIFY(font.remove());
    QVERIFY(!QFile::exists(path("._Chicago 12")));
}

void TestFiles::standardFolders()
{
    // In Qt's test mode the standard folders do not come from the XDG variables set below.
    if (QStandardPaths::isTestModeEnabled())
        QSKIP("standard paths are in Qt's test mode");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    QVERIFY(QDir().mkpath(path("config")));
    QVERIFY(QDir().mkpath(path("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    const QString prefs = preferencesFolder().absolutePath();
    const QString support = applicationSupportFolder().absolutePath();
    // The variables are restored before any check, so a failing check cannot leave them changed; a
    // variable that was empty before is unset.
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);
    if (savedConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    if (savedData.isEmpty())
        qunsetenv("XDG_DATA_HOME");

    QCOMPARE(prefs, path("config"));
    QCOMPARE(support, path("data"));
    QVERIFY(temporaryFolder().isFolder());
    // A child name that climbs out of the preferences folder gives an invalid item.
    QVERIFY(!preferencesFolder().child("../escape").isValid());
}

#ifdef QUILLORY_HAVE_SANDBOX
// The sandbox's main is used when its header exists, and Qt's standard test main otherwise.
QUILLORY_TEST_MAIN(TestFiles)
#else
QTEST_MAIN(TestFiles)
#endif
#include "tst_files.moc"
