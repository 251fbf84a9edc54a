#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Preferences;

// The preference file "Quillory Prefs" in the Preferences folder: seven Pascal strings, in
// the order of Records, with no header. Other programs and the program's other copies share it:
// the application reads it whole at start-up and again whenever the preferences window opens
// (taking the records another copy changed since), and the window saves only the records
// changed in it, as an edit of what the file holds then (platform::shared::edit): every other
// record keeps its bytes.
namespace prefs {

inline constexpr int kSmallestSampleSize = 18;
inline constexpr int kLargestSampleSize = 72;
inline constexpr int kDefaultDisplaySize = 60;
inline constexpr int kLargestDisplaySize = 512;
// The most bytes a record holds.
inline constexpr int kLongestRecord = 255;
// How long the preferences window's read waits for another program that writes the file.
inline constexpr int kViewWaitMs = 200;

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
// A default sample text as the file keeps it and a start reads it back: each control character
// but a tab a space, cut to kLongestRecord bytes at a character's end.
QString keptSampleText(const QString &text);

// What keeps the file's bytes from reading as the seven records: a record that runs past the
// end of the file, one that holds bytes that are not text (control characters), or bytes after
// the seventh record; empty when they read. A file of fewer records reads (the rest keep their
// defaults).
QString formatProblem(const QByteArray &bytes);
// The records of bytes that read (at most seven, each whole).
QList<QByteArray> recordsOf(const QByteArray &bytes);
// Whether the bytes end where a record ends: a file cut in the middle of one is not whole.
bool endsWithWholeRecord(const QByteArray &bytes);

// When the file was there at start-up but could not be read (or did not read as the records), why (empty otherwise): such a
// file is never replaced without the user's word.
QString unreadableReason();
void setUnreadableReason(const QString &reason);

// What a whole read of the file found.
struct Held {
    enum class Status { Read, Missing, Refused, NotYet };
    Status status = Status::Missing;
    QList<QByteArray> records;
    // Refused: the system's reason, or what keeps it from reading as the records.
    QString reason;
};
// Reads the file whole (platform::shared::readWhole), waiting at most `waitMs` for another
// program that writes it.
Held readHeld(const QString &path, int waitMs);

// Reads the file at start-up: its records as read (at most seven, each whole; none when the file
// is missing or could not be read, which unreadableReason() then tells), kept for the writer.
QList<QByteArray> read(const QString &path);
// Puts the records read into the settings, each into its own; a record the file lacks leaves
// its setting as it is.
void assign(const QList<QByteArray> &records, Preferences &settings);
// The records as the file last held them: as read at start, then as last read or written.
QList<QByteArray> recordsAsRead();
void setRecordsAsRead(const QList<QByteArray> &records);
// Takes what a later whole read of the file found: the records another program changed since the
// file was last read or written here go into the settings (but those at `kept`, which this
// program sets itself), and the rest stay as they are set here. Answers the indexes of the
// records taken.
QList<int> follow(const Held &held, Preferences &settings, const QList<int> &kept = {});

// The seven records' bytes for `records` (without their length bytes): a record that reads as
// the value it holds now is the bytes it was read from (a size no menu offers, a flag in
// capitals, a sample text that is not UTF-8), any other is the value's UTF-8.
QList<QByteArray> fileRecords(const Records &records, const QList<QByteArray> &asRead);
// The indexes (0 to 6, in the file's order) of the records whose values differ.
QList<int> changedRecords(const Records &before, const Records &now);
// Whether the bytes of record `index` read as the value `records` holds for it.
bool readsAs(const QByteArray &bytes, int index, const Records &records);

// Writes the seven records through a temporary file that replaces the old file only when
// everything was written; answers whether it did, with the system's reason in `error`. `links`
// is ReplaceLink once the user accepted replacing a file that could not be read.
bool write(const QString &path, const Records &records, QString *error = nullptr,
           platform::LinkRule links = platform::LinkRule::Refuse);

// What set() did.
struct Set {
    enum class Status {
        Landed,
        Unchanged,
        // The file cannot be read, or does not read as the records: `reason`. Left as it is.
        Refused,
        // Not written: `reason` is a clause naming the file.
        Failed,
    };
    Status status = Status::Unchanged;
    QString reason;
    // Landed and Unchanged: the records the edit read, and those the file holds now; Landed: its
    // bytes.
    QList<QByteArray> read;
    QList<QByteArray> records;
    QByteArray placed;
    bool saveReplaced = false;
};
// Sets the records at `indexes` to their values in `records`, in the file as it holds them when
// the edit lands: every other record keeps its bytes, and records the file lacks (a short file,
// no file) are written from `records`, so that the file holds all seven.
Set set(const QString &path, const Records &records, const QList<int> &indexes);

} // namespace prefs
