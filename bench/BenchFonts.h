#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The bench's font collections: N distinct families in a folder of their own, made once and
// kept under the bench's data folder, each with a fontconfig configuration of its own.
namespace bench {

// The family name of collection member i: letters only; every tenth holds the word "Serif".
QString familyName(int i);

// Makes (or reuses) the collection of n families; answers its folder.
QString ensureCollection(const QString &dataDir, int n);

// A private world for one measuring process: a temporary home with XDG folders and a
// fontconfig configuration whose fonts are the collection (n = 0: the interface font alone).
struct World {
    QString root;
    QString home;
    QString fontsConf;
    QProcessEnvironment environment;
};
World makeWorld(const QString &dataDir, int n, const QString &root);

} // namespace bench
