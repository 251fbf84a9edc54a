#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// The bench's font collections: N distinct families in a folder of their own, made once and
// kept under the bench's data folder, each with a fontconfig configuration of its own.
namespace bench {

// The family name of collection member i: letters only; every tenth holds the word "Serif".
QString familyName(int i);

// Makes (or reuses) the collection of n families; answers its folder.
// A folder of n one-face fonts named by `familyOf`, made once (a marker says it is whole).
QString ensureFonts(const QString &dir, int n, const std::function<QString(int)> &familyOf);
QString ensureCollection(const QString &dataDir, int n);

// The mixed set: small fonts made for it (only Arabic, only Thai, only private-use symbols,
// pictographs of the symbol blocks, a Latin font lacking "Q", a family of four files whose
// legacy names differ, a plain Latin family), with links to the machine's own script, symbol
// and emoji fonts where it has them. Answers its folder.
QString ensureMixedSet(const QString &dataDir);

// A private world for one measuring process: a temporary home with XDG folders and a
// fontconfig configuration whose fonts are the collection (n = 0: the interface font alone).
struct World {
    QString root;
    QString home;
    QString fontsConf;
    QProcessEnvironment environment;
};
World makeWorld(const QString &dataDir, int n, const QString &root);
// The same with a folder of fonts of the caller's choosing as the collection.
World makeWorld(const QString &dataDir, const QString &fontsDir, const QString &root);

// The machine's own font folders, as Debian installs them (fonts-noto-core's script fonts
// under truetype/noto, DejaVu, and whatever other font packages are there): the ones present.
QStringList systemFontFolders();
// A world of the machine's own fonts beside the collection of n families (n = 0: the machine's
// fonts alone), its interface font DejaVu Sans, as a Debian desktop has it.
World makeSystemFontsWorld(const QString &dataDir, int n, const QString &root);

} // namespace bench
