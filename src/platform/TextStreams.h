#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/WholeFile.h"

namespace platform {

// A text file read line by line, whole, through the guarded reader (a regular file, up to a
// limit). CR, LF and CRLF all end a line; a missing final line end is fine. Lines are UTF-8 (a
// line that is not valid UTF-8 is read as Mac Roman; readLineBytes() gives its bytes).
// As the program's loops expect: eof() is true once the last line has been read, and reading
// at the end answers the empty text, so an empty file gives one empty read.
class TextInputStream
{
public:
    TextInputStream() = default;
    explicit TextInputStream(const QString &path) { open(path); }

    // Opens read-only; answers false (and stays closed) when the file cannot be read: then
    // status() tells a missing file from one that was refused and reason() says why.
    bool open(const QString &path, qint64 limit = kLineFileLimit);
    // Reads the lines of bytes already read whole, as open() reads a file's.
    void openBytes(const QByteArray &bytes);
    bool isOpen() const { return m_open; }
    FileRead::Status status() const { return m_status; }
    QString reason() const { return m_reason; }

    QString readLine();
    // The next line's bytes, without its line end.
    QByteArray readLineBytes();
    // The rest of the file as one text, line ends unchanged.
    QString readAll();
    bool eof() const;
    void close();

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_open = false;
    FileRead::Status m_status = FileRead::Status::Missing;
    QString m_reason;
};

// A line's text: UTF-8, or Mac Roman when the bytes are not valid UTF-8.
QString decodeLine(const QByteArray &bytes);
// The bytes a line is written as: the bytes it was read from while its text is still what
// they read as (so a line that is not UTF-8 is written back as it was), else its UTF-8.
QByteArray lineBytes(const QString &text, const QByteArray &readFrom);

// A text file written line by line; lines end with LF and are UTF-8.
// Create: the whole file is saved through a WholeFileWriter (a temporary file beside the target,
// renamed over it on close()), so a failed or unfinished write leaves the old file as it was.
// Only close() commits: a stream destroyed (or opened again) without it is dropped and the old
// file stays byte for byte.
// Append: opens the existing file (created when missing; anything but a regular file is refused)
// and adds to its end; when the file does not end with a line end, one is written first so the
// new line stays a line of its own. What was appended stays when the stream is destroyed.
class TextOutputStream
{
public:
    enum class Mode { Create, Append };

    TextOutputStream() = default;
    explicit TextOutputStream(const QString &path, Mode mode = Mode::Create, LinkRule links = LinkRule::Refuse)
    {
        open(path, mode, links);
    }
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream &) = delete;
    TextOutputStream &operator=(const TextOutputStream &) = delete;

    // `links` says what a Create does with a link to something that is not a regular file.
    bool open(const QString &path, Mode mode = Mode::Create, LinkRule links = LinkRule::Refuse);
    bool isOpen() const;

    void write(const QString &text);
    void writeLine(const QString &line);
    void writeBytes(const QByteArray &bytes);
    // The bytes of one line (its own encoding kept), then LF.
    void writeLineBytes(const QByteArray &line);

    // Finishes the file; answers whether everything was written (Create: renamed over the target).
    bool close();
    // Why the last open, write or close failed (the system's words).
    QString errorString() const { return m_error; }
    bool commit() { return close(); }
    // Create mode: drops what was written and keeps the old file.
    void cancel();

private:
    WholeFileWriter m_writer;
    std::unique_ptr<QFile> m_append;
    bool m_failed = false;
    QString m_error;
};

// The lines of a file's bytes, as TextInputStream reads them, that are not empty.
QList<QByteArray> nonEmptyLines(const QByteArray &bytes);
// Writes the lines as a whole new file (through a temporary file), each line's bytes as they
// are, each ended by `lineEnd`; answers whether it was put in place, and why not in `error`.
bool writeLineBytes(const QString &path, const QList<QByteArray> &lines, QString *error = nullptr,
                    LinkRule links = LinkRule::Refuse, const QByteArray &lineEnd = "\n");
bool writeLines(const QString &path, const QStringList &lines, QString *error = nullptr);

} // namespace platform
