/*
 * Maps each picture accessor to a row of a fixed table that names its resource file and whether
 * white shows as transparent, and loads that file lazily into a cache slot of the same index.
 * Every accessor, and byName, goes through load with a row index, so an accessor's index and its
 * row's position must match: inserting a row shifts every index after it. byName, fileName and
 * isWhiteTransparent find a name by an exact scan of the table, and names lists it in order. A
 * slot stays empty until a load succeeds, so a failing file is tried again at each call.
 */
#include "shell/ProjectPictures.h"

#include <array>

namespace ProjectPictures {

namespace {

// One table row: the name that names() and byName() know, the file in the resources folder, and
// the flag handed to the loader for white transparency.
struct Entry {
    const char *name;
    const char *file;
    bool whiteTransparent;
};

// The count 55 must equal the rows listed and the accessors below, which use indices 0 to 54;
// cache takes its size from this array. A file name can differ from its name, for example
// Oddballcopy2 reads "Oddball copy2.png" and AlignRight1 reads AlignRight.tif.
constexpr std::array<Entry, 55> kPictures = {{
    {"printer4", "printer4.tiff", false},
    {"charsheet32", "charsheet32.png", false},
    {"FontBook2_Icon", "FontBook2_Icon.png", false},
    {"appicon128", "appicon128.png", false},
    {"appicon96", "appicon96.png", false},
    {"appicon64", "appicon64.png", false},
    {"HelpButton", "HelpButton.tif", false},
    {"charMap32", "charMap32.png", false},
    {"optionshift650", "optionshift650.png", false},
    {"option650", "option650.png", false},
    {"shift650", "shift650.png", false},
    {"ffIcon16x18", "ffIcon16x18.png", false},
    {"NewEditText", "NewEditText.png", false},
    {"NewUninstalled", "NewUninstalled.png", false},
    {"NewDisplay32", "NewDisplay32.png", false},
    {"NewEditText32", "NewEditText32.png", false},
    {"BlueFolderSysGroups20", "BlueFolderSysGroups20.png", false},
    {"FontDocSm", "FontDocSm.png", false},
    {"Home16", "Home16.png", false},
    {"ComputerBlue2Sm", "ComputerBlue2Sm.png", false},
    {"FontsFile", "FontsFile.png", false},
    {"SystemSm", "SystemSm.png", false},
    {"AlignRight1", "AlignRight.tif", true},
    {"AlignLeft1", "AlignLeft.tif", true},
    {"AlignCentre", "AlignCentre.tif", true},
    {"DeleteGroup", "DeleteGroup.tif", false},
    {"AddGroup", "AddGroup.tif", false},
    {"adddelbar", "adddelbar.tif", false},
    {"Oddballcopy2", "Oddball copy2.png", false},
    {"bottomLeopard2", "bottomLeopard2.png", false},
    {"NewGroupEdit32", "NewGroupEdit32.png", false},
    {"NewInstalledGrad32", "NewInstalledGrad32.png", false},
    {"NewDisplay321", "NewDisplay321.png", false},
    {"NewSearch32", "NewSearch32.png", false},
    {"weblinks32", "weblinks32.png", false},
    {"NewGoTo32", "NewGoTo32.png", false},
    {"NewInstall32", "NewInstall32.png", false},
    {"actionMenuButton", "actionMenuButton.tif", false},
    {"AddButton", "AddButton.tif", false},
    {"DeleteButton", "DeleteButton.tiff", false},
    {"RemoveButton", "RemoveButton.tif", false},
    {"blueStar", "blueStar.png", false},
    {"preferencesdesktopfontpng_32x32", "preferences-desktop-font.png_32x32.png", false},
    {"startcircle", "startcircle.png", false},
    {"stopcircle", "stopcircle.png", false},
    {"info_icon32_2", "info_icon32_2.png", false},
    {"colorpicker", "colorpicker.png", false},
    {"boldonly", "boldonly.png", false},
    {"italicOnly", "italicOnly.png", false},
    {"leftOnly", "leftOnly.png", false},
    {"rightOnly", "rightOnly.png", false},
    {"underlineonly", "underlineonly.png", false},
    {"centerOnly2", "centerOnly2.png", false},
    {"alignment2", "alignment2.png", false},
    {"style21", "style21.png", false},
}};

// One slot per picture; once filled it is kept until the process ends.
std::array<platform::PictureRef, kPictures.size()> cache;

// Answers the row's cached picture, loading it first only while the slot is empty; index must be
// below kPictures.size(), as it is not checked here.
platform::PictureRef load(std::size_t index)
{
    platform::PictureRef &slot = cache[index];
    if (!slot) {
        const Entry &entry = kPictures[index];
        // A file that is missing or unreadable leaves the slot empty, to be tried again next time.
        slot = platform::loadResourcePicture(QString::fromUtf8(entry.file), entry.whiteTransparent);
    }
    // Once a load has succeeded, every later call answers this same slot's picture.
    return slot;
}

// Scans in table order, comparing exactly with letter case counting: "printer4" gives 0,
// "Printer4" gives -1, as does any name not in the table.
int indexOf(const QString &name)
{
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
        if (name == QLatin1String(kPictures[i].name))
            return int(i);
    }
    return -1;
}

} // namespace

