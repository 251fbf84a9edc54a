/*
 * Reads and edits one shared file of lines through shared::readWhole and shared::edit, translating
 * their statuses into LineFile's own. read returns the file's non-empty lines. edit hands the
 * caller's change the lines the file holds at that moment and writes only if the change altered
 * them, keeping the file's line end. replace writes the changed lines without reading the file.
 * The static helpers keep a window's pending adds and removals and turn lines into bytes.
 */
#include "platform/LineFile.h"

#include "platform/AsideWork.h"
#include "platform/SharedFile.h"
#include "platform/TextStreams.h"

namespace platform {

namespace {

// CRLF when the file's first line end is one; LF otherwise (also for CR alone).
QByteArray lineEndOf(const QByteArray &bytes)
{
    // A '\n' at index 0 has no byte before it. For "a\r\nb" the '\n' is at 2 and byte 1 is '\r',
    // giving CRLF; a file without '\n' gets LF.
    const qsizetype end = bytes.indexOf('\n');
    return end > 0 && bytes.at(end - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

} // namespace

LineFile::LineFile(const QString &path, qint64 limit)
    : m_path(path)
    , m_limit(limit)
{
}

LineFile::Read LineFile::read(int waitMs) const
{
    Read result;
    // With no path nothing is read: the status stays Missing, with no lines.
    if (m_path.isEmpty())
        return result;
    const shared::Read read = shared::readWhole(m_path, m_limit, waitMs);
    result.reason = read.reason;
    switch (read.status) {
    case shared::Read::Status::Whole:
        result.status = Read::Status::Read;
        result.lines = nonEmptyLines(read.bytes);
        break;
    case shared::Read::Status::Missing:
        result.status = Read::Status::Missing;
        break;
    case shared::Read::Status::Refused:
        result.status = Read::Status::Refused;
        break;
    case shared::Read::Status::NotYet:
        result.status = Read::Status::NotYet;
        break;
    }
    return result;
}

LineFile::Edit LineFile::edit(const Change &change) const
{
    Edit result;
    shared::Edit edited;
    QList<QByteArray> lastRead;
    shared::EditRules rules;
    rules.limit = m_limit;
    rules.createMissing = true;
    const QString path = m_path;
    // edited and lastRead are filled inside the lambda and read once runAside returns.
    runAside([&] {
        edited = shared::edit(
            path,
            [&](const std::optional<QByteArray> &held) -> std::optional<QByteArray> {
                // With createMissing set, a missing file reaches the change as nullopt and starts
                // from no lines.
                QList<QByteArray> lines = held ? nonEmptyLines(*held) : QList<QByteArray>();
                // The lines before the change let a change that leaves them equal count as no
                // change, and give Unchanged its lines.
                lastRead = lines;
                if (!change(lines) || lines == lastRead)
                    return std::nullopt;
                return bytesOf(lines, held ? lineEndOf(*held) : QByteArray("\n"));
            },
            rules);
    });
    result.reason = edited.reason;
    switch (edited.status) {
    case shared::Edit::Status::Landed:
        result.status = Edit::Status::Landed;
        result.lines = nonEmptyLines(edited.placed);
        result.replaced = edited.replaced;
        result.placed = edited.placed;
        result.saveReplaced = edited.saveReplaced;
        break;
    case shared::Edit::Status::Unchanged:
    // A missing file whose change did nothing is not made; its lines are the empty list read.
    case shared::Edit::Status::Missing:
        result.status = Edit::Status::Unchanged;
        result.lines = lastRead;
        break;
    case shared::Edit::Status::Refused: {
        result.status = Edit::Status::Refused;
        // The system's reason, for the question whether to replace it.
        const shared::Read again = shared::readWhole(m_path, m_limit);
        if (again.status == shared::Read::Status::Refused)
            result.reason = again.reason;
        break;
    }
    case shared::Edit::Status::TooLarge:
        result.status = Edit::Status::TooLarge;
        break;
    case shared::Edit::Status::Failed:
        result.status = Edit::Status::Failed;
        break;
    case shared::Edit::Status::GaveUp:
        result.status = Edit::Status::GaveUp;
        break;
    }
    return result;
}

LineFile::Edit LineFile::replace(const Change &change, LinkRule links) const
{
    Edit result;
    QList<QByteArray> lines;
    // The change starts from no lines and its answer is ignored, so the lines are written even
    // when it returns false.
    change(lines);
    QString error;
    const QByteArray bytes = bytesOf(lines);
    // With a limit of 100 and lines totalling 101 bytes, the file is left untouched and TooLarge
    // is returned.
    if (bytes.size() > m_limit) {
        result.status = Edit::Status::TooLarge;
        result.reason = QStringLiteral("the file '%1' would be %2").arg(m_path, tooLargeReason(m_limit));
        return result;
    }
    if (!writeLineBytes(m_path, lines, &error, links)) {
        result.status = Edit::Status::Failed;
        result.reason = QStringLiteral("the file '%1' could not be written (%2)").arg(m_path, error);
        return result;
    }
    result.status = Edit::Status::Landed;
    result.lines = lines;
    result.placed = bytes;
    return result;
}

void LineFile::apply(const QList<LineEdit> &edits, QList<QByteArray> &lines)
{
    for (const LineEdit &edit : edits) {
        if (edit.kind == LineEdit::Kind::Add)
            lines.append(edit.line);
        else
            lines.removeOne(edit.line);
    }
}

void LineFile::noteRemoval(QList<LineEdit> &edits, const QByteArray &line, qsizetype from)
{
    // The search runs from the newest edit back to `from`. [Add a, Add a] with from 0 becomes [Add
    // a]; with from 2 a Remove is appended instead.
    for (qsizetype i = edits.size() - 1; i >= from; --i) {
        if (edits.at(i).kind == LineEdit::Kind::Add && edits.at(i).line == line) {
            edits.removeAt(i);
            return;
        }
    }
    edits.append({LineEdit::Kind::Remove, line});
}

QByteArray LineFile::bytesOf(const QList<QByteArray> &lines, const QByteArray &lineEnd)
{
    QByteArray bytes;
    // The last line is also ended, so no lines give empty bytes.
    for (const QByteArray &line : lines)
        bytes.append(line).append(lineEnd);
    return bytes;
}

} // namespace platform
