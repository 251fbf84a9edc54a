#include "display/FavoritesWindow.h"

#include "catalogue/CatalogueState.h"
#include "fonts/FallbackFamilies.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"
#include "shell/AutoButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 249;
// The hidden cell of a row that holds the bytes its phrase was read from (one character a byte).
constexpr int kReadFrom = 1;

// The file holds one phrase a line: a phrase's line breaks become spaces.
QString oneLine(const QString &phrase)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    QString line = phrase;
    return line.replace(lineBreak, QStringLiteral(" "));
}

} // namespace

favoritesWindow::favoritesWindow()
    : platform::Window(QStringLiteral("favoritesWindow"))
{
    AutoButton::registerControlClass();
    setWindowTitle(QStringLiteral("Edit Favorites"));
    setFrame(Document);
    // Shown on its own, not attached to another window: a close box and a minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setContentSize(kWidth, kHeight);
    CreateControls();
    // Resizable in height only.
    setMinimumContentSize(kWidth, 150);
    setMaximumSize(width(), 32000);
    centreOnMainScreen();
}

favoritesWindow *favoritesWindow::instance()
{
    return platform::SharedInstance<favoritesWindow>::get();
}

favoritesWindow *favoritesWindow::existing()
{
    return platform::SharedInstance<favoritesWindow>::existing();
}

QString favoritesWindow::favoritesFile()
{
    return platform::preferencesFolder().child(QStringLiteral("QuilloryFavorites")).absolutePath();
}

void favoritesWindow::bringUp()
{
    show();
    raise();
    activateWindow();
}

void favoritesWindow::CreateControls()
{
    applyLayout(favoritesWindowLayout());
    connect(PushButton1(), &QPushButton::clicked, this, &favoritesWindow::PushButton1_Action);
    connect(ListBox1(), &platform::Listbox::change, this, &favoritesWindow::ListBox1_Change);
    connect(ListBox1(), &platform::Listbox::doubleClick, this, &favoritesWindow::ListBox1_DoubleClick);
    connect(EditField1(), &QLineEdit::textChanged, this, &favoritesWindow::EditField1_TextChange);
    // A phrase's characters the field's font lacks are drawn by the short list of fallback families.
    fonts::FallbackFamilies::instance().attach(EditField1());
    connect(delTextBtn(), &AutoButton::opened, this, &favoritesWindow::delTextBtn_open);
    connect(delTextBtn(), &AutoButton::action, this, &favoritesWindow::delTextBtn_Action);
    connect(AddTextBtn(), &AutoButton::action, this, &favoritesWindow::AddTextBtn_Action);
    // Neither Return nor Escape presses OK: Escape closes the window as its close box does,
    // applying nothing.
    PushButton1()->setAutoDefault(false);
    PushButton1()->setDefault(false);
    setClosesOnEscape(true);
    setTabOrder(PushButton1(), ListBox1());
    setTabOrder(ListBox1(), EditField1());
    // The controls' Open events.
    delTextBtn()->Event_Open();
    AddTextBtn()->Event_Open();
}

QPushButton *favoritesWindow::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
platform::Listbox *favoritesWindow::ListBox1() const { return control<platform::Listbox>(QStringLiteral("ListBox1")); }
QLineEdit *favoritesWindow::EditField1() const { return control<QLineEdit>(QStringLiteral("EditField1")); }
platform::Canvas *favoritesWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
QLabel *favoritesWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
AutoButton *favoritesWindow::delTextBtn() const { return control<AutoButton>(QStringLiteral("delTextBtn")); }
QFrame *favoritesWindow::Separator1() const { return control<QFrame>(QStringLiteral("Separator1")); }
AutoButton *favoritesWindow::AddTextBtn() const { return control<AutoButton>(QStringLiteral("AddTextBtn")); }
QFrame *favoritesWindow::Separator2() const { return control<QFrame>(QStringLiteral("Separator2")); }
QFrame *favoritesWindow::Separator5() const { return control<QFrame>(QStringLiteral("Separator5")); }
QFrame *favoritesWindow::Separator3() const { return control<QFrame>(QStringLiteral("Separator3")); }
QFrame *favoritesWindow::Separator4() const { return control<QFrame>(QStringLiteral("Separator4")); }

// --- Handlers.

void favoritesWindow::PushButton1_Action()
{
    const int row = ListBox1()->listIndex();
    if (row >= 0)
        applyPhrase(ListBox1()->cell(row, 0), true);
    close();
}

