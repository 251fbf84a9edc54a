#pragma once

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// A picture as the program shares it: one object per loaded file, compared by identity.
using PictureRef = std::shared_ptr<const QPixmap>;

// The folder that holds the program's pictures and scripts, asked anew at every call:
// the folder named by QUILLORY_RESOURCES when that is set; else share/quillory beside the
// installed executable's folder (../share/quillory) when it exists; else the source tree's
// resources folder. An empty text when none of them is a folder.
QString resourcesFolder();

// White pixels (exactly 255, 255, 255) made fully transparent; everything else kept.
QImage whiteToTransparent(const QImage &image);

// The image file at `path` as a picture, or nullptr when it is missing, unreadable or not an
// image. The format is told by the file's content.
PictureRef openPicture(const QString &path, bool whiteTransparent = false);

// The picture file `fileName` in the resources folder's "pictures" folder, or nullptr.
// `fileName` must be a single name: one that would leave the folder answers nullptr.
PictureRef loadResourcePicture(const QString &fileName, bool whiteTransparent = false);

// An icon of a picture of the program's own (a toolbar item's), drawn readable on the
// application palette's ground of that role each time it is drawn (tones::readablePicture):
// it follows every change of the desktop's palette.
QIcon pictureIcon(const QPixmap &picture, QPalette::ColorRole ground = QPalette::Window);

// Pictures by name, as layout tables name them (a canvas's backdrop). The layer knows no
// program's pictures: the program registers its resolver at start. Without one, or for a name
// the resolver does not know, the answer is nullptr.
using PictureResolver = std::function<PictureRef(const QString &name)>;
void setPictureResolver(PictureResolver resolver);
PictureRef pictureByName(const QString &name);

} // namespace platform
