#include "settings/FontURLs.h"

#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"
#include "settings/DialogHelpers.h"
#include "settings/NewURLwindow.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
const QString kSeparator = QStringLiteral("###");
// The hidden cell of a row that holds the bytes of the line it was read from (one character a
// byte).
constexpr int kReadFrom = 2;
}

FontURLs::FontURLs()
    : platform::Window(QStringLiteral("FontURLs"))
{
    setWindowTitle(QStringLiteral("Font Links"));
    setFrame(Sheet);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setContentSize(593, 303);
    applyLayout(fontURLsLayout());
    setFixedSize(size());
    ListBox1_Open();
    connect(ListBox1(), &platform::Listbox::doubleClick, this, &FontURLs::ListBox1_DoubleClick);
    connect(ListBox1(), &platform::Listbox::change, this, &FontURLs::ListBox1_Change);
    connect(PushButton1(), &QPushButton::clicked, this, &FontURLs::PushButton1_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &FontURLs::PushButton2_Action);
    connect(PushButton3(), &QPushButton::clicked, this, &FontURLs::PushButton3_Action);
    AddMenuHandlers();
    settings::centreOnMainScreen(this);
}

FontURLs *FontURLs::instance()
{
    return platform::SharedInstance<FontURLs>::get();
}

FontURLs *FontURLs::existing()
{
    return platform::SharedInstance<FontURLs>::existing();
}

QString FontURLs::sitesFile()
{
    const platform::FolderItem prefs = platform::preferencesFolder();
    return prefs.isValid() ? prefs.child(QStringLiteral("FontSiteURLs")).absolutePath() : QString();
}

QString FontURLs::browsableUrl(const QString &url)
{
    QString candidate = url.trimmed();
    if (candidate.isEmpty())
        return QString();
    // Anything without a scheme of its own is taken as a host on the web.
    if (!candidate.contains(QStringLiteral("://")))
        candidate.prepend(QStringLiteral("http://"));
    const QUrl parsed(candidate, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return parsed.toString();
}

platform::Listbox *FontURLs::ListBox1() const { return control<platform::Listbox>(QStringLiteral("ListBox1")); }
QPushButton *FontURLs::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
QLabel *FontURLs::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
QPushButton *FontURLs::PushButton2() const { return control<QPushButton>(QStringLiteral("PushButton2")); }
platform::Canvas *FontURLs::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
QPushButton *FontURLs::PushButton3() const { return control<QPushButton>(QStringLiteral("PushButton3")); }

void FontURLs::Event_Open()
{
    getSites();
    // A folder that cannot hold the file is told when a site would be lost, once.
    if (m_file.isRefused() && platform::folderCannotHold(sitesFile()).isEmpty())
        platform::tellUnreadable(sitesFile(), m_file.reason(), this);
}

void FontURLs::Event_Close()
{
    // A file that could not be read is replaced only when the user says so. Nothing in the list
    // came from it: every site shown is one added here, and one that is not saved is told.
    const bool replacing = m_file.isRefused();
    if (replacing) {
        platform::Listbox *list = ListBox1();
        QStringList added;
        for (int row = 0; row < list->listCount(); ++row)
            added << list->cell(row, 0);
        if (!m_changed || added.isEmpty()
            || !platform::replaceUnreadableOrTell(QStringLiteral("Font sites"),
                                                  platform::namedItems(QStringLiteral("site"), QStringLiteral("sites"), added),
                                                  sitesFile(), m_file.reason(), this))
            return;
    }
    QString error;
    if (!saveSites(&error, replacing ? platform::LinkRule::ReplaceLink : platform::LinkRule::Refuse)
        && !sitesFile().isEmpty())
        platform::tellNotSaved(QStringLiteral("Font sites"), sitesFile(), error, this);
}

void FontURLs::ListBox1_Open()
{
    ListBox1()->setHeading(0, QStringLiteral("Font sites"));
}

void FontURLs::ListBox1_Change()
{
    PushButton2()->setEnabled(ListBox1()->listIndex() >= 0);
}

void FontURLs::ListBox1_DoubleClick()
{
    platform::Listbox *list = ListBox1();
    if (list->text().isEmpty())
        return;
    // Only web addresses are opened: a site's URL never starts another kind of program.
    const QString url = list->cell(list->listIndex(), 1);
    const QString address = browsableUrl(url);
    if (address.isEmpty()) {
        platform::msgBox(QStringLiteral("The site '%1' was not opened: its address '%2' is not a web page's address.")
                             .arg(list->text(), url),
                         this);
        return;
    }
    platform::showUrl(address, this);
}

void FontURLs::PushButton1_Action()
{
    // A sheet of this window: it keeps this window still, and the window manager hands the
    // keyboard back here when it closes.
    NewURLwindow *dialog = NewURLwindow::instance();
    if (dialog->parentWidget() != this)
        dialog->setParent(this, dialog->windowFlags());
    settings::showInFront(dialog);
}

void FontURLs::PushButton2_Action()
{
    platform::Listbox *list = ListBox1();
    const int row = list->listIndex();
    if (row < 0)
        return;
    list->removeRow(row);
    m_changed = true;
    list->setListIndex(-1);
    ListBox1_Change();
}

void FontURLs::PushButton3_Action()
{
    close();
}

void FontURLs::AddMenuHandlers()
{
    addMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

bool FontURLs::_FileClose_Action()
{
    // The application's Close closes this window, which saves the sites.
    return false;
}

void FontURLs::addSite(const QString &name, const QString &url)
{
    platform::Listbox *list = ListBox1();
    list->addRow(name);
    list->setCell(list->lastIndex(), 1, url);
    m_changed = true;
}

void FontURLs::getSites()
{
    const QString path = sitesFile();
    if (path.isEmpty())
        return;
    m_file.read(path);
    if (!m_file.isRead())
        return;
    platform::Listbox *list = ListBox1();
    list->deleteAllRows();
    // Each row keeps the bytes of its line, written back as they were (a line that is not UTF-8,
    // one without "###").
    for (const QByteArray &bytes : m_file.lines()) {
        const QString line = platform::decodeLine(bytes);
        addSite(platform::text::nthField(line, kSeparator, 1), platform::text::nthField(line, kSeparator, 2));
        list->setCell(list->lastIndex(), kReadFrom, QString::fromLatin1(bytes));
    }
    m_changed = false;
}

bool FontURLs::saveSites(QString *error, platform::LinkRule links)
{
    const QString path = sitesFile();
    if (path.isEmpty())
        return false;
    if (m_file.path() != path)
        m_file.read(path);
    QList<QByteArray> lines;
    platform::Listbox *list = ListBox1();
    for (int row = 0; row < list->listCount(); ++row) {
        // Rows are never edited in place: one read from the file is its line.
        const QByteArray readFrom = list->cell(row, kReadFrom).toLatin1();
        lines << (readFrom.isEmpty() ? (list->cell(row, 0) + kSeparator + list->cell(row, 1)).toUtf8() : readFrom);
    }
    if (m_file.save(lines, links) == platform::LineFile::SaveResult::Failed) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}