void favoritesWindow::ListBox1_DoubleClick()
{
    const int row = ListBox1()->listIndex();
    if (row >= 0)
        applyPhrase(ListBox1()->cell(row, 0), false);
}

void favoritesWindow::applyPhrase(const QString &phrase, bool toDisplay)
{
    // The main window puts the phrase in its sample field and, when it lists families, in the
    // sample rows, the shared sample and (with `toDisplay`) an open display window.
    CatalogueState::instance().requestSamplePhrase(phrase, toDisplay);
}

void favoritesWindow::ListBox1_Change()
{
    const int row = ListBox1()->listIndex();
    const QString phrase = row >= 0 ? ListBox1()->cell(row, 0) : QString();
    if (phrase.isEmpty())
        delTextBtn()->disableMe();
    else
        delTextBtn()->enableMe();
}

void favoritesWindow::EditField1_TextChange()
{
    if (EditField1()->text().isEmpty())
        AddTextBtn()->disableMe();
    else
        AddTextBtn()->enableMe();
}

void favoritesWindow::delTextBtn_open()
{
    delTextBtn()->disableMe();
}

void favoritesWindow::delTextBtn_Action()
{
    const int row = ListBox1()->listIndex();
    if (row < 0 || ListBox1()->cell(row, 0).isEmpty())
        return;
    ListBox1()->removeRow(row);
    m_changed = true;
}

void favoritesWindow::AddTextBtn_Action()
{
    ListBox1()->addRow(oneLine(EditField1()->text()));
    m_changed = true;
    EditField1()->clear();
    EditField1()->setFocus();
}

// --- Window events and the file.

void favoritesWindow::Event_Open()
{
    getFavs();
    EditField1()->setFocus();
    // A folder that cannot hold the file is told when a phrase would be lost, once.
    if (m_file.isRefused() && platform::folderCannotHold(favoritesFile()).isEmpty())
        platform::tellUnreadable(favoritesFile(), m_file.reason(), this);
}

void favoritesWindow::Event_Close()
{
    // A file that could not be read is replaced only when the user says so. Nothing in the list
    // came from it: every phrase shown is one added here, and one that is not saved is told.
    const bool replacing = m_file.isRefused();
    if (replacing) {
        QStringList added;
        for (int row = 0; row < ListBox1()->listCount(); ++row) {
            if (!ListBox1()->cell(row, 0).isEmpty())
                added << ListBox1()->cell(row, 0);
        }
        if (!m_changed || added.isEmpty()
            || !platform::replaceUnreadableOrTell(
                QStringLiteral("Favorite phrases"),
                platform::namedItems(QStringLiteral("phrase"), QStringLiteral("phrases"), added), favoritesFile(),
                m_file.reason(), this))
            return;
    }
    QString error;
    if (!saveFavs(&error, replacing ? platform::LinkRule::ReplaceLink : platform::LinkRule::Refuse)
        && !favoritesFile().isEmpty())
        platform::tellNotSaved(QStringLiteral("Favorite phrases"), favoritesFile(), error, this);
}

bool favoritesWindow::getFavs()
{
    const QString path = favoritesFile();
    if (path.isEmpty())
        return false;
    m_file.read(path);
    if (!m_file.isRead())
        return m_file.isMissing();
    // Each row keeps the bytes it was read from, written back as they were.
    platform::Listbox *list = ListBox1();
    for (const QByteArray &line : m_file.lines()) {
        list->addRow(platform::decodeLine(line));
        list->setCell(list->lastIndex(), kReadFrom, QString::fromLatin1(line));
    }
    return true;
}

bool favoritesWindow::saveFavs(QString *error, platform::LinkRule links)
{
    const QString path = favoritesFile();
    if (path.isEmpty())
        return false;
    if (m_file.path() != path)
        m_file.read(path);
    QList<QByteArray> lines;
    platform::Listbox *list = ListBox1();
    for (int row = 0; row < list->listCount(); ++row) {
        const QString phrase = list->cell(row, 0);
        if (phrase.isEmpty())
            continue;
        // Rows are never edited in place: one read from the file is its line.
        const QByteArray readFrom = list->cell(row, kReadFrom).toLatin1();
        lines << (readFrom.isEmpty() ? oneLine(phrase).toUtf8() : readFrom);
    }
    if (m_file.save(lines, links) == platform::LineFile::SaveResult::Failed) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}
