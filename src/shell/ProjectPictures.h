#pragma once

#include "platform/Picture.h"

#include <QString>
#include <QStringList>

// The program's own pictures. Each accessor loads its file from the resources folder the first
// time it is asked and keeps it: from then on every call answers the same object, so a control's
// picture can be compared with an accessor's result. While the file cannot be loaded the accessor
// answers nullptr and tries again at the next call.
namespace ProjectPictures {

platform::PictureRef printer4();
platform::PictureRef charsheet32();
platform::PictureRef FontBook2_Icon();
platform::PictureRef appicon128();
platform::PictureRef appicon96();
platform::PictureRef appicon64();
platform::PictureRef HelpButton();
platform::PictureRef charMap32();
platform::PictureRef optionshift650();
platform::PictureRef option650();
platform::PictureRef shift650();
platform::PictureRef ffIcon16x18();
platform::PictureRef NewEditText();
platform::PictureRef NewUninstalled();
platform::PictureRef NewDisplay32();
platform::PictureRef NewEditText32();
platform::PictureRef BlueFolderSysGroups20();
platform::PictureRef FontDocSm();
platform::PictureRef Home16();
platform::PictureRef ComputerBlue2Sm();
platform::PictureRef FontsFile();
platform::PictureRef SystemSm();
platform::PictureRef AlignRight1();
platform::PictureRef AlignLeft1();
platform::PictureRef AlignCentre();
platform::PictureRef DeleteGroup();
platform::PictureRef AddGroup();
platform::PictureRef adddelbar();
platform::PictureRef Oddballcopy2();
platform::PictureRef bottomLeopard2();
platform::PictureRef NewGroupEdit32();
platform::PictureRef NewInstalledGrad32();
platform::PictureRef NewDisplay321();
platform::PictureRef NewSearch32();
platform::PictureRef weblinks32();
platform::PictureRef NewGoTo32();
platform::PictureRef NewInstall32();
platform::PictureRef actionMenuButton();
platform::PictureRef AddButton();
platform::PictureRef DeleteButton();
platform::PictureRef RemoveButton();
platform::PictureRef blueStar();
platform::PictureRef preferencesdesktopfontpng_32x32();
platform::PictureRef startcircle();
platform::PictureRef stopcircle();
platform::PictureRef info_icon32_2();
platform::PictureRef colorpicker();
platform::PictureRef boldonly();
platform::PictureRef italicOnly();
platform::PictureRef leftOnly();
platform::PictureRef rightOnly();
platform::PictureRef underlineonly();
platform::PictureRef centerOnly2();
platform::PictureRef alignment2();
platform::PictureRef style21();

// The picture whose accessor is called `name` (as a window layout names its backdrop), or nullptr
// for a name that is no project picture or whose file cannot be loaded.
platform::PictureRef byName(const QString &name);

// Every accessor's name, in the program's order.
QStringList names();

// The image file behind the accessor `name`; empty for an unknown name.
QString fileName(const QString &name);

// Whether the accessor `name` shows white as transparent.
bool isWhiteTransparent(const QString &name);

} // namespace ProjectPictures
