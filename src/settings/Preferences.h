#pragma once

#include <QObject>
#include <QString>

// The seven settings the preference file holds. The application reads them at start-up, the
// preferences window changes them, and the windows that use one read it here, connecting to
// its change signal where they must follow a change.
class Preferences : public QObject
{
    Q_OBJECT
    // The main list's sample size in points, as decimal text.
    Q_PROPERTY(QString vSize READ vSize WRITE setVSize NOTIFY vSizeChanged)
    // A folder of uninstalled fonts is walked into its sub-folders too.
    Q_PROPERTY(bool gListNestedFonts READ gListNestedFonts WRITE setGListNestedFonts NOTIFY gListNestedFontsChanged)
    Q_PROPERTY(bool checkForNewVersion READ checkForNewVersion WRITE setCheckForNewVersion NOTIFY checkForNewVersionChanged)
    Q_PROPERTY(QString defaultSampleText READ defaultSampleText WRITE setDefaultSampleText NOTIFY defaultSampleTextChanged)
    // The display window's text size in points.
    Q_PROPERTY(qint32 gDisplayTextSize READ gDisplayTextSize WRITE setGDisplayTextSize NOTIFY gDisplayTextSizeChanged)
    // Bold, italic and light variants are left out of font lists.
    Q_PROPERTY(bool filterStyles READ filterStyles WRITE setFilterStyles NOTIFY filterStylesChanged)
    // Names with characters other than a to z, hyphen and space are left out of font lists.
    Q_PROPERTY(bool filterChars READ filterChars WRITE setFilterChars NOTIFY filterCharsChanged)

public:
    // The program's one set, owned by the application object (created on first use).
    static Preferences &instance();

    QString vSize() const { return m_vSize; }
    bool gListNestedFonts() const { return m_gListNestedFonts; }
    bool checkForNewVersion() const { return m_checkForNewVersion; }
    QString defaultSampleText() const { return m_defaultSampleText; }
    qint32 gDisplayTextSize() const { return m_gDisplayTextSize; }
    bool filterStyles() const { return m_filterStyles; }
    bool filterChars() const { return m_filterChars; }

    void setVSize(const QString &size);
    void setGListNestedFonts(bool on);
    void setCheckForNewVersion(bool on);
    void setDefaultSampleText(const QString &text);
    void setGDisplayTextSize(qint32 size);
    void setFilterStyles(bool on);
    void setFilterChars(bool on);

    // The preference file is being read at start-up: "Apply" leaves the sample rows alone.
    bool openingApp() const { return m_openingApp; }
    void setOpeningApp(bool reading) { m_openingApp = reading; }

    // The values used when there is no preference file. The character filter is not among
    // them: it keeps the value it has.
    void assignDefaults();
    // Puts every setting back to its value at load: empty, off, 0 (for tests that start the
    // program again).
    void resetToLoadValues();

signals:
    void vSizeChanged(const QString &size);
    void gListNestedFontsChanged(bool on);
    void checkForNewVersionChanged(bool on);
    void defaultSampleTextChanged(const QString &text);
    void gDisplayTextSizeChanged(qint32 size);
    void filterStylesChanged(bool on);
    void filterCharsChanged(bool on);

private:
    explicit Preferences(QObject *parent) : QObject(parent) {}

    QString m_vSize;
    bool m_gListNestedFonts = false;
    bool m_checkForNewVersion = false;
    QString m_defaultSampleText;
    qint32 m_gDisplayTextSize = 0;
    bool m_filterStyles = false;
    bool m_filterChars = false;
    bool m_openingApp = false;
};
