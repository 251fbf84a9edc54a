#pragma once

#include <QToolButton>

namespace platform {

// A disclosure triangle: a small checkable arrow button, pointing right when off and down
// when on. Every click by the user flips the value and emits action().
class DisclosureTriangle : public QToolButton
{
    Q_OBJECT
public:
    explicit DisclosureTriangle(QWidget *parent = nullptr);
    bool value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

signals:
    void action();
};

} // namespace platform
