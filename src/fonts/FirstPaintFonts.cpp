/*
 * Collects the texts a window shows, each with its widget's font, then makes them ready through
 * FallbackFamilies::prepare in turns of the event loop. Each turn resumes at the name and position
 * the last one reached, all held in one shared Progress that each queued turn keeps alive. When
 * the turn's deadline passes, it queues the next turn. After the last name, `then` is queued on
 * its own, and nothing more runs once `context` is destroyed.
 */
#include "fonts/FirstPaintFonts.h"

#include "fonts/FallbackFamilies.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTimer>

#include <memory>

namespace fonts {

namespace {

void add(QList<FirstPaintFonts::Name> &names, const QString &text, const QFont &font)
{
    // Blank or whitespace-only texts draw nothing, so they are not kept.
    if (!text.trimmed().isEmpty())
        names.append({text, font});
}

// Where the turns have got to.
struct Progress {
    QList<FirstPaintFonts::Name> names;
    // Index into `names` of the name being made ready.
    qsizetype name = 0;
    // UTF-16 position in that name where the next turn resumes.
    qsizetype at = 0;
    // The scripts made ready, for each font (a script is laid out afresh in each font).
    QHash<QString, QSet<quint32>> seen;
    // A QPointer reads null once the context is destroyed, which stops the turns.
    QPointer<QObject> context;
    std::function<void()> then;
};

void turn(const std::shared_ptr<Progress> &progress)
{
    // Context gone: stop without queuing another turn or running `then`.
    if (!progress->context)
        return;
    // The deadline is only looked at after prepare returns, so a turn can run past kTurnMs by one
    // script.
    const QDeadlineTimer deadline(FirstPaintFonts::kTurnMs);
    while (progress->name < progress->names.size()) {
        const FirstPaintFonts::Name &name = progress->names.at(progress->name);
        // The font serves as its own base, and `seen` is keyed by font.key(), so names in one font
        // share the scripts already made ready.
        progress->at = FallbackFamilies::instance().prepare(name.text, progress->at, name.text.size(), name.font,
                                                            name.font, progress->seen[name.font.key()], deadline);
        // prepare returns the text's size when done. For a three-character name it returns 3, so
        // the next name starts at 0.
        if (progress->at >= name.text.size()) {
            ++progress->name;
            progress->at = 0;
        }
        if (deadline.hasExpired()) {
            QTimer::singleShot(0, progress->context, [progress] { turn(progress); });
            return;
        }
    }
    // In a turn of its own.
    QTimer::singleShot(0, progress->context, progress->then);
}

} // namespace

QList<FirstPaintFonts::Name> FirstPaintFonts::namesShown(const QWidget *window)
{
    QList<Name> names;
    if (!window)
        return names;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // Controls hidden inside the window are skipped, even when the window itself is not yet
        // shown.
        if (!widget->isVisibleTo(window))
            continue;
        const QFont font = widget->font();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            // Rich text holds markup rather than the characters drawn.
            if (label->textFormat() != Qt::RichText)
                add(names, label->text(), font);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            add(names, button->text(), font);
        } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            add(names, field->text(), font);
            add(names, field->placeholderText(), font);
        } else if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < box->count() && i < kRowsLookedAt; ++i)
                add(names, box->itemText(i), font);
        } else if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
            add(names, group->title(), font);
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(names, tabs->tabText(i), font);
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            const QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            // Only rows directly under the view's root index count, at most kRowsLookedAt, with
            // every column of each.
            const int rows = std::min(model->rowCount(view->rootIndex()), kRowsLookedAt);
            const int columns = model->columnCount(view->rootIndex());
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column)
                    add(names, model->index(row, column, view->rootIndex()).data(Qt::DisplayRole).toString(), font);
            }
        }
    }
    return names;
}

void FirstPaintFonts::prepare(const QWidget *window, QObject *context, std::function<void()> then)
{
    auto progress = std::make_shared<Progress>();
    progress->names = namesShown(window);
    progress->context = context;
    progress->then = std::move(then);
    // Even the first turn is queued, so prepare returns at once.
    QTimer::singleShot(0, context, [progress] { turn(progress); });
}

} // namespace fonts
