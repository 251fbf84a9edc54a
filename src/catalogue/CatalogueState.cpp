/*
 * Implements the shared catalogue state: a single QObject reached through instance(), whose
 * setters store a value and emit the matching signal, plus the table that spells each FontSet.
 * Most setters compare first and stay silent when nothing changes.
 */
#include "catalogue/CatalogueState.h"

#include <QCoreApplication>
#include <QPointer>
#include <array>
#include <utility>

namespace {

// There is one row per set except None, so name(None) returns an empty string and fromName of an
// unknown name falls to None.
constexpr std::array<std::pair<FontSet, const char *>, 9> kSetNames{{
    {FontSet::All, "All"},
    {FontSet::Users, "Users"},
    {FontSet::System, "System"},
    {FontSet::Library, "Library"},
    {FontSet::Search, "Search"},
    {FontSet::Uninstalled, "uninstalled"},
    {FontSet::Group, "Group"},
    {FontSet::Ungrouped, "Ungrouped"},
    {FontSet::FontBookCollections, "fontbookcollections"},
}};

} // namespace

QString fontsets::name(FontSet set)
{
    for (const auto &[value, spelled] : kSetNames) {
        if (value == set)
            return QString::fromLatin1(spelled);
    }
    return {};
}

FontSet fontsets::fromName(const QString &name)
{
    for (const auto &[value, spelled] : kSetNames) {
        // Letter case is ignored, so "UNINSTALLED" and "Uninstalled" both give
        // FontSet::Uninstalled.
        if (name.compare(QLatin1String(spelled), Qt::CaseInsensitive) == 0)
            return value;
    }
    return FontSet::None;
}

CatalogueState::CatalogueState(QObject *parent)
    : QObject(parent)
{
}

CatalogueState &CatalogueState::instance()
{
    // Owned by the application object, so it goes with it; a later application gets a new one.
    static QPointer<CatalogueState> state;
    if (!state)
        state = new CatalogueState(QCoreApplication::instance());
    return *state;
}

void CatalogueState::setCurrentFamily(const QString &family, const QString &file)
{
    if (family == m_family && file == m_familyFile)
        return;
    m_family = family;
    m_familyFile = file;
    emit selectionChanged(m_family, m_familyFile);
}

void CatalogueState::setListing(FontSet set, const QStringList &families)
{
    // Emits even when the set and the families are unchanged, so every setListing call reaches
    // listeners.
    m_fontSet = set;
    m_listed = families;
    emit listingChanged();
}

void CatalogueState::setFontSet(FontSet set)
{
    if (set == m_fontSet)
        return;
    m_fontSet = set;
    emit listingChanged();
}

void CatalogueState::setSampleText(const QString &text)
{
    if (text == m_sampleText)
        return;
    m_sampleText = text;
    emit sampleChanged();
}

void CatalogueState::setSampleSize(int size)
{
    if (size == m_sampleSize)
        return;
    m_sampleSize = size;
    emit sampleChanged();
}

void CatalogueState::setStyle(bool bold, bool italic)
{
    if (bold == m_bold && italic == m_italic)
        return;
    m_bold = bold;
    m_italic = italic;
    emit sampleChanged();
}

void CatalogueState::setCurrentGroup(const QString &group)
{
    if (group == m_currentGroup)
        return;
    m_currentGroup = group;
    emit currentGroupChanged(m_currentGroup);
}

void CatalogueState::reset()
{
    // Emits no signal, so listeners keep whatever they last drew.
    m_family.clear();
    m_familyFile.clear();
    m_fontSet = FontSet::None;
    m_listed.clear();
    m_sampleText.clear();
    m_sampleSize = 0;
    m_bold = m_italic = false;
    m_currentGroup.clear();
}