// Each accessor passes its own row's index, printer4 row 0 through style21 row 54, so these lines
// follow the table's order.
platform::PictureRef printer4() { return load(0); }
platform::PictureRef charsheet32() { return load(1); }
platform::PictureRef FontBook2_Icon() { return load(2); }
platform::PictureRef appicon128() { return load(3); }
platform::PictureRef appicon96() { return load(4); }
platform::PictureRef appicon64() { return load(5); }
platform::PictureRef HelpButton() { return load(6); }
platform::PictureRef charMap32() { return load(7); }
platform::PictureRef optionshift650() { return load(8); }
platform::PictureRef option650() { return load(9); }
platform::PictureRef shift650() { return load(10); }
platform::PictureRef ffIcon16x18() { return load(11); }
platform::PictureRef NewEditText() { return load(12); }
platform::PictureRef NewUninstalled() { return load(13); }
platform::PictureRef NewDisplay32() { return load(14); }
platform::PictureRef NewEditText32() { return load(15); }
platform::PictureRef BlueFolderSysGroups20() { return load(16); }
platform::PictureRef FontDocSm() { return load(17); }
platform::PictureRef Home16() { return load(18); }
platform::PictureRef ComputerBlue2Sm() { return load(19); }
platform::PictureRef FontsFile() { return load(20); }
platform::PictureRef SystemSm() { return load(21); }
platform::PictureRef AlignRight1() { return load(22); }
platform::PictureRef AlignLeft1() { return load(23); }
platform::PictureRef AlignCentre() { return load(24); }
platform::PictureRef DeleteGroup() { return load(25); }
platform::PictureRef AddGroup() { return load(26); }
platform::PictureRef adddelbar() { return load(27); }
platform::PictureRef Oddballcopy2() { return load(28); }
platform::PictureRef bottomLeopard2() { return load(29); }
platform::PictureRef NewGroupEdit32() { return load(30); }
platform::PictureRef NewInstalledGrad32() { return load(31); }
platform::PictureRef NewDisplay321() { return load(32); }
platform::PictureRef NewSearch32() { return load(33); }
platform::PictureRef weblinks32() { return load(34); }
platform::PictureRef NewGoTo32() { return load(35); }
platform::PictureRef NewInstall32() { return load(36); }
platform::PictureRef actionMenuButton() { return load(37); }
platform::PictureRef AddButton() { return load(38); }
platform::PictureRef DeleteButton() { return load(39); }
platform::PictureRef RemoveButton() { return load(40); }
platform::PictureRef blueStar() { return load(41); }
platform::PictureRef preferencesdesktopfontpng_32x32() { return load(42); }
platform::PictureRef startcircle() { return load(43); }
platform::PictureRef stopcircle() { return load(44); }
platform::PictureRef info_icon32_2() { return load(45); }
platform::PictureRef colorpicker() { return load(46); }
platform::PictureRef boldonly() { return load(47); }
platform::PictureRef italicOnly() { return load(48); }
platform::PictureRef leftOnly() { return load(49); }
platform::PictureRef rightOnly() { return load(50); }
platform::PictureRef underlineonly() { return load(51); }
platform::PictureRef centerOnly2() { return load(52); }
platform::PictureRef alignment2() { return load(53); }
platform::PictureRef style21() { return load(54); }

// Loads as the accessor would, so byName("blueStar") and blueStar() share one cache slot; an
// unknown name answers nullptr without touching the cache.
platform::PictureRef byName(const QString &name)
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : load(std::size_t(index));
}

// Builds a new list of every row's name in table order at each call, loading no picture.
QStringList names()
{
    QStringList result;
    for (const Entry &entry : kPictures)
        result << QString::fromUtf8(entry.name);
    return result;
}

// Answers the row's file name as stored, not a path: "DeleteButton" gives "DeleteButton.tiff".
QString fileName(const QString &name)
{
    const int index = indexOf(name);
    return index < 0 ? QString() : QString::fromUtf8(kPictures[std::size_t(index)].file);
}

// Only the three alignment rows carry true; an unknown name answers false.
bool isWhiteTransparent(const QString &name)
{
    const int index = indexOf(name);
    return index >= 0 && kPictures[std::size_t(index)].whiteTransparent;
}

} // namespace ProjectPictures
