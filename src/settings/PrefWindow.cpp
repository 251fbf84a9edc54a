#include "settings/PrefWindow.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "platform/Application.h"
#include "platform/ChangeWatch.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"
#include "settings/DialogHelpers.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"

#include <QPointer>
#include <QSignalBlocker>

PrefWindow::PrefWindow()
    : platform::Window(QStringLiteral("PrefWindow"))
{
    setWindowTitle(QStringLiteral("Preferences"));
    setFrame(MovableModal);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setContentSize(580, 237);
    applyLayout(prefWindowLayout());
    setFixedSize(size());
    settings::pressOnReturn(this, PushButton1());
    // There is no Cancel: Escape closes the window as its close box does (what the check boxes
    // and pop-ups already stored stays, and an edited sample text is saved and kept as the
    // default; only OK puts it into the main list as well).
    setClosesOnEscape(true);

    // Attached once every control holds its layout values, so creating them raises nothing.
    connect(CheckBox3(), &QCheckBox::toggled, this, &PrefWindow::CheckBox3_Action);
    connect(CheckBox4(), &QCheckBox::toggled, this, &PrefWindow::CheckBox4_Action);
    connect(PushButton1(), &QPushButton::clicked, this, &PrefWindow::PushButton1_Action);
    connect(CheckBox2(), &QCheckBox::toggled, this, &PrefWindow::CheckBox2_Action);
    connect(EditField1(), &QLineEdit::textChanged, this, &PrefWindow::EditField1_TextChange);
    connect(CheckBox1(), &QCheckBox::toggled, this, &PrefWindow::CheckBox1_Action);
    connect(PopupMenu2(), &QComboBox::currentIndexChanged, this, &PrefWindow::PopupMenu2_Change);
    connect(PopupMenu3(), &QComboBox::currentIndexChanged, this, &PrefWindow::PopupMenu3_Change);
    // The item shown over a stored size no item offers is picked too, though it stays selected.
    connect(PopupMenu2(), &QComboBox::activated, this, &PrefWindow::PopupMenu2_Change);
    connect(PopupMenu3(), &QComboBox::activated, this, &PrefWindow::PopupMenu3_Change);
}

PrefWindow *PrefWindow::instance()
{
    return platform::SharedInstance<PrefWindow>::get();
}

PrefWindow *PrefWindow::existing()
{
    return platform::SharedInstance<PrefWindow>::existing();
}

QGroupBox *PrefWindow::GroupBox1() const { return control<QGroupBox>(QStringLiteral("GroupBox1")); }
QCheckBox *PrefWindow::CheckBox3() const { return control<QCheckBox>(QStringLiteral("CheckBox3")); }
QCheckBox *PrefWindow::CheckBox4() const { return control<QCheckBox>(QStringLiteral("CheckBox4")); }
QLabel *PrefWindow::Label1() const { return control<QLabel>(QStringLiteral("Label1")); }
QPushButton *PrefWindow::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
platform::Canvas *PrefWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
QLabel *PrefWindow::StaticText2() const { return control<QLabel>(QStringLiteral("StaticText2")); }
QCheckBox *PrefWindow::CheckBox2() const { return control<QCheckBox>(QStringLiteral("CheckBox2")); }
QLabel *PrefWindow::StaticText5() const { return control<QLabel>(QStringLiteral("StaticText5")); }
QLineEdit *PrefWindow::EditField1() const { return control<QLineEdit>(QStringLiteral("EditField1")); }
QLabel *PrefWindow::StaticText4() const { return control<QLabel>(QStringLiteral("StaticText4")); }
QCheckBox *PrefWindow::CheckBox1() const { return control<QCheckBox>(QStringLiteral("CheckBox1")); }
QComboBox *PrefWindow::PopupMenu2() const { return control<QComboBox>(QStringLiteral("PopupMenu2")); }
QComboBox *PrefWindow::PopupMenu3() const { return control<QComboBox>(QStringLiteral("PopupMenu3")); }

void PrefWindow::Event_Open()
{
    // What another copy of the program saved since the file was last read here comes in first.
    prefs::follow(prefs::readHeld(prefs::path(), prefs::kViewWaitMs), Preferences::instance());
    getPrefs();
    setPopup2();
    setpopup3();
    // Last, after the field was filled: only edits made from now on count.
    sampleChanged = false;
    m_opened = records();
    // A folder that cannot hold the file is told when a change would be lost, once.
    if (!prefs::unreadableReason().isEmpty() && platform::folderCannotHold(prefs::path()).isEmpty())
        platform::tellUnreadable(prefs::path(), prefs::unreadableReason(), this);
}

