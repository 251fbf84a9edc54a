/*
 * Reads, checks and writes the preference file as seven records, each a length byte followed by
 * that many bytes of text. A read passes the bytes through formatProblem before recordsOf splits
 * them, so bytes that do not parse are refused and left untouched. Two function-local statics hold
 * the state the calls share: the reason the file could not be read, and the records as the file
 * last held them, which read() sets at start, follow() moves on after later reads and write()
 * replaces after a write. Both writers compare values through recordText and readAsText, so a
 * record whose bytes already read as the wanted value keeps those bytes.
 */
#include "settings/PreferenceFile.h"

#include "platform/AsideWork.h"
#include "platform/BinaryStream.h"
#include "platform/FileType.h"
#include "platform/FolderItem.h"
#include "platform/SharedFile.h"
#include "platform/Text.h"
#include "settings/Preferences.h"

#include <algorithm>

namespace prefs {

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString &unreadable()
{
    static QString reason;
    return reason;
}

// The baseline follow() compares a later read against and write() keeps bytes from; empty before
// read() runs or after the file went missing.
QList<QByteArray> &asReadRecords()
{
    static QList<QByteArray> records;
    return records;
}

constexpr int kRecords = 7;

bool isTrue(const QString &text)
{
    return platform::text::equals(text, QStringLiteral("true"));
}

// A text as a record can hold it: a control character (a line break, a carriage return, a
// NUL), which the reader takes for a file that is not this one, becomes a space; a tab stays.
QString storable(const QString &text)
{
    // Replaces characters below 0x20 other than a tab, and 0x7F, so "a\nb" is stored as "a b";
    // these are the same codes formatProblem refuses in a record.
    QString stored = text;
    for (QChar &c : stored) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return stored;
}

// Record `index` (0 to 6) of `records` as the text the writer stores.
QString recordText(const Records &records, int index)
{
    // Index order follows the file: 0 sample size, 1 nested folders, 2 new-version check, 3 sample
    // text, 4 display size, 5 style filter; 6 and any larger index give the character filter.
    switch (index) {
    case 0: return storable(records.sampleSize);
    case 1: return flag(records.nestedFolders);
    case 2: return flag(records.checkForNewVersion);
    case 3: return storable(records.sampleText);
    case 4: return platform::text::str(records.displaySize);
    case 5: return flag(records.filterStyles);
    default: return flag(records.filterChars);
    }
}

// What the bytes of record `index` read as, in the writer's own words: "true" for "TRUE",
// "18" for "12".
QString readAsText(const QByteArray &bytes, int index)
{
    // Normalises the bytes the way a start would assign them, so comparing with recordText ignores
    // spelling: sample size "12" reads as "18", display size "600" as "512", and a flag isTrue
    // rejects as "false"; the sample text is compared as decoded.
    const QString text = platform::decodePString(bytes);
    switch (index) {
    case 0: return readSampleSize(text);
    case 3: return text;
    case 4: return platform::text::str(readDisplaySize(text));
    default: return flag(isTrue(text));
    }
}

// Puts record `index` of the records read into its setting.
void assignOne(const QList<QByteArray> &records, int index, Preferences &settings)
{
    const QString text = platform::decodePString(records.at(index));
    switch (index) {
    case 0: settings.setVSize(readSampleSize(text)); break;
    case 1: settings.setGListNestedFonts(isTrue(text)); break;
    case 2: settings.setCheckForNewVersion(isTrue(text)); break;
    case 3: settings.setDefaultSampleText(text); break;
    case 4: settings.setGDisplayTextSize(readDisplaySize(text)); break;
    case 5: settings.setFilterStyles(isTrue(text)); break;
    default: settings.setFilterChars(isTrue(text)); break;
    }
}

// The bytes of a file of these records.
QByteArray bytesOf(const QList<QByteArray> &records)
{
    QByteArray bytes;
    // Each record is written after one byte holding its length: a record "abc" becomes four bytes,
    // 3 and then the three letters.
    for (const QByteArray &record : records)
        bytes += char(record.size()) + record;
    return bytes;
}

} // namespace

