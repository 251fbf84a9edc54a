#include "specimens/InfoWindow.h"

#include "platform/PathNames.h"
#include "platform/Text.h"
#include "platform/Walk.h"
#include "shell/ScriptBridges.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <unistd.h>

namespace fileinfo {

namespace {
const QString kSegment = QStringLiteral("\u00AB");
const QString kField = QStringLiteral(":");
} // namespace

QString kind(const QString &info)
{
    const QString field = platform::text::nthField(platform::text::nthField(info, kSegment, 16), kField, 2);
    // The script ends the kind's field with two characters that are not part of it.
    return field.left(qMax(0, field.size() - 2));
}

QString version(const QString &info)
{
    const QString segment = platform::text::nthField(info, kSegment, 37);
    return platform::text::nthField(segment, kField, platform::text::countFields(segment, kField) >= 3 ? 3 : 2);
}

bool isNoVersion(const QString &version)
{
    return version.contains(QLatin1String("false"), Qt::CaseInsensitive);
}

QString whereText(const QString &absolutePath)
{
    const QString folder = QFileInfo(absolutePath).absolutePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace fileinfo

infoWindow::infoWindow()
    : platform::Window(QStringLiteral("infoWindow"))
{
    setWindowTitle(QStringLiteral("Font File Information"));
    setFrame(Sheet);
    setContentSize(503, 277);
    setMinimumContentSize(64, 64);
    applyLayout(infoWindowLayout());
    versionText()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(PushButton1(), &QPushButton::clicked, this, &infoWindow::PushButton1_Action);
    // Escape closes it as OK does.
    setClosesOnEscape(true);
    // Created hidden: the opener shows it.
}

infoWindow *infoWindow::instance()
{
    return platform::SharedInstance<infoWindow>::get();
}

infoWindow *infoWindow::existing()
{
    return platform::SharedInstance<infoWindow>::existing();
}

QLineEdit *infoWindow::TextField1() const { return control<QLineEdit>(QStringLiteral("TextField1")); }
QLineEdit *infoWindow::TextField2() const { return control<QLineEdit>(QStringLiteral("TextField2")); }
QLabel *infoWindow::nameText() const { return control<QLabel>(QStringLiteral("nameText")); }
QLabel *infoWindow::kindtext() const { return control<QLabel>(QStringLiteral("kindtext")); }
QLabel *infoWindow::sizeText() const { return control<QLabel>(QStringLiteral("sizeText")); }
QLabel *infoWindow::whereText() const { return control<QLabel>(QStringLiteral("whereText")); }
QLabel *infoWindow::createdText() const { return control<QLabel>(QStringLiteral("createdText")); }
QLabel *infoWindow::modifiedText() const { return control<QLabel>(QStringLiteral("modifiedText")); }
QLabel *infoWindow::versionText() const { return control<QLabel>(QStringLiteral("versionText")); }
QPushButton *infoWindow::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }

void infoWindow::PushButton1_Action()
{
    close();
}

namespace {

// The file information text of a file. A script's arguments are text, and a name that is not
// UTF-8 would reach it changed: such a file is named to it through a link of a text name.
QString fileInformationText(const QString &path)
{
    if (!platform::hasRawBytes(path))
        return getFullFileInfo({path});
    QTemporaryDir folder;
    if (!folder.isValid())
        return QString();
    const QString suffix = QFileInfo(platform::readablePath(path)).suffix();
    const QString link = folder.filePath(suffix.isEmpty() ? QStringLiteral("font") : QStringLiteral("font.") + suffix);
    if (::symlink(platform::encodePath(path).constData(), QFile::encodeName(link).constData()) != 0)
        return QString();
    return getFullFileInfo({link});
}

// The date alone, in the locale's abbreviated form.
QString abbreviatedDate(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    return QLocale().toString(when.date(), QStringLiteral("ddd, MMM d, yyyy"));
}

} // namespace

void infoWindow::getInfo(const platform::FolderItem &file)
{
    if (!file.isValid())
        return;
    const QString path = file.absolutePath();
    const QString info = fileInformationText(path);
    // The events that ran while the script worked asked the walk to stop (a quit, this window
    // closed): nothing is filled.
    if (const platform::Walk *walk = platform::Walk::current(); walk && walk->stopped())
        return;

    TextField1()->setText(fileinfo::kind(info));
    kindtext()->setText(TextField1()->text());
    nameText()->setText(file.displayName());
    const qint64 size = file.dataLength() + file.resourceForkLength();
    sizeText()->setText(QString::number(size) + QStringLiteral(" bytes"));
    whereText()->setText(fileinfo::whereText(platform::readablePath(path)));
    createdText()->setText(abbreviatedDate(file.creationDate()));
    modifiedText()->setText(abbreviatedDate(file.modificationDate()));
    TextField2()->setText(fileinfo::version(info));
    // A file without a version shows none, not the version of the file shown before.
    versionText()->setText(fileinfo::isNoVersion(TextField2()->text()) ? QString() : TextField2()->text());
}
