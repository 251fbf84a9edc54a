#include "settings/PreferenceFile.h"

#include "platform/BinaryStream.h"
#include "platform/FileType.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "settings/Preferences.h"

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
    const QString text = platform::decodePString(bytes);
    switch (index) {
    case 0: return readSampleSize(text);
    case 3: return text;
    case 4: return platform::text::str(readDisplaySize(text));
    default: return flag(isTrue(text));
    }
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
    const double size = platform::text::val(text);
    if (size < kSmallestSampleSize)
        return QString::number(kSmallestSampleSize);
    if (size > kLargestSampleSize)
        return QString::number(kLargestSampleSize);
    return text;
}

qint32 readDisplaySize(const QString &text)
{
    const double size = platform::text::val(text);
    if (size < 1)
        return kDefaultDisplaySize;
    if (size > kLargestDisplaySize)
        return kLargestDisplaySize;
    return static_cast<qint32>(size);
}

bool fitsRecord(const QString &text)
{
    return text.toUtf8().size() <= kLongestRecord;
}

QString unreadableReason()
{
    return unreadable();
}

void setUnreadableReason(const QString &reason)
{
    unreadable() = reason;
}

QString formatProblem(platform::BinaryInputStream in)
{
    for (int record = 1; record <= kRecords && !in.eof(); ++record) {
        const int length = static_cast<unsigned char>(in.read(1).at(0));
        if (in.position() + length > in.length())
            return QStringLiteral("not a preference file: record %1 runs past the end of the file").arg(record);
        for (const char byte : in.read(length)) {
            const uchar code = static_cast<uchar>(byte);
            if ((code < 0x20 && code != '\t') || code == 0x7F)
                return QStringLiteral("not a preference file: record %1 holds bytes that are not text").arg(record);
        }
    }
    if (!in.eof())
        return QStringLiteral("not a preference file: %1 bytes follow the last record").arg(in.length() - in.position());
    return QString();
}

QList<QByteArray> read(const QString &path)
{
    setUnreadableReason(QString());
    setRecordsAsRead({});
    platform::BinaryInputStream in;
    if (!in.open(path, platform::kSettingsFileLimit)) {
        if (in.status() == platform::FileRead::Status::Refused)
            setUnreadableReason(in.reason());
        return {};
    }
    // A file that does not read as the records (random bytes) is left as it is, as one that
    // could not be read; a short file gives what it holds.
    if (const QString problem = formatProblem(in); !problem.isEmpty()) {
        setUnreadableReason(problem);
        return {};
    }
    QList<QByteArray> records;
    while (records.size() < kRecords && !in.eof())
        records << in.readPStringBytes();
    setRecordsAsRead(records);
    return records;
}

void assign(const QList<QByteArray> &records, Preferences &settings)
{
    for (int index = 0; index < records.size() && index < kRecords; ++index) {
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
        if (index < asRead.size() && readAsText(asRead.at(index), index) == text)
            written << asRead.at(index);
        else
            written << platform::encodePString(text).mid(1);
    }
    return written;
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