QString path()
{
    const platform::FolderItem folder = platform::preferencesFolder();
    if (!folder.isValid())
        return QString();
    return folder.child(QStringLiteral("Quillory Prefs")).absolutePath();
}

QString readSampleSize(const QString &text)
{
    // Clamps by numeric value but keeps the text itself when it is in range: "30" stays "30", "10"
    // becomes "18" and "100" becomes "72".
    const double size = platform::text::val(text);
    if (size < kSmallestSampleSize)
        return QString::number(kSmallestSampleSize);
    if (size > kLargestSampleSize)
        return QString::number(kLargestSampleSize);
    return text;
}

qint32 readDisplaySize(const QString &text)
{
    // Zero or negative sizes give 60, sizes past 512 give 512, and others are truncated toward
    // zero by the cast, so "14.7" reads as 14.
    const double size = platform::text::val(text);
    if (size < 1)
        return kDefaultDisplaySize;
    if (size > kLargestDisplaySize)
        return kLargestDisplaySize;
    return static_cast<qint32>(size);
}

bool fitsRecord(const QString &text)
{
    // Counts UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and do not fit.
    return text.toUtf8().size() <= kLongestRecord;
}

QString keptSampleText(const QString &text)
{
    // Dropping the first byte of encodePString's result removes the length byte, leaving the
    // record body as set() and write() store it; decoding that body gives the text a later start
    // would read.
    return platform::decodePString(platform::encodePString(storable(text)).mid(1));
}

QString unreadableReason()
{
    return unreadable();
}

void setUnreadableReason(const QString &reason)
{
    unreadable() = reason;
}

QString formatProblem(const QByteArray &bytes)
{
    // Walks length-prefixed records from the start: for bytes 03 61 62 the first record claims
    // three bytes where two remain, so record 1 runs past the end. Empty bytes, or a file that
    // stops cleanly after fewer than seven records, give an empty reason.
    qsizetype at = 0;
    for (int record = 1; record <= kRecords && at < bytes.size(); ++record) {
        const int length = static_cast<unsigned char>(bytes.at(at));
        ++at;
        if (at + length > bytes.size())
            return QStringLiteral("not a preference file: record %1 runs past the end of the file").arg(record);
        for (const char byte : bytes.mid(at, length)) {
            const uchar code = static_cast<uchar>(byte);
            if ((code < 0x20 && code != '\t') || code == 0x7F)
                return QStringLiteral("not a preference file: record %1 holds bytes that are not text").arg(record);
        }
        at += length;
    }
    if (at < bytes.size())
        return QStringLiteral("not a preference file: %1 bytes follow the last record").arg(bytes.size() - at);
    return QString();
}

QList<QByteArray> recordsOf(const QByteArray &bytes)
{
    QList<QByteArray> records;
    qsizetype at = 0;
    while (records.size() < kRecords && at < bytes.size()) {
        const int length = static_cast<unsigned char>(bytes.at(at));
        records << bytes.mid(at + 1, length);
        at += 1 + length;
    }
    return records;
}

bool endsWithWholeRecord(const QByteArray &bytes)
{
    // Given to the shared reader as its endsWhole test; for bytes 02 61 62 01 the walk reaches 3,
    // then the record starting there claims one byte more than the four held, so at ends at 5 and
    // the bytes are not whole.
    if (bytes.isEmpty())
        return false;
    qsizetype at = 0;
    while (at < bytes.size())
        at += 1 + static_cast<unsigned char>(bytes.at(at));
    return at == bytes.size();
}

