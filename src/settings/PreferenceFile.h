#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Preferences;
namespace platform {
class BinaryInputStream;
}

// The preference file "Quillory Prefs" in the Preferences folder: seven Pascal strings, in
// the order of Records, with no header. The application reads it once at start-up; the
// preferences window writes it whole when it closes having changed a preference, each record
// nobody changed as the bytes it was read from.
namespace prefs {

inline constexpr int kSmallestSampleSize = 18;
inline constexpr int kLargestSampleSize = 72;
inline constexpr int kDefaultDisplaySize = 60;
inline constexpr int kLargestDisplaySize = 512;
// The most bytes a record holds.
inline constexpr int kLongestRecord = 255;

struct Records {
    QString sampleSize;      // the main list's sample size, decimal text
    bool nestedFolders = true;
    bool checkForNewVersion = true;
    QString sampleText;      // cut to 255 bytes at a character boundary when written, each
                             // control character but a tab written as a space
    qint32 displaySize = kDefaultDisplaySize;
    bool filterStyles = false;
    bool filterChars = false;

    bool operator==(const Records &) const = default;
};

// The file's path in the Preferences folder; empty when there is no Preferences folder.
QString path();

// Record 1 as read: below 18 it is "18", above the main list's largest size that size.
QString readSampleSize(const QString &text);
// Record 5 as read: a size from 1 to 512 points; larger ones are 512, and a size below 1 (or
// no number at all) is the default.
qint32 readDisplaySize(const QString &text);

// Whether a text fits a record whole (its UTF-8 at most kLongestRecord bytes).
bool fitsRecord(const QString &text);

// What keeps the file's bytes from reading as the seven records, from where `in` stands: a
// record that runs past the end of the file, one that holds bytes that are not text (control
// characters), or bytes after the seventh record; empty when they read. A file of fewer
// records reads (the rest keep their defaults).
QString formatProblem(platform::BinaryInputStream in);

// When the file was there at start-up but could not be read (or did not read as the records), why (empty otherwise): such a
// file is never replaced without the user's word.
QString unreadableReason();
void setUnreadableReason(const QString &reason);

// Reads the file at start-up through the guarded reader: its records as read (at most seven,
// each whole; none when the file is missing or could not be read, which unreadableReason()
// then tells), kept for the writer.
QList<QByteArray> read(const QString &path);
// Puts the records read into the settings, each into its own; a record the file lacks leaves
// its setting as it is.
void assign(const QList<QByteArray> &records, Preferences &settings);
// The records as the file last held them: as read at start, then as last written.
QList<QByteArray> recordsAsRead();
void setRecordsAsRead(const QList<QByteArray> &records);

// The seven records' bytes for `records` (without their length bytes): a record that reads as
// the value it holds now is the bytes it was read from (a size no menu offers, a flag in
// capitals, a sample text that is not UTF-8), any other is the value's UTF-8.
QList<QByteArray> fileRecords(const Records &records, const QList<QByteArray> &asRead);

// Writes the seven records through a temporary file that replaces the old file only when
// everything was written; answers whether it did, with the system's reason in `error`. `links`
// is ReplaceLink once the user accepted replacing a file that could not be read.
bool write(const QString &path, const Records &records, QString *error = nullptr,
           platform::LinkRule links = platform::LinkRule::Refuse);

} // namespace prefs