void PrefWindow::Event_Close()
{
    // There is no Cancel: however the window closes (OK, Esc, its close box, the quit), a default
    // sample text edited here is saved and is the program's from then on, as the file keeps it,
    // so that the window opened again shows what its file holds and the program uses. A text
    // not edited here is left as the program has it (another copy may have saved a new one).
    const QString phrase = EditField1()->text();
    const bool edited = phrase != m_opened.sampleText;
    savePrefs();
    if (edited)
        Preferences::instance().setDefaultSampleText(prefs::keptSampleText(phrase));
}

void PrefWindow::getPrefs()
{
    // Filling the controls from the settings stores nothing and re-lists nothing.
    const QSignalBlocker b1(CheckBox1()), b2(CheckBox2()), b3(CheckBox3()), b4(CheckBox4());
    const Preferences &settings = Preferences::instance();
    CheckBox1()->setChecked(settings.gListNestedFonts());
    CheckBox2()->setChecked(settings.checkForNewVersion());
    CheckBox3()->setChecked(settings.filterStyles());
    CheckBox4()->setChecked(settings.filterChars());
    EditField1()->setText(settings.defaultSampleText());
}

namespace {

// Selects the first item whose text equals `text` (letter case ignored); none equal leaves
// the selection as it is.
void selectItem(QComboBox *popup, const QString &text)
{
    const QSignalBlocker blocker(popup);
    for (int i = 0; i < popup->count(); ++i) {
        if (platform::text::equals(popup->itemText(i), text)) {
            popup->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

void PrefWindow::setPopup2()
{
    const QString size = Preferences::instance().vSize();
    if (size.isEmpty()) {
        const QSignalBlocker blocker(PopupMenu2());
        PopupMenu2()->setCurrentIndex(4);
        return;
    }
    selectItem(PopupMenu2(), size);
}

void PrefWindow::setpopup3()
{
    const qint32 size = Preferences::instance().gDisplayTextSize();
    if (size < 0) {
        const QSignalBlocker blocker(PopupMenu3());
        PopupMenu3()->setCurrentIndex(4);
        return;
    }
    selectItem(PopupMenu3(), platform::text::str(size));
}

void PrefWindow::CheckBox1_Action()
{
    Preferences::instance().setGListNestedFonts(CheckBox1()->isChecked());
}

void PrefWindow::CheckBox2_Action()
{
    Preferences::instance().setCheckForNewVersion(CheckBox2()->isChecked());
}

void PrefWindow::CheckBox3_Action()
{
    Preferences::instance().setFilterStyles(CheckBox3()->isChecked());
    relistMainList();
}

void PrefWindow::CheckBox4_Action()
{
    Preferences::instance().setFilterChars(CheckBox4()->isChecked());
    relistMainList();
}

void PrefWindow::PopupMenu2_Change()
{
    Preferences::instance().setVSize(PopupMenu2()->currentText());
}

void PrefWindow::PopupMenu3_Change()
{
    Preferences::instance().setGDisplayTextSize(platform::text::valInt(PopupMenu3()->currentText()));
}

void PrefWindow::EditField1_TextChange()
{
    sampleChanged = true;
}

void PrefWindow::relistMainList()
{
    // While a group or collection is shown, or before the main window has opened, the filter
    // applies to the next listing.
    if (DictGlobals::groupListed)
        return;
    // A listing that walks now would interleave with this one; the next listing filters.
    if (auto *app = platform::Application::instance(); app && app->isBusy())
        return;
    CatalogueState::instance().requestRelisting();
}

void PrefWindow::PushButton1_Action()
{
    const QString phrase = EditField1()->text();
    // A phrase the file cannot hold whole would come back cut at the next start: the user
    // shortens it first.
    if (!prefs::fitsRecord(phrase)) {
        platform::msgBox(QStringLiteral("The default sample text is too long: the preference file keeps at most "
                                        "%1 bytes of it, and this text has %2. Shorten it, then press OK.")
                             .arg(prefs::kLongestRecord)
                             .arg(phrase.toUtf8().size()),
                         this);
        return;
    }
    Preferences::instance().setDefaultSampleText(prefs::keptSampleText(phrase));
    // The main window's sample takes the phrase where it differs from it.
    if (sampleChanged)
        CatalogueState::instance().requestDefaultSample(phrase);
    close();
}

prefs::Records PrefWindow::records() const
{
    prefs::Records records;
    // The size as stored until the user picks one: a size no item offers stays as it was read.
    const QString size = Preferences::instance().vSize();
    records.sampleSize = size.isEmpty() ? PopupMenu2()->currentText() : size;
    records.nestedFolders = CheckBox1()->isChecked();
    records.checkForNewVersion = CheckBox2()->isChecked();
    records.sampleText = EditField1()->text();
    records.displaySize = Preferences::instance().gDisplayTextSize();
    records.filterStyles = CheckBox3()->isChecked();
    records.filterChars = CheckBox4()->isChecked();
    return records;
}

namespace {

// The settings by their labels in the window, in the file's order.
QString settingLabel(int index)
{
    static const char *const labels[] = {
        "Main Window Default Text Size",       "Display fonts within nested folders",
        "Check for new version at launch",     "Default Sample Text",
        "Display Window Default Text Size",    "Filter out bold and italic versions",
        "Filter out names with non-english characters",
    };
    return QString::fromLatin1(labels[index]);
}

// The settings that differ, by their labels, in the window's order.
QStringList changedSettings(const prefs::Records &before, const prefs::Records &now)
{
    const QList<int> changed = prefs::changedRecords(before, now);
    QStringList labels;
    for (const int index : {0, 4, 3, 1, 5, 6, 2}) {
        if (changed.contains(index))
            labels << settingLabel(index);
    }
    return labels;
}

platform::ChangeWatch *prefsWatch(const QString &path)
{
    platform::ChangeWatch *watch = platform::ChangeWatch::of(
        path, {QStringLiteral("setting"), QStringLiteral("settings"), QStringLiteral("the preferences")},
        platform::kSettingsFileLimit, platform::ChangeWatch::Form::Records, prefs::endsWithWholeRecord);
    // The settings follow what another copy saves while the watch looks (connected once).
    static QList<QPointer<platform::ChangeWatch>> followed;
    followed.removeAll(nullptr);
    if (!followed.contains(watch)) {
        followed << watch;
        QObject::connect(watch, &platform::ChangeWatch::changed, &Preferences::instance(), [path](const QByteArray &bytes) {
            if (path != prefs::path() || !prefs::formatProblem(bytes).isEmpty())
                return;
            prefs::Held held;
            held.status = prefs::Held::Status::Read;
            held.records = prefs::recordsOf(bytes);
            prefs::follow(held, Preferences::instance());
        });
    }
    return watch;
}

} // namespace

bool PrefWindow::savePrefs()
{
    const prefs::Records records = this->records();
    // Nothing changed since the window opened: the file is left as it is, and nothing is said.
    if (records == m_opened)
        return true;
    const QString path = prefs::path();
    // OK refuses a text the file cannot keep whole; closing otherwise keeps it cut, and says so.
    const auto tellCut = [this, &records] {
        if (!prefs::fitsRecord(records.sampleText))
            platform::msgBox(QStringLiteral("The default sample text is longer than the preference file can keep "
                                            "(%1 bytes): it is saved cut to that length.")
                                 .arg(prefs::kLongestRecord),
                             this);
    };
    if (path.isEmpty()) {
        platform::msgBox(QStringLiteral("Prefs not saved. The file 'Quillory Prefs' could not be written (there is no "
                                        "folder for it)."),
                         this);
        return false;
    }
    // A file that could not be read is replaced only when the user says so (at quit it is left as
    // it is), by the window's seven settings.
    const auto replaceUnreadable = [&] {
        if (!platform::replaceUnreadableOrTell(
                QStringLiteral("Prefs"),
                platform::namedItems(QStringLiteral("setting"), QStringLiteral("settings"), changedSettings(m_opened, records)),
                path, prefs::unreadableReason(), this))
            return false;
        tellCut();
        QString error;
        if (!prefs::write(path, records, &error, platform::LinkRule::ReplaceLink)) {
            platform::tellNotSaved(QStringLiteral("Prefs"), path, error, this);
            return false;
        }
        prefs::setUnreadableReason(QString());
        m_opened = records;
        return true;
    };
    if (!prefs::unreadableReason().isEmpty())
        return replaceUnreadable();
    // Only the settings changed here are set, in the file as it is then.
    const QList<int> changed = prefs::changedRecords(m_opened, records);
    tellCut();
    const prefs::Set set = prefs::set(path, records, changed);
    switch (set.status) {
    case prefs::Set::Status::Refused:
        prefs::setUnreadableReason(set.reason);
        return replaceUnreadable();
    case prefs::Set::Status::Failed:
        platform::tellNotSavedBecause(QStringLiteral("Prefs"), set.reason, this);
        return false;
    case prefs::Set::Status::Landed: {
        platform::ChangeWatch *watch = prefsWatch(path);
        watch->saved(set.placed, set.saveReplaced);
        for (const int index : changed) {
            watch->note(platform::ChangeWatch::Kind::Set, settingLabel(index), [index, records](const QByteArray &bytes) {
                const QList<QByteArray> now = prefs::recordsOf(bytes);
                return prefs::formatProblem(bytes).isEmpty() && index < now.size() && !prefs::readsAs(now.at(index), index, records);
            });
        }
        break;
    }
    case prefs::Set::Status::Unchanged:
        break;
    }
    // What other copies saved since the file was last read here comes in with the save; the
    // records set here stay as the window has them (the sample text is set by the close).
    prefs::Held held;
    held.status = prefs::Held::Status::Read;
    held.records = set.read;
    prefs::follow(held, Preferences::instance(), changed);
    prefs::setRecordsAsRead(set.records);
    m_opened = records;
    return true;
}
