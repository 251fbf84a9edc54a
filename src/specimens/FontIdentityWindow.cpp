#include "specimens/FontIdentityWindow.h"

#include "fonts/FallbackFamilies.h"
#include "platform/Application.h"
#include "platform/TextArea.h"
#include "platform/Walk.h"
#include "shell/Menus.h"

#include <QHash>
#include <QtMath>
#include <QPointer>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>

namespace FontIdentityModule {

namespace {

// The family a run of the area is drawn in: the first installed family its format names, as
// installed, else the area's own font. A name that is not installed is not named: the area
// draws such text in its own font.
QString familyOf(const QTextCharFormat &format, const QFont &base)
{
    const QString installed = platform::installedFamilyOf(format);
    return installed.isEmpty() ? base.family() : installed;
}

} // namespace

QString Fonts(QTextEdit *area, const std::function<bool(double)> &progress)
{
    if (!area)
        return QString();
    QPointer<QTextEdit> guard = area;
    QTextDocument *doc = area->document();
    const QTextCursor selection = area->textCursor();
    const int start = selection.selectionStart();
    int end = selection.selectionEnd();
    // The text may change while events run: the runs are then found again from the position
    // reached (a run of the old text is never touched again).
    bool changed = false;
    QObject watcher;
    QObject::connect(doc, &QTextDocument::contentsChange, &watcher, [&changed] { changed = true; });

    QStringList names;
    QSet<QString> listed;         // case-folded names
    QHash<int, QString> byFormat; // the area's format index -> its family
    const QFont base = doc->defaultFont();
    const auto note = [&](const QTextFragment &run) {
        const int index = run.charFormatIndex();
        auto known = byFormat.constFind(index);
        if (known == byFormat.constEnd())
            known = byFormat.insert(index, familyOf(run.charFormat(), base));
        const QString folded = known->toCaseFolded();
        if (!listed.contains(folded)) {
            listed.insert(folded);
            names.append(*known);
        }
    };

    // Runs of one format, walked in order: the cost grows with the runs, not the characters.
    // Line ends carry no font of their own.
    int position = start; // the first character not yet examined
    qsizetype runs = 0;
    QTextBlock block = doc->findBlock(position);
    while (block.isValid() && position < end) {
        for (auto it = block.begin(); !it.atEnd() && position < end; ++it) {
            const QTextFragment run = it.fragment();
            if (!run.isValid() || run.position() + run.length() <= position)
                continue;
            if (run.position() >= end)
                break;
            note(run);
            position = run.position() + run.length();
            if (++runs % platform::Walk::rowsPerBreath() != 0)
                continue;
            const double done = double(qMin(position, end) - start) / (end - start);
            if ((progress && !progress(done)) || !platform::breathe(runs) || !guard)
                return names.join(QStringLiteral(", "));
            if (changed)
                break;
        }
        if (changed) {
            changed = false;
            end = qMin(end, doc->characterCount() - 1);
            block = doc->findBlock(position);
            continue;
        }
        position = qMax(position, block.position() + block.length());
        block = block.next();
    }
    return names.join(QStringLiteral(", "));
}

} // namespace FontIdentityModule

const QString FontIdentityWindow::kProgressText = QStringLiteral("Identifying fonts: %1% (Esc or Ctrl+. stops)");
const QString FontIdentityWindow::kStoppedText = QStringLiteral("Stopped. Found so far: %1");

FontIdentityWindow::FontIdentityWindow()
    : platform::Window(QStringLiteral("FontIdentityWindow"))
{
    setMenuBarModel(MainMenu::instance());
    setWindowTitle(QStringLiteral("Identify Fonts"));
    setFrame(Document);
    setContentSize(670, 423);
    setMinimumContentSize(64, 64);
    applyLayout(fontIdentityWindowLayout());
    SampleFld()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SampleFld()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FontNamesFld()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabOrder(SampleFld(), PushButton3());
    setTabOrder(PushButton3(), FontNamesFld());
    SampleFld()->setTabChangesFocus(true);
    FontNamesFld()->setTabChangesFocus(true);
    connect(PushButton3(), &QPushButton::clicked, this, &FontIdentityWindow::PushButton3_Action);
    // Characters a pasted run's family lacks are drawn by the short list of fallback families,
    // and so are those of the names found that the interface font lacks.
    fonts::FallbackFamilies::instance().attach(SampleFld());
    fonts::FallbackFamilies::instance().attach(FontNamesFld());
    // The window names the fonts of what is pasted: a paste keeps every character's font, and
    // reads in the desktop's colours (its black is its source's default, not a choice).
    for (QTextEdit *area : {SampleFld(), FontNamesFld()}) {
        if (auto *pasted = qobject_cast<platform::TextArea *>(area))
            pasted->setPastedColoursKept(false);
    }
    show();
}

FontIdentityWindow *FontIdentityWindow::instance()
{
    return platform::SharedInstance<FontIdentityWindow>::get();
}

FontIdentityWindow *FontIdentityWindow::existing()
{
    return platform::SharedInstance<FontIdentityWindow>::existing();
}

QTextEdit *FontIdentityWindow::SampleFld() const { return control<QTextEdit>(QStringLiteral("SampleFld")); }
QPushButton *FontIdentityWindow::PushButton3() const { return control<QPushButton>(QStringLiteral("PushButton3")); }
QTextEdit *FontIdentityWindow::FontNamesFld() const { return control<QTextEdit>(QStringLiteral("FontNamesFld")); }
QLabel *FontIdentityWindow::Label2() const { return control<QLabel>(QStringLiteral("Label2")); }
QLabel *FontIdentityWindow::Label1() const { return control<QLabel>(QStringLiteral("Label1")); }

void FontIdentityWindow::PushButton3_Action()
{
    // The window stays while the walk runs; closing it stops the walk, and it gets no result.
    platform::Walk walk;
    if (!walk.started())
        return;
    walk.use(this, platform::Walk::Closing::Cancels);
    auto *app = platform::Application::instance();
    // A cancel key pressed before the walk does not stop it.
    if (app)
        app->userCancelled();
    // A long walk shows how far it got in the result field; Escape or Ctrl+. stops it, and the
    // field then names the fonts found so far.
    bool cancelled = false;
    const QString names = FontIdentityModule::Fonts(SampleFld(), [&](double done) {
        if (app && app->userCancelled()) {
            cancelled = true;
            return false;
        }
        FontNamesFld()->setPlainText(kProgressText.arg(qFloor(done * 100)));
        return true;
    });
    if (walk.stopped())
        return;
    FontNamesFld()->setPlainText(cancelled ? kStoppedText.arg(names) : names);
}
