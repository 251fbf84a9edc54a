#include "platform/LineList.h"

#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Listbox.h"
#include "platform/TextStreams.h"

#include <QDebug>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>

#include <utility>

namespace platform {

LineList::LineList(const QString &what, const ChangeWatch::Words &words,
                   std::function<QString(const QByteArray &)> nameOf, QObject *parent)
    : QObject(parent)
    , m_what(what)
    , m_words(words)
    , m_nameOf(std::move(nameOf))
{
}

LineFile::Read::Status LineList::load(const QString &path)
{
    if (path != m_file.path() && m_watch) {
        disconnect(m_watch, nullptr, this, nullptr);
        m_watch = nullptr;
    }
    m_file.setPath(path);
    const LineFile::Read read = m_file.read();
    m_status = read.status;
    switch (read.status) {
    case LineFile::Read::Status::Read:
    case LineFile::Read::Status::Missing:
        m_lines = read.lines;
        m_unreadable.clear();
        break;
    case LineFile::Read::Status::Refused:
        m_lines.clear();
        m_unreadable = read.reason;
        break;
    case LineFile::Read::Status::NotYet:
        // Another program is writing it: read again a moment later.
        if (!std::exchange(m_rereadDue, true)) {
            QTimer::singleShot(LineFile::kViewWaitMs, this, [this, path] {
                m_rereadDue = false;
                if (path == m_file.path())
                    load(path);
            });
        }
        return read.status;
    }
    emit linesChanged();
    return read.status;
}

QList<QByteArray> LineList::lines() const
{
    QList<QByteArray> lines = m_lines;
    LineFile::apply(m_edits, lines);
    return lines;
}

QStringList LineList::added() const
{
    QStringList names;
    for (const LineFile::LineEdit &edit : m_edits) {
        if (edit.kind == LineFile::LineEdit::Kind::Add)
            names << m_nameOf(edit.line);
    }
    return names;
}

void LineList::forgetEdits()
{
    m_edits.remove(m_saving, m_edits.size() - m_saving);
    m_notSaved.reset();
    emit linesChanged();
}

QByteArray LineList::lineOfRow(const Listbox *list, int row, int bytesCell)
{
    return list->cell(row, bytesCell).toLatin1();
}

bool LineList::showIn(Listbox *list, int bytesCell, const std::function<void(const QByteArray &line)> &addRow) const
{
    const QList<QByteArray> lines = this->lines();
    QList<QByteArray> shown;
    for (int row = 0; row < list->listCount(); ++row)
        shown << lineOfRow(list, row, bytesCell);
    if (shown == lines)
        return list->listIndex() >= 0;
    const int selected = list->listIndex();
    const QByteArray selectedLine = selected >= 0 ? lineOfRow(list, selected, bytesCell) : QByteArray();
    const QSignalBlocker quiet(list);
    list->deleteAllRows();
    int reselect = -1;
    for (const QByteArray &line : lines) {
        addRow(line);
        list->setCell(list->lastIndex(), bytesCell, QString::fromLatin1(line));
        if (reselect < 0 && selected >= 0 && line == selectedLine)
            reselect = list->lastIndex();
    }
    list->setListIndex(reselect);
    return reselect >= 0;
}

void LineList::add(const QByteArray &line)
{
    if (line.isEmpty())
        return;
    m_edits.append({LineFile::LineEdit::Kind::Add, line});
    emit linesChanged();
}

void LineList::remove(const QByteArray &line)
{
    LineFile::noteRemoval(m_edits, line, m_saving);
    emit linesChanged();
}

ChangeWatch *LineList::watch()
{
    ChangeWatch *watch = ChangeWatch::of(m_file.path(), m_words, kLineFileLimit);
    // The list follows what the watch of its file reads.
    if (watch != m_watch) {
        if (m_watch)
            disconnect(m_watch, nullptr, this, nullptr);
        m_watch = watch;
        connect(watch, &ChangeWatch::changed, this, [this](const QByteArray &bytes) {
            m_lines = nonEmptyLines(bytes);
            m_unreadable.clear();
            emit linesChanged();
        });
    }
    return watch;
}

bool LineList::save(QWidget *parent)
{
    if (m_edits.isEmpty() || m_file.path().isEmpty())
        return true;
    // An add or remove made while a save runs waits for it.
    if (m_saving > 0)
        return true;
    // A file that could not be read is replaced only when the user says so (never at quit).
    if (!m_unreadable.isEmpty())
        return replaceUnreadable(parent);
    // The folders the file goes in are made first: one that cannot be made is the reason.
    QString folderReason;
    if (!makeFolders(QFileInfo(m_file.path()).absolutePath(), &folderReason)) {
        tellNotSaved(QStringLiteral("the file '%1' could not be written (%2)").arg(m_file.path(), folderReason), parent);
        return false;
    }
    const QList<LineFile::LineEdit> edits = m_edits;
    m_saving = edits.size();
    const LineFile::Edit edit = m_file.edit([edits](QList<QByteArray> &lines) {
        LineFile::apply(edits, lines);
        return true;
    });
    m_saving = 0;
    if (edit.status == LineFile::Edit::Status::Refused) {
        m_unreadable = edit.reason;
        return replaceUnreadable(parent);
    }
    if (!edit.isSaved()) {
        tellNotSaved(edit.reason, parent);
        return false;
    }
    if (edit.status == LineFile::Edit::Status::Landed)
        noteSaved(edits, edit);
    m_lines = edit.lines;
    m_edits.remove(0, edits.size());
    m_notSaved.reset();
    emit linesChanged();
    // What was added or removed while the edit ran.
    return m_edits.isEmpty() || save(parent);
}

void LineList::noteSaved(const QList<LineFile::LineEdit> &edits, const LineFile::Edit &edit)
{
    ChangeWatch *watch = this->watch();
    watch->saved(edit.placed, edit.saveReplaced);
    for (const LineFile::LineEdit &done : edits) {
        const bool added = done.kind == LineFile::LineEdit::Kind::Add;
        const QByteArray line = done.line;
        // As many of its lines as the save left: fewer undo an add, more a removal.
        const qsizetype held = edit.lines.count(line);
        watch->note(added ? ChangeWatch::Kind::Added : ChangeWatch::Kind::Removed, m_nameOf(line),
                    [line, held, added](const QByteArray &bytes) {
                        const qsizetype now = nonEmptyLines(bytes).count(line);
                        return added ? now < held : now > held;
                    });
    }
}

bool LineList::replaceUnreadable(QWidget *parent)
{
    const QString path = m_file.path();
    // Nothing listed came from the file: every item shown is one added here, and what is not
    // saved is told once (asked about, or told), not again at every later save.
    const QStringList added = this->added();
    if (added.isEmpty())
        return false;
    if (m_notSaved == m_edits) {
        qWarning().noquote() << "not saved over" << path << ", which could not be read -" << m_unreadable
                             << "(told already)";
        return false;
    }
    if (!replaceUnreadableOrTell(m_what, namedItems(m_words.singular, m_words.plural, added), path, m_unreadable,
                                 parent)) {
        m_notSaved = m_edits;
        return false;
    }
    const QList<LineFile::LineEdit> edits = m_edits;
    const LineFile::Edit edit = m_file.replace(
        [edits](QList<QByteArray> &lines) {
            LineFile::apply(edits, lines);
            return true;
        },
        LinkRule::ReplaceLink);
    if (!edit.isSaved()) {
        tellNotSaved(edit.reason, parent);
        return false;
    }
    m_lines = edit.lines;
    m_unreadable.clear();
    m_edits.clear();
    m_notSaved.reset();
    emit linesChanged();
    return true;
}

void LineList::tellNotSaved(const QString &clause, QWidget *parent)
{
    // The same edits failing again (at quit, say) were told already: only the log says it again.
    if (m_notSaved == m_edits) {
        qWarning().noquote() << m_what << "not saved:" << clause << "(told already)";
        return;
    }
    m_notSaved = m_edits;
    tellNotSavedBecause(m_what, clause, parent);
}

} // namespace platform
