/*
 * Drives timed runs of the main window and its specimen windows with text and names in many
 * scripts, reporting each figure through the `Report` callback. Most measures report "started_at"
 * on benchtiming's monotonic clock just before the timed work, then read the longest hold from a
 * `benchtiming::Ticks` made beforehand. `shownArea` readies the edit field that pastes and typed
 * keys go into, `stepByStep` runs actions one per event-loop turn so each hold stands alone, and
 * `breathe` lets the loop run between phases. `longText` and the HTML builders make the pasted
 * content, and `entries` counts the printable list's entries from its document.
 */
#include "ScriptBench.h"

#include "Timing.h"

#include "display/DisplayWindow.h"
#include "fonts/FontKit.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "specimens/CharMapWindow.h"
#include "specimens/CharSheetWindow.h"
#include "specimens/FontIdentityWindow.h"
#include "specimens/WysiwygListWindow.h"

#include "platform/Listbox.h"

#include <QComboBox>
#include <QAbstractItemView>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace benchscripts {

namespace {

// The resident memory of this process, MB.
double residentMegabytes()
{
    // Reads Linux's per-process status file; when it cannot be opened, or has no VmRSS line, the
    // result is 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The value follows the six-character label in kilobytes, e.g. "VmRSS:   204800 kB" gives
        // 204800 / 1024 = 200 MB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void startedNow(const Report &report)
{
    // Milliseconds on benchtiming's monotonic clock, the same clock the holds are timed against.
    report("started_at", benchtiming::monotonicNs() / 1e6);
}

// Lets the event loop run `ms` milliseconds.
void breathe(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The area the text goes into, shown, its whole text selected (the typed or pasted text takes
// its place, as a user replaces a sample).
QTextEdit *shownArea(benchpaste::Into into)
{
    QTextEdit *area = nullptr;
    // The display window shows its toolbar sample in `kTextFamily`; any other target uses the font
    // identity window's sample field.
    if (into == benchpaste::Into::DisplayWindow) {
        displayWindow *d = displayWindow::instance();
        d->showToolbarSample(kTextFamily);
        area = d->EditField1();
    } else {
        FontIdentityWindow *w = FontIdentityWindow::instance();
        w->show();
        area = w->SampleFld();
    }
    // The window is given 200 ms to show and lay out before focus; selecting all makes the paste
    // or typing replace the sample.
    breathe(200);
    area->setFocus();
    area->selectAll();
    return area;
}

int entries(const wysiwygListWindow *list)
{
    // The code counts one spare block plus two per entry: 201 blocks gives (201 − 1) / 2 = 100
    // entries; a null list gives 0.
    return list ? (list->TextArea1()->document()->blockCount() - 1) / 2 : 0;
}

// The runs of the mixed-scripts paste, one for each family of mixedFamilies().
const QStringList kMixedRuns = {
    QStringLiteral("Sphinx of black quartz "),
    QStringLiteral(u"\u0646\u0635 \u0639\u0631\u0628\u064A "),
    QStringLiteral(u"\u05D8\u05E7\u05E1\u05D8 \u05E2\u05D1\u05E8\u05D9 "),
    QStringLiteral(u"\u0939\u093F\u0928\u094D\u0926\u0940 \u092A\u093E\u0920 "),
    QStringLiteral(u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 "),
    QStringLiteral(u"\u130D\u12D5\u12DD \u134A\u12F0\u120D "),
    QStringLiteral(u"\u0540\u0561\u0575\u0565\u0580\u0565\u0576 "),
    QStringLiteral(u"\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8 "),
};

// The letters each script's words of the long mixed text are made of (a base letter with a
// mark or a vowel sign after it now and then, as the script writes them).
struct ScriptLetters {
    char32_t first;
    // Letters are drawn from `first` to `last` inclusive.
    char32_t last;
    // A sign that follows a letter (0: none), every few letters.
    char32_t sign;
    // The letters of a word, at least and at most.
    int shortest;
    // Word length is drawn from `shortest` to `longest` inclusive.
    int longest;
};
// A mixed text takes these in order, one word each, then wraps around; a plain text uses only the
// first row.
const ScriptLetters kScripts[] = {
    {U'a', U'z', 0, 3, 8},              // Latin
    {0x05D0, 0x05EA, 0, 3, 6},          // Hebrew
    {0x0628, 0x064A, 0x064E, 3, 6},     // Arabic, with a fatha
    {0x0780, 0x0797, 0x07A6, 2, 5},     // Thaana, with its vowel sign
    {0x0710, 0x072C, 0, 3, 6},          // Syriac
    {0x4E00, 0x9FA5, 0, 2, 4},          // CJK ideographs
    {0x0E01, 0x0E2E, 0x0E34, 3, 7},     // Thai, with a vowel above
    {0x0915, 0x0939, 0x093F, 2, 6},     // Devanagari, with the vowel sign i
    {0x1200, 0x1357, 0, 2, 5},          // Ethiopic syllables
    {0x1780, 0x17A2, 0x17B6, 2, 5},     // Khmer, with its vowel sign aa
    {0x1F600, 0x1F64F, 0, 1, 2},        // emoji faces
};

} // namespace

QString longText(bool mixed, int characters)
{
    QString text;
    text.reserve(characters + 16);
    // A fixed seed makes the same text on every run, so runs compare.
    quint32 seed = 46;
    const auto next = [&seed](quint32 below) {
        // A linear congruential step; the shift drops the low bits, whose short cycles would make
        // poor picks, before the modulo.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    int word = 0;
    qsizetype paragraphStart = 0;
    while (text.size() < characters) {
        const ScriptLetters &script = mixed ? kScripts[word % std::size(kScripts)] : kScripts[0];
        // E.g. the Latin row: 3 + next(8 − 3 + 1) gives 3 to 8 letters.
        const int letters = script.shortest + int(next(quint32(script.longest - script.shortest + 1)));
        for (int k = 0; k < letters; ++k) {
            const char32_t letter = script.first + next(quint32(script.last - script.first + 1));
            // `fromUcs4` turns code points above the BMP, such as the emoji faces, into two UTF-16
            // units, so `size()` and the target count UTF-16 units.
            text += QString::fromUcs4(&letter, 1);
            // The sign follows about one letter in three, drawn separately for each letter.
            if (script.sign && next(3) == 0)
                text += QString::fromUcs4(&script.sign, 1);
        }
        ++word;
        // A paragraph of about a thousand characters, then the next.
        if (text.size() - paragraphStart >= 1000) {
            text += QLatin1Char('\n');
            paragraphStart = text.size();
        } else {
            text += QLatin1Char(' ');
        }
    }
    // The last word may overshoot; the text is cut to exactly `characters` units.
    text.truncate(characters);
    return text;
}

void measureLongTextPaste(bool mixed, benchpaste::Into into, const Report &report)
{
    QTextEdit *area = shownArea(into);
    const QString text = longText(mixed, kLongPasteCharacters);
    auto *data = new QMimeData;
    data->setText(text);
    benchpaste::pasteAndTime(area, data, int(text.size()), report);
}

void measureMixedRunsPaste(int runs, int families, benchpaste::Into into, const Report &report)
{
    const QStringList installed = fonts::FontKit::instance().families();
    // The request is capped at the number of installed families.
    families = int(std::min<qsizetype>(families, installed.size()));
    QStringList spread;
    for (int k = 0; k < families; ++k)
        spread << installed.at(qsizetype(k) * installed.size() / families);
    QString html = QStringLiteral("<html><body><p>");
    const QString span = QStringLiteral("<span style=\"font-family:'%1'; font-size:18pt\">%2</span>");
    for (int k = 0; k < runs; ++k)
        html += span.arg(spread.at(k % spread.size()).toHtmlEscaped(), kMixedRuns.at(k % kMixedRuns.size()));
    html += QStringLiteral("</p></body></html>");
    // The expected count comes from parsing the same HTML; `characterCount` includes the final
    // paragraph separator, hence the −1.
    QTextDocument expected;
    expected.setHtml(html);
    QTextEdit *area = shownArea(into);
    auto *data = new QMimeData;
    data->setHtml(html);
    benchpaste::pasteAndTime(area, data, expected.characterCount() - 1, report);
    report("paste_families", families);
}

QStringList scriptFamilies()
{
    return {kThaanaFamily,
            QStringLiteral("Noto Sans Syriac"),
            QStringLiteral("Noto Sans Arabic"),
            QStringLiteral("Noto Naskh Arabic"),
            QStringLiteral("Noto Nastaliq Urdu"),
            QStringLiteral("Noto Sans Hebrew"),
            QStringLiteral("Noto Sans Devanagari"),
            QStringLiteral("Noto Sans Bengali"),
            QStringLiteral("Noto Sans Tamil"),
            QStringLiteral("Noto Sans Malayalam"),
            QStringLiteral("Noto Sans Sinhala"),
            QStringLiteral("Noto Sans Thai"),
            QStringLiteral("Noto Sans Lao"),
            QStringLiteral("Noto Sans Khmer"),
            QStringLiteral("Noto Sans Myanmar"),
            QStringLiteral("Noto Serif Tibetan"),
            QStringLiteral("Noto Sans Mongolian"),
            QStringLiteral("Noto Sans NKo"),
            QStringLiteral("Noto Sans Ethiopic"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("Noto Serif CJK SC")};
}

QStringList mixedFamilies()
{
    return {kTextFamily,
            QStringLiteral("Noto Sans Arabic"),
            QStringLiteral("Noto Sans Hebrew"),
            QStringLiteral("Noto Sans Devanagari"),
            QStringLiteral("Noto Sans Thai"),
            QStringLiteral("Noto Sans Ethiopic"),
            QStringLiteral("Noto Sans Armenian"),
            QStringLiteral("Noto Sans Georgian")};
}

QString mixedLine()
{
    return QStringLiteral(u"Sphinx of black quartz "
                          u"\u078B\u07A8\u0788\u07AC\u0780\u07A8\u0784\u07A6\u0790\u07B0 "
                          u"\u0720\u072B\u0722\u0710 "
                          u"\u6F22\u5B57\u304B\u306A "
                          u"\u130D\u12D5\u12DD "
                          u"\U0001F600");
}

QStringList scriptGroupNames()
{
    return {QStringLiteral(u"日本語のフォント"), QStringLiteral(u"中文字体"),     QStringLiteral(u"خطوط عربية"),
            QStringLiteral(u"גופנים עבריים"),   QStringLiteral(u"ฟอนต์ไทย"),     QStringLiteral(u"हिन्दी फ़ॉन्ट"),
            QStringLiteral(u"ދިވެހި"),            QStringLiteral(u"Emoji 😀🎉")};
}

namespace {

// Runs the steps one by one, each from its own turn of the event loop (so that each hold is
// its own), then lets the loop settle: the longest hold, ms.
double stepByStep(const QList<std::function<void()>> &steps)
{
    // Made before the loop so the first step's hold is counted.
    benchtiming::Ticks ticks;
    QEventLoop loop;
    qsizetype next = 0;
    QTimer pace;
    // 30 ms between steps gives the loop turns to deliver events and repaint between actions.
    pace.setInterval(30);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // The tick after the last step quits, so every step runs before the settle.
        if (next == steps.size()) {
            loop.quit();
            return;
        }
        steps.at(next++)();
    });
    pace.start();
    loop.exec();
    return ticks.settle();
}

// A pop-up showing the row of `text`, drawn, then its list opened, drawn and closed.
void showInPopup(QComboBox *popup, const QString &text)
{
    // A name not listed (−1) leaves the popup untouched.
    const int row = popup->findText(text);
    if (row < 0)
        return;
    popup->setCurrentIndex(row);
    // Direct repaints draw the name at once, so its drawing cost falls in this step's hold.
    popup->repaint();
    popup->showPopup();
    popup->view()->viewport()->repaint();
    popup->hidePopup();
}

} // namespace

void measureNames(FontViewerWindow *w, const Report &report)
{
    // Lets start-up work finish before groups are made and timing begins.
    breathe(200);
    // The groups are made now, so that no name of them has been drawn before the sidebar
    // lists them.
    const QStringList names = scriptGroupNames();
    // Every group gets the same family list.
    for (const QString &name : names)
        makeGroup(QDir::homePath(), name, scriptFamilies());
    startedNow(report);
    const double sidebar = stepByStep({[w] {
        w->getGroupList();
        w->groupsListbox()->viewport()->repaint();
    }});
    report("names_sidebar_hold", sidebar);

    QList<std::function<void()>> managerSteps{[] {
        groupManager::instance()->show();
        groupManager::instance()->repaint();
    }};
    for (const QString &name : names) {
        // Each name is shown in both popups, each as its own step, so each popup's hold is
        // separate.
        managerSteps << [name] { showInPopup(groupManager::instance()->PopupMenu1(), name); };
        managerSteps << [name] { showInPopup(groupManager::instance()->PopupMenu2(), name); };
    }
    const double manager = stepByStep(managerSteps);
    report("names_manager_hold", manager);
    // Closed after the hold is reported, so closing is outside the manager figure.
    groupManager::instance()->close();

    QList<std::function<void()>> editorSteps{[w] { w->groupEditorPanel()->getGroups(); }};
    for (const QString &name : names) {
        editorSteps << [w, name] {
            showInPopup(w->PopupMenu1(), name);
            w->editgroupslistbox()->viewport()->repaint();
        };
    }
    const double editor = stepByStep(editorSteps);
    report("names_editor_hold", editor);
    report("names_hold", std::max({sidebar, manager, editor}));
    report("names_groups", w->groupsListbox()->listCount() - 1);
}

void makeGroup(const QString &home, const QString &name, const QStringList &families)
{
    // One file per group, its name used as is for the file name, holding one UTF-8 family per
    // line; an existing file is overwritten, and when it cannot be opened nothing is written.
    const QString dir = home + QStringLiteral("/.local/share/Quillory/Groups");
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString &family : families)
        file.write(family.toUtf8() + '\n');
}

void measurePrintable(FontViewerWindow *w, const Report &report)
{
    // The main list has two rows per family, the name on the odd rows that `measureCharacterSheet`
    // reads, hence the halving.
    report("printable_families", w->MainListbox()->listCount() / 2);
    benchtiming::Ticks ticks;
    QElapsedTimer clock;
    clock.start();
    startedNow(report);
    w->_OptionsMakeWYSIWYGList_Action();
    if (wysiwygListWindow *list = wysiwygListWindow::existing())
        list->repaint();
    report("printable_whole", clock.nsecsElapsed() / 1e6);
    // `settle` runs after the whole time is taken, so the settling wait stays out of
    // "printable_whole".
    report("printable_hold", ticks.settle());
    report("printable_entries", entries(wysiwygListWindow::existing()));
}

void measureCharacterSheet(FontViewerWindow *w, const QString &family, const Report &report)
{
    platform::Listbox *list = w->MainListbox();
    // The first odd row whose column 1 matches is selected; with no match the selection stays as
    // it was.
    for (int row = 1; row < list->listCount(); row += 2) {
        if (list->cell(row, 1) == family) {
            list->setListIndex(row);
            break;
        }
    }
    breathe(200);
    benchtiming::Ticks ticks;
    startedNow(report);
    w->Toolbar11_Action(w->Toolbar11(), w->Toolbar11()->ToolItem13);
    if (CharSheetWindow *sheet = CharSheetWindow::existing())
        sheet->repaint();
    report("sheet_hold", ticks.settle());
    const CharSheetWindow *sheet = CharSheetWindow::existing();
    // 1 only when the sheet exists, is visible and shows the requested family.
    report("sheet_family_shown", sheet && sheet->isVisible() && sheet->family() == family ? 1 : 0);
}

void measureKeys(FontViewerWindow *w, const Report &report)
{
    breathe(200);
    benchtiming::Ticks ticks;
    startedNow(report);
    w->Toolbar11_Action(w->Toolbar11(), w->Toolbar11()->ToolItem18);
    if (charMapWindow *keys = charMapWindow::existing())
        keys->repaint();
    report("keys_hold", ticks.settle());
    report("keys_shown", charMapWindow::existing() && charMapWindow::existing()->isVisible() ? 1 : 0);
}

void measureTypedLine(benchpaste::Into into, const Report &report)
{
    QTextEdit *area = shownArea(into);
    // Split into code points so a character above the BMP is typed as one key, not as two halves.
    const QList<uint> characters = mixedLine().toUcs4();
    benchtiming::Ticks ticks;
    startedNow(report);
    // A key every 20 ms, each one character, as a keyboard of that script brings it.
    QEventLoop typing;
    QTimer keys;
    keys.setInterval(20);
    qsizetype next = 0;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (next == characters.size()) {
            typing.quit();
            return;
        }
        const char32_t c = characters.at(next++);
        const QString text = QString::fromUcs4(&c, 1);
        // The character travels as the key's text with `Key_unknown`, and both events are sent
        // synchronously to the area.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(area, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(area, &release);
    });
    keys.start();
    typing.exec();
    keys.stop();
    report("line_hold", ticks.settle());
    // Both counts are in UTF-16 units, the document's less its final paragraph separator, so a
    // line typed in full gives equal figures.
    report("line_characters", area->document()->characterCount() - 1);
    report("line_expected", mixedLine().size());
}

void measurePastedLine(benchpaste::Into into, const Report &report)
{
    QTextEdit *area = shownArea(into);
    auto *data = new QMimeData;
    data->setText(mixedLine());
    // The expected count is the line's length in UTF-16 units.
    benchpaste::pasteAndTime(area, data, int(mixedLine().size()), report);
}

void measureLongRunPaste(int characters, const QString &family, benchpaste::Into into, const Report &report)
{
    QTextEdit *area = shownArea(into);
    const QString words = QStringLiteral("Sphinx of black quartz judge my vow ");
    QString text;
    text.reserve(characters + words.size());
    // The 36-character phrase is repeated and cut, e.g. 100 characters gives two whole phrases
    // plus 28 characters.
    while (text.size() < characters)
        text += words;
    text.truncate(characters);
    auto *data = new QMimeData;
    // The whole text is one span, so it is pasted as a single run in one family.
    data->setHtml(QStringLiteral("<html><body><p><span style=\"font-family:'%1'; font-size:18pt\">%2</span></p>"
                                 "</body></html>")
                      .arg(family.toHtmlEscaped(), text));
    benchpaste::pasteAndTime(area, data, characters, report);
}

void measureListThenPaste(FontViewerWindow *w, bool listFirst, int runs, const Report &report)
{
    if (listFirst) {
        // Half a second for the event loop to finish pending work before memory is read.
        breathe(500);
        report("rss_before", residentMegabytes());
        w->_OptionsMakeWYSIWYGList_Action();
        if (wysiwygListWindow *list = wysiwygListWindow::existing())
            list->repaint();
        breathe(500);
        report("rss_made", residentMegabytes());
        report("printable_entries", entries(wysiwygListWindow::existing()));
        // Closed as the user closes it; what it gives back is given back then.
        benchtiming::Ticks ticks;
        startedNow(report);
        // The QPointer is needed because closing may delete the window; flushing DeferredDelete
        // makes that deletion happen inside the timing.
        if (QPointer<wysiwygListWindow> open = wysiwygListWindow::existing()) {
            open->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Until every font it held is let go and their memory given back.
        QElapsedTimer whole;
        whole.start();
        // Waits up to 60 s for `HeldFonts` to release everything, sleeping up to 50 ms per turn
        // while no events come, so the wait does not spin.
        while (HeldFonts::pendingCount() > 0 && whole.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        report("close_whole", whole.nsecsElapsed() / 1e6);
        report("close_hold", ticks.settle());
        // A further second before reading memory, so memory given back after release shows in
        // "rss_closed".
        breathe(1000);
        report("rss_closed", residentMegabytes());
    }
    // The paste runs whether or not the list was made first, with the fixed mixed families instead
    // of a spread of installed ones, always into the font identity window.
    const QStringList families = mixedFamilies();
    QString html = QStringLiteral("<html><body><p>");
    const QString span = QStringLiteral("<span style=\"font-family:'%1'; font-size:18pt\">%2</span>");
    for (int k = 0; k < runs; ++k)
        html += span.arg(families.at(k % families.size()).toHtmlEscaped(), kMixedRuns.at(k % kMixedRuns.size()));
    html += QStringLiteral("</p></body></html>");
    QTextDocument expected;
    expected.setHtml(html);
    QTextEdit *area = shownArea(benchpaste::Into::IdentifyFonts);
    auto *data = new QMimeData;
    data->setHtml(html);
    benchpaste::pasteAndTime(area, data, expected.characterCount() - 1, report);
}

} // namespace benchscripts
