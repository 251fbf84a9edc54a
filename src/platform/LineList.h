#pragma once

#include "platform/ChangeWatch.h"
#include "platform/LineFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

class Listbox;

// A list of lines that a window shows and edits, kept in a file of lines other programs and
// the program's other copies share (platform::LineFile): what the file holds, as last read whole
// or saved, with the window's adds and removes not saved yet. A save applies those to what the
// file holds then, never the list as shown; a file that could not be read is replaced only when
// the user says so. Each save that landed is watched (platform::ChangeWatch: an add or remove
// that another program's save undoes is told), and the list follows what the file holds: at each
// load, after each save, and whenever the watch reads another program's save.
class LineList : public QObject
{
    Q_OBJECT
public:
    // `what` names the list in messages ("Favorite folders"), `words` its items ("folder",
    // "folders", "the favourite folders"), and `nameOf` the item of a line.
    LineList(const QString &what, const ChangeWatch::Words &words, std::function<QString(const QByteArray &)> nameOf,
             QObject *parent = nullptr);

    // Reads the file at `path` whole. While another program writes it, the list stays as it was
    // and the file is read again a moment later.
    LineFile::Read::Status load(const QString &path);
    // Reads the file again (no path yet: nothing).
    LineFile::Read::Status reload() { return m_file.path().isEmpty() ? m_status : load(m_file.path()); }
    QString path() const { return m_file.path(); }
    // The file's lines with the edits not saved yet.
    QList<QByteArray> lines() const;
    // Why the file could not be read at the last look; empty when it could (or is missing).
    QString unreadable() const { return m_unreadable; }
    bool hasEdits() const { return !m_edits.isEmpty(); }
    // The items the edits not saved yet add.
    QStringList added() const;

    void add(const QByteArray &line);
    void remove(const QByteArray &line);
    // Drops the edits not saved yet (the list then shows the file as it is).
    void forgetEdits();

    // Shows lines() in a window's list: `addRow` adds a line's row, which keeps the line's bytes
    // in the cell `bytesCell` (one character a byte: what an edit names the row by). The rows are
    // made anew only when the lines differ from them; the selected row stays selected while its
    // line is listed, and the list tells no change meanwhile. Answers whether a row is selected.
    bool showIn(Listbox *list, int bytesCell, const std::function<void(const QByteArray &line)> &addRow) const;
    // The bytes of a row's line, as showIn() keeps them.
    static QByteArray lineOfRow(const Listbox *list, int row, int bytesCell);
    // Saves the edits not saved yet as one edit of the file; answers false when that failed
    // (told once for the same edits), or the file could not be read and was kept (asked, or told
    // when the question's answer could not be carried out). Messages ride on `parent`'s window.
    bool save(QWidget *parent);

signals:
    // What lines() answers may have changed.
    void linesChanged();

private:
    bool replaceUnreadable(QWidget *parent);
    void tellNotSaved(const QString &clause, QWidget *parent);
    ChangeWatch *watch();
    // Notes each edit of a save that landed with the watch.
    void noteSaved(const QList<LineFile::LineEdit> &edits, const LineFile::Edit &edit);

    QString m_what;
    ChangeWatch::Words m_words;
    std::function<QString(const QByteArray &)> m_nameOf;
    LineFile m_file;
    LineFile::Read::Status m_status = LineFile::Read::Status::Missing;
    QList<QByteArray> m_lines;
    QString m_unreadable;
    QList<LineFile::LineEdit> m_edits;
    // The edits whose save failed and was told, until a save succeeds.
    std::optional<QList<LineFile::LineEdit>> m_notSaved;
    // How many of the edits a save in progress is saving (the window breathes meanwhile).
    qsizetype m_saving = 0;
    bool m_rereadDue = false;
    // The watch the list follows.
    QPointer<ChangeWatch> m_watch;
};

} // namespace platform
