/*
 * Keeps the settings in one object owned by the application, whose setters each store a value and
 * emit the matching change signal only when it differs, so listeners hear only real changes.
 */
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QPointer>

Preferences &Preferences::instance()
{
    // Owned by the application object, so it goes with it; a later application gets a new one.
    static QPointer<Preferences> preferences;
    // The QPointer turns null once the application deletes the object, so the next call builds a
    // fresh one under the current application.
    if (!preferences)
        preferences = new Preferences(QCoreApplication::instance());
    return *preferences;
}

namespace {

// Stores `value` and answers whether it changed.
template<typename T>
bool assign(T &member, const T &value)
{
    // Answers false for an equal value, so calling setGDisplayTextSize(60) twice emits one signal.
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void Preferences::setVSize(const QString &size)
{
    if (assign(m_vSize, size))
        emit vSizeChanged(m_vSize);
}

void Preferences::setGListNestedFonts(bool on)
{
    if (assign(m_gListNestedFonts, on))
        emit gListNestedFontsChanged(on);
}

void Preferences::setCheckForNewVersion(bool on)
{
    if (assign(m_checkForNewVersion, on))
        emit checkForNewVersionChanged(on);
}

void Preferences::setDefaultSampleText(const QString &text)
{
    if (assign(m_defaultSampleText, text))
        emit defaultSampleTextChanged(m_defaultSampleText);
}

void Preferences::setGDisplayTextSize(qint32 size)
{
    if (assign(m_gDisplayTextSize, size))
        emit gDisplayTextSizeChanged(size);
}

void Preferences::setFilterStyles(bool on)
{
    if (assign(m_filterStyles, on))
        emit filterStylesChanged(on);
}

void Preferences::setFilterChars(bool on)
{
    if (assign(m_filterChars, on))
        emit filterCharsChanged(on);
}

void Preferences::assignDefaults()
{
    setVSize(QStringLiteral("30"));
    setGListNestedFonts(true);
    setCheckForNewVersion(true);
    setDefaultSampleText(QStringLiteral("Find fonts fast with Quillory."));
    setGDisplayTextSize(60);
    setFilterStyles(false);
}

void Preferences::resetToLoadValues()
{
    // Blank, false and zero values, so that a later loaded or default value that is not blank,
    // false or zero differs and emits its signal.
    setVSize(QString());
    setGListNestedFonts(false);
    setCheckForNewVersion(false);
    setDefaultSampleText(QString());
    setGDisplayTextSize(0);
    setFilterStyles(false);
    setFilterChars(false);
    m_openingApp = false;
}