Held readHeld(const QString &path, int waitMs)
{
    Held held;
    if (path.isEmpty())
        return held;
    const platform::shared::Read read =
        platform::shared::readWhole(path, platform::kSettingsFileLimit, waitMs, endsWithWholeRecord);
    switch (read.status) {
    case platform::shared::Read::Status::Whole:
        // A file that does not read as the records (random bytes) is left as it is, as one that
        // could not be read; a short file gives what it holds.
        held.reason = formatProblem(read.bytes);
        // Only a clean parse counts as Read; otherwise the bytes are Refused with formatProblem's
        // reason and no records.
        held.status = held.reason.isEmpty() ? Held::Status::Read : Held::Status::Refused;
        if (held.status == Held::Status::Read)
            held.records = recordsOf(read.bytes);
        break;
    case platform::shared::Read::Status::Missing:
        held.status = Held::Status::Missing;
        break;
    case platform::shared::Read::Status::Refused:
        held.status = Held::Status::Refused;
        held.reason = read.reason;
        break;
    case platform::shared::Read::Status::NotYet:
        held.status = Held::Status::NotYet;
        held.reason = read.reason;
        break;
    }
    return held;
}

QList<QByteArray> read(const QString &path)
{
    // Clears both shared values first, so a missing or refused file leaves no baseline or reason
    // from an earlier read.
    setUnreadableReason(QString());
    setRecordsAsRead({});
    // At start the file is waited for a while when another program is writing it; one that is
    // still being written then is read again when the preferences window opens.
    const Held held = readHeld(path, platform::shared::kLongSettleMs + 500);
    if (held.status == Held::Status::Refused)
        setUnreadableReason(held.reason);
    setRecordsAsRead(held.records);
    return held.records;
}

void assign(const QList<QByteArray> &records, Preferences &settings)
{
    // With three records read, only the first three settings change; the rest keep whatever was
    // set before.
    for (int index = 0; index < records.size() && index < kRecords; ++index)
        assignOne(records, index, settings);
}

QList<int> follow(const Held &held, Preferences &settings, const QList<int> &kept)
{
    QList<int> taken;
    switch (held.status) {
    case Held::Status::Read: {
        const QList<QByteArray> before = recordsAsRead();
        for (int index = 0; index < held.records.size(); ++index) {
            // A record is taken when it lies past the baseline or its bytes differ from it, unless
            // this program sets it itself: with a baseline of five records and a read of seven,
            // records 5 and 6 are taken unless they are in kept.
            if ((index < before.size() && before.at(index) == held.records.at(index)) || kept.contains(index))
                continue;
            taken << index;
        }
        // Each record taken goes into its setting, the others stay.
        for (const int index : std::as_const(taken))
            assignOne(held.records, index, settings);
        setRecordsAsRead(held.records);
        setUnreadableReason(QString());
        break;
    }
    case Held::Status::Missing:
        setRecordsAsRead({});
        setUnreadableReason(QString());
        break;
    case Held::Status::Refused:
        setUnreadableReason(held.reason);
        break;
    case Held::Status::NotYet:
        break;
    }
    return taken;
}

QList<QByteArray> recordsAsRead()
{
    return asReadRecords();
}

void setRecordsAsRead(const QList<QByteArray> &records)
{
    asReadRecords() = records;
}

QList<QByteArray> fileRecords(const Records &records, const QList<QByteArray> &asRead)
{
    QList<QByteArray> written;
    for (int index = 0; index < kRecords; ++index) {
        const QString text = recordText(records, index);
        // A record whose old bytes read as the value now wanted keeps those bytes: a flag stored
        // as "TRUE" that is still on is written back as "TRUE".
        if (index < asRead.size() && readAsText(asRead.at(index), index) == text)
            written << asRead.at(index);
        else
            written << platform::encodePString(text).mid(1);
    }
    return written;
}

QList<int> changedRecords(const Records &before, const Records &now)
{
    QList<int> changed;
    for (int index = 0; index < kRecords; ++index) {
        // Compares the stored forms, so two sample texts that differ only in a control character
        // stored as a space count as equal here.
        if (recordText(before, index) != recordText(now, index))
            changed << index;
    }
    // A sample text that differs only where the file keeps a space is no change of the file's,
    // but it is of the setting.
    if (!changed.contains(3) && before.sampleText != now.sampleText) {
        changed << 3;
        std::sort(changed.begin(), changed.end());
    }
    return changed;
}

