/*
 * Finds the resources folder, loads picture files into shared pixmaps, looks pictures up by name
 * through a resolver the program registers, and makes icons that recolour a picture for the
 * palette. openPicture() reads the whole file under a size limit and decodes it from memory;
 * loadResourcePicture() builds its path from resourcesFolder(). pictureIcon() wraps a
 * PictureIconEngine, which reads the application palette at each drawing.
 */
#include "platform/Picture.h"

#include "platform/Tones.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QBuffer>
#include <QIconEngine>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

Q_LOGGING_CATEGORY(lcResources, "quillory.resources", QtWarningMsg)

namespace platform {

namespace {

bool isSingleName(const QString &name)
{
    // Rejects empty, ".", "..", any slash and NUL, so the name cannot leave the pictures folder or
    // name the folder itself.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

namespace {

QString findResourcesFolder()
{
    const QByteArray fromEnvironment = qgetenv("QUILLORY_RESOURCES");
    // A set variable that names no folder answers empty, without trying the other places.
    if (!fromEnvironment.isEmpty()) {
        const QFileInfo info(QString::fromLocal8Bit(fromEnvironment));
        return info.isDir() ? info.absoluteFilePath() : QString();
    }
    if (QCoreApplication::instance()) {
        const QFileInfo installed(QCoreApplication::applicationDirPath()
                                  + QLatin1String("/../share/quillory"));
        if (installed.isDir())
            return installed.canonicalFilePath();
    }
#ifdef QUILLORY_SOURCE_RESOURCES
    const QFileInfo source(QStringLiteral(QUILLORY_SOURCE_RESOURCES));
    if (source.isDir())
        return source.absoluteFilePath();
#endif
    return QString();
}

} // namespace

QString resourcesFolder()
{
    const QString folder = findResourcesFolder();
    // Said once for each folder the run ends up using (QT_LOGGING_RULES="quillory.resources.info=true").
    static QString told;
    if (folder != told) {
        told = folder;
        qCInfo(lcResources).noquote() << "resources folder:" << (folder.isEmpty() ? QStringLiteral("(none)") : folder);
    }
    return folder;
}

QImage whiteToTransparent(const QImage &image)
{
    // ARGB32 gives each pixel one QRgb on the scan line, with an alpha that can be set.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Only fully opaque pure white: 0xFFFFFFFF becomes 0x00FFFFFF, while a white already
            // part transparent stays.
            if (qAlpha(line[x]) == 255 && (line[x] & 0x00ffffff) == 0x00ffffff)
                line[x] = qRgba(255, 255, 255, 0);
        }
    }
    return result;
}

PictureRef openPicture(const QString &path, bool whiteTransparent)
{
    if (path.isEmpty())
        return nullptr;
    // A pixmap needs the GUI application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    // Read whole, at most kPictureFileLimit bytes; a failed read answers nullptr.
    FileRead file = readWholeFile(path, kPictureFileLimit);
    if (!file.isRead())
        return nullptr;
    QBuffer buffer(&file.bytes);
    QImageReader reader(&buffer);
    // A PNG file (every picture the program has) is read by Qt's own reader; asking the image
    // plugins whether they know the bytes would load every one of them with its libraries.
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    if (file.bytes.startsWith(pngSignature)) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    QImage image = reader.read();
    // Bytes no reader could decode give a null image.
    if (image.isNull())
        return nullptr;
    if (whiteTransparent)
        image = whiteToTransparent(image);
    qCInfo(lcResources).noquote() << "picture:" << path;
    // Each call makes a new shared pixmap, so two loads of one file are two different pictures by
    // identity.
    return std::make_shared<const QPixmap>(QPixmap::fromImage(image));
}

PictureRef loadResourcePicture(const QString &fileName, bool whiteTransparent)
{
    if (!isSingleName(fileName))
        return nullptr;
    const QString folder = resourcesFolder();
    if (folder.isEmpty())
        return nullptr;
    return openPicture(folder + QLatin1String("/pictures/") + fileName, whiteTransparent);
}

namespace {

PictureResolver &pictureResolver()
{
    // Made on first use; empty until setPictureResolver() is called.
    static PictureResolver resolver;
    return resolver;
}

} // namespace

void setPictureResolver(PictureResolver resolver)
{
    pictureResolver() = std::move(resolver);
}

PictureRef pictureByName(const QString &name)
{
    const PictureResolver &resolver = pictureResolver();
    // With no resolver set the answer is nullptr.
    return resolver ? resolver(name) : nullptr;
}

namespace {

// The picture as the palette's ground shows it, asked for at each drawing.
class PictureIconEngine : public QIconEngine
{
public:
    PictureIconEngine(const QPixmap &picture, QPalette::ColorRole ground)
        : m_picture(picture)
        , m_ground(ground)
    {
    }

    QIconEngine *clone() const override { return new PictureIconEngine(m_picture, m_ground); }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Shrunk to fit inside the request, aspect kept: a 32x16 picture asked for at 24x24
        // answers 24x12.
        return m_picture.deviceIndependentSize().toSize().scaled(size, Qt::KeepAspectRatio).boundedTo(size);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        // The palette is read at every call, so a palette change shows at the next drawing.
        QPixmap shown = tones::readablePicture(m_picture, palette.color(m_ground));
        const QSize wanted = shown.size().scaled(size, Qt::KeepAspectRatio).boundedTo(size);
        if (!wanted.isEmpty() && wanted != shown.size())
            shown = shown.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The disabled look needs QApplication's style; under a bare QGuiApplication the picture
        // is returned as it is.
        if (mode == QIcon::Disabled && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = palette;
            shown = QApplication::style()->generatedIconPixmap(QIcon::Disabled, shown, &option);
        }
        return shown;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap shown = pixmap(rect.size(), mode, state);
        const QSize at = shown.size();
        // Centred in the rect: a 24x12 pixmap in a 24x24 rect is drawn 6 down.
        const QPoint offset((rect.width() - at.width()) / 2, (rect.height() - at.height()) / 2);
        painter->drawPixmap(QRect(rect.topLeft() + offset, at), shown);
    }
    QString key() const override { return QStringLiteral("QuilloryPicture"); }

private:
    QPixmap m_picture;
    QPalette::ColorRole m_ground;
};

} // namespace

QIcon pictureIcon(const QPixmap &picture, QPalette::ColorRole ground)
{
    // A null picture gives a null icon.
    if (picture.isNull())
        return QIcon();
    return QIcon(new PictureIconEngine(picture, ground));
}

} // namespace platform
