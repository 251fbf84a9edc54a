#include "BenchFonts.h"

#include "support/FontMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace bench {

namespace {

const char *const kWords[] = {"Grotesk", "Antiqua", "Mono", "Script", "Display", "Text",
                              "Rounded", "Slab", "Stencil", "Serif"};

} // namespace

QString familyName(int i)
{
    // Letters only, so the character filter keeps every family; word 9 is "Serif", so a tenth
    // of the families match a search for it.
    QString code;
    int rest = i;
    for (int k = 0; k < 4; ++k) {
        code.prepend(QChar(QLatin1Char(char('a' + rest % 26))));
        rest /= 26;
    }
    code[0] = code[0].toUpper();
    return QStringLiteral("Bench %1 %2").arg(QString::fromLatin1(kWords[i % 10]), code);
}

QString ensureCollection(const QString &dataDir, int n)
{
    const QString dir = dataDir + QStringLiteral("/fonts-%1").arg(n);
    const QString marker = dir + QStringLiteral("/.complete");
    if (QFileInfo::exists(marker))
        return dir;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (int i = 0; i < n; ++i)
        testsupport::FontMaker::makeFontFile(familyName(i), dir);
    QFile f(marker);
    f.open(QIODevice::WriteOnly);
    return dir;
}

World makeWorld(const QString &dataDir, int n, const QString &root)
{
    World w;
    w.root = root;
    w.home = root + QStringLiteral("/home");
    const QString uiFonts = root + QStringLiteral("/ui-fonts");
    for (const QString &d : {w.home + QStringLiteral("/.config"), w.home + QStringLiteral("/.local/share/fonts"),
                             w.home + QStringLiteral("/.cache"), root + QStringLiteral("/runtime"), uiFonts,
                             root + QStringLiteral("/tmp")})
        QDir().mkpath(d);
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::FontMaker::makeFontFile(QStringLiteral("Quillory Fixture Sans"), uiFonts);

    w.fontsConf = root + QStringLiteral("/fonts.conf");
    QFile conf(w.fontsConf);
    conf.open(QIODevice::WriteOnly);
    QTextStream out(&conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    out << "  <dir>" << uiFonts.toHtmlEscaped() << "</dir>\n";
    if (n > 0)
        out << "  <dir>" << ensureCollection(dataDir, n).toHtmlEscaped() << "</dir>\n";
    out << "  <dir>" << (w.home + QStringLiteral("/.local/share/fonts")).toHtmlEscaped() << "</dir>\n";
    // The collection's cache is kept with it, so it is built once.
    out << "  <cachedir>" << (dataDir + QStringLiteral("/fc-cache")).toHtmlEscaped() << "</cachedir>\n";
    out << "  <alias><family>sans-serif</family><prefer><family>Quillory Fixture Sans</family></prefer></alias>\n";
    out << "</fontconfig>\n";
    conf.close();

    w.environment = QProcessEnvironment::systemEnvironment();
    w.environment.insert(QStringLiteral("HOME"), w.home);
    w.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), w.home + QStringLiteral("/.config"));
    w.environment.insert(QStringLiteral("XDG_DATA_HOME"), w.home + QStringLiteral("/.local/share"));
    w.environment.insert(QStringLiteral("XDG_CACHE_HOME"), w.home + QStringLiteral("/.cache"));
    w.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    w.environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    w.environment.insert(QStringLiteral("FONTCONFIG_FILE"), w.fontsConf);
    w.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    w.environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    w.environment.remove(QStringLiteral("DISPLAY"));
    w.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return w;
}

} // namespace bench