bool readsAs(const QByteArray &bytes, int index, const Records &records)
{
    return readAsText(bytes, index) == recordText(records, index);
}

Set set(const QString &path, const Records &records, const QList<int> &indexes)
{
    Set result;
    QString problem;
    QList<QByteArray> lastRead;
    platform::shared::EditRules rules;
    rules.limit = platform::kSettingsFileLimit;
    rules.createMissing = true;
    rules.endsWhole = endsWithWholeRecord;
    platform::shared::Edit edited;
    // The edit's callback receives the file's bytes, or none when there is no file, and answers
    // the new bytes, or none to leave the file alone.
    platform::runAside([&] {
        edited = platform::shared::edit(
            path,
            [&](const std::optional<QByteArray> &held) -> std::optional<QByteArray> {
                problem = held ? formatProblem(*held) : QString();
                // A file that does not read as the records is left as it is.
                if (!problem.isEmpty())
                    return std::nullopt;
                QList<QByteArray> file = held ? recordsOf(*held) : QList<QByteArray>();
                lastRead = file;
                // A short or missing file gets its absent records from records, so the edited file
                // holds all seven and the index lookups below stay in range.
                for (int index = int(file.size()); index < kRecords; ++index)
                    file << platform::encodePString(recordText(records, index)).mid(1);
                for (const int index : indexes) {
                    if (!readsAs(file.at(index), index, records))
                        file[index] = platform::encodePString(recordText(records, index)).mid(1);
                }
                return bytesOf(file);
            },
            rules);
    });
    switch (edited.status) {
    case platform::shared::Edit::Status::Landed: {
        result.status = Set::Status::Landed;
        result.placed = edited.placed;
        result.read = lastRead;
        result.records = recordsOf(edited.placed);
        result.saveReplaced = edited.saveReplaced;
        const platform::FileType type = platform::registeredFileType(QStringLiteral("TyplixFile"));
        platform::FolderItem(path).setMacTypeAndCreator(type.macType, type.macCreator);
        break;
    }
    case platform::shared::Edit::Status::Unchanged:
    case platform::shared::Edit::Status::Missing:
        // Unchanged and Missing keep the default Unchanged status unless the callback found bytes
        // that do not parse; with no problem, the records last read are answered as both read and
        // held.
        if (!problem.isEmpty()) {
            result.status = Set::Status::Refused;
            result.reason = problem;
        } else {
            result.read = lastRead;
            result.records = lastRead;
        }
        break;
    case platform::shared::Edit::Status::Refused: {
        result.status = Set::Status::Refused;
        // The system's reason, for the question whether to replace it.
        const Held again = readHeld(path, 0);
        result.reason = again.status == Held::Status::Refused ? again.reason : edited.reason;
        break;
    }
    case platform::shared::Edit::Status::TooLarge:
    case platform::shared::Edit::Status::Failed:
    case platform::shared::Edit::Status::GaveUp:
        result.status = Set::Status::Failed;
        result.reason = edited.reason;
        break;
    }
    return result;
}

bool write(const QString &path, const Records &records, QString *error, platform::LinkRule links)
{
    platform::BinaryOutputStream out;
    if (path.isEmpty() || !out.open(path, links)) {
        if (error)
            *error = path.isEmpty() ? QStringLiteral("there is no folder for it") : out.errorString();
        return false;
    }
    const platform::FileType type = platform::registeredFileType(QStringLiteral("TyplixFile"));
    out.setMacTypeAndCreator(type.macType, type.macCreator);
    // Records are chosen against the baseline, so unchanged ones keep the bytes last read or
    // written.
    const QList<QByteArray> fields = fileRecords(records, recordsAsRead());
    for (const QByteArray &field : fields)
        out.write(char(field.size()) + field);
    const bool written = out.close();
    if (!written && error)
        *error = out.errorString();
    // The next save compares with what the file holds now.
    if (written)
        setRecordsAsRead(fields);
    return written;
}

} // namespace prefs
