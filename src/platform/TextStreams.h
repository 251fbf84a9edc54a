#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

// A text file read line by line. CR, LF and CRLF all end a line; a missing final line end is
// fine. Lines are UTF-8 (a line that is not valid UTF-8 is read as Mac Roman).
// As the program's loops expect: eof() is true once the last line has been read, and reading
// at the end answers the empty text, so an empty file gives one empty read.
class TextInputStream
{
public:
    TextInputStream() = default;
    explicit TextInputStream(const QString &path) { open(path); }

    // Opens read-only; answers false (and stays closed) when the file cannot be read.
    bool open(const QString &path);
    bool isOpen() const { return m_open; }

    QString readLine();
    // The rest of the file as one text, line ends unchanged.
    QString readAll();
    bool eof() const;
    void close();

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_open = false;
};

// A text file written line by line; lines end with LF and are UTF-8.
// Create: the whole file goes to a temporary file beside the target that is renamed over it on
// close(), so a failed or unfinished write leaves the old file as it was. Only close() commits:
// a stream destroyed (or opened again) without it is dropped, as QSaveFile drops it, and the old
// file stays byte for byte.
// Append: opens the existing file (created when missing) and adds to its end; when the file
// does not end with a line end, one is written first so the new line stays a line of its own.
// What was appended stays when the stream is destroyed.
class TextOutputStream
{
public:
    enum class Mode { Create, Append };

    TextOutputStream() = default;
    explicit TextOutputStream(const QString &path, Mode mode = Mode::Create) { open(path, mode); }
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream &) = delete;
    TextOutputStream &operator=(const TextOutputStream &) = delete;

    bool open(const QString &path, Mode mode = Mode::Create);
    bool isOpen() const;

    void write(const QString &text);
    void writeLine(const QString &line);

    // Finishes the file; answers whether everything was written (Create: renamed over the target).
    bool close();
    bool commit() { return close(); }
    // Create mode: drops what was written and keeps the old file.
    void cancel();

private:
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_append;
    bool m_failed = false;
};

// The non-empty lines of a text file; nullopt when it cannot be read.
std::optional<QStringList> readNonEmptyLines(const QString &path);
// Writes the lines as a whole new file (through a temporary file); answers whether it was put
// in place.
bool writeLines(const QString &path, const QStringList &lines);

} // namespace platform
