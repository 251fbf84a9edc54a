#pragma once

#include <QString>

// The preference file "Quillory Prefs" in the Preferences folder: seven Pascal strings, in
// the order of Records, with no header. The preferences window writes it whole when it
// closes; the application reads it once at start-up.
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
    QString sampleText;      // cut to 255 bytes at a character boundary when written
    qint32 displaySize = kDefaultDisplaySize;
    bool filterStyles = false;
    bool filterChars = false;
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

// When the file was there at start-up but could not be read, why (empty otherwise): such a
// file is never replaced without the user's word.
QString unreadableReason();
void setUnreadableReason(const QString &reason);

// Writes the seven records through a temporary file that replaces the old file only when
// everything was written; answers whether it did, with the system's reason in `error`.
bool write(const QString &path, const Records &records, QString *error = nullptr);

} // namespace prefs
