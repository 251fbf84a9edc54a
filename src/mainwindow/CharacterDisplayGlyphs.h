#pragma once

#include <QWidget>

class QTextEdit;

// Draws the character display's characters in the selected family's own glyphs, a box for
// each one the family lacks, never another font's: a layer over the display's text, which
// stays as it is (for copying and fitting) but is no longer drawn itself.
class CharacterDisplayGlyphs : public QWidget
{
public:
    explicit CharacterDisplayGlyphs(QTextEdit *display);

    // The layer of a display (made on first use).
    static CharacterDisplayGlyphs *install(QTextEdit *display);
    // The family drawn ("" : the display's own font).
    void setFamily(const QString &family);
    QString family() const { return m_family; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTextEdit *m_display;
    QString m_family;
};
