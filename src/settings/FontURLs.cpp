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
    , m_file(QStringLiteral("Font sites"), {QStringLiteral("site"), QStringLiteral("sites"), QStringLiteral("the font sites")},
             [](const QByteArray &line) { return platform::text::nthField(platform::decodeLine(line), kSeparator, 1); })
{
    setWindowTitle(QStringLiteral("Font Links"));
    setFrame(Sheet);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setContentSize(593, 303);
    applyLayout(fontURLsLayout());
    connect(&m_file, &platform::LineList::linesChanged, this, &FontURLs::showList);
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
    if (!m_file.unreadable().isEmpty() && platform::folderCannotHold(sitesFile()).isEmpty())
        platform::tellUnreadable(sitesFile(), m_file.unreadable(), this);
}

void FontURLs::Event_Close()
{
    saveSites();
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
    const QByteArray line = platform::LineList::lineOfRow(list, row, kReadFrom);
    list->setListIndex(-1);
    m_file.remove(line);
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
    m_file.add((name + kSeparator + url).toUtf8());
}

void FontURLs::getSites()
{
    const QString path = sitesFile();
    if (path.isEmpty())
        return;
    m_file.load(path);
    showList();
}

void FontURLs::showList()
{
    // A line that is not UTF-8, or one without "###", is shown as it reads.
    m_file.showIn(ListBox1(), kReadFrom, [this](const QByteArray &bytes) {
        const QString line = platform::decodeLine(bytes);
        ListBox1()->addRow(platform::text::nthField(line, kSeparator, 1));
        ListBox1()->setCell(ListBox1()->lastIndex(), 1, platform::text::nthField(line, kSeparator, 2));
    });
    ListBox1_Change();
}

bool FontURLs::saveSites()
{
    if (sitesFile().isEmpty())
        return false;
    return m_file.save(this);
}
