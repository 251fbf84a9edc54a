#pragma once

#include "platform/Controls.h"
#include "platform/Picture.h"

#include <QPointer>

class QLabel;

// A picture push-button: shows one picture, derives a pressed and a disabled look from it,
// follows the mouse through press, drag and release and raises action() when the mouse button
// is released inside it. A toggle mode and five built-in pictures are there for layouts that
// ask for them.
class AutoButton : public platform::Canvas
{
    Q_OBJECT
public:
    explicit AutoButton(QWidget *parent = nullptr);

    // Lets window layouts create the class by name ("AutoButton").
    static void registerControlClass();

    // The normal, pressed and disabled pictures.
    platform::PictureRef enabledIcon() const { return m_enabledIcon; }
    platform::PictureRef pressedIcon() const { return m_pressedIcon; }
    platform::PictureRef disabledIcon() const { return m_disabledIcon; }
    // A new normal picture: the pressed and disabled pictures are derived from it again and
    // the button shows the look of the new picture that fits its state.
    void setEnabledIcon(platform::PictureRef picture);
    // The picture shown now. Setting one that is none of the three makes a push button ignore
    // presses until enableMe() or paintIcon() shows the normal picture again.
    void setBackdrop(platform::PictureRef picture);
    // Backdrop and normal picture together: the way code gives the button another picture.
    void setPicture(platform::PictureRef picture);

    bool toggleOn() const { return m_toggleOn; }
    void setToggleOn(bool on) { m_toggleOn = on; }
    int buttonType() const { return m_buttonType; }
    void setButtonType(int type) { m_buttonType = type; }
    bool isToggle() const { return m_toggle; }
    void setToggle(bool toggle) { m_toggle = toggle; }

    // Optional caption label: bold while the pressed picture shows, enabled with the button.
    QLabel *myText() const { return m_myText; }
    void setMyText(QLabel *label) { m_myText = label; }

    // The control's Open: derives the pictures, then raises opened(). The window calls it once
    // its handlers are connected.
    void Event_Open();
    bool isOpened() const { return m_opened; }

    void enableMe();
    void disableMe();
    // Shows the picture that fits the state.
    void paintIcon();

    // The derived pictures, of the given size, from a source picture.
    static platform::PictureRef makeDisabledIcon(const platform::PictureRef &source, QSize size);
    static platform::PictureRef makePressedIcon(const platform::PictureRef &source, QSize size);

    // Which of the pictures shows now.
    enum class Shown { Normal, Pressed, Disabled, Other };
    Shown shown() const { return m_shown; }

signals:
    void opened();
    void action();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What lies behind the button's picture: the fill of the box it lies in, the bar it lies on
    // as drawn, or the window's ground.
    QColor groundBehind() const;
    void showPicture(Shown which);
    void derivePictures();
    bool inside(QPoint p) const;
    void captionBold(bool bold);

    platform::PictureRef m_enabledIcon;
    platform::PictureRef m_pressedIcon;
    platform::PictureRef m_disabledIcon;
    // The normal picture as drawn: its white shows as transparent.
    QPixmap m_normalDrawn;
    // The picture is a whole button face (it covers its rectangle), not a picture on a ground.
    bool m_isFace = false;
    Shown m_shown = Shown::Other;
    bool m_toggleOn = false;
    int m_buttonType = 0;
    bool m_toggle = false;
    bool m_dragOutside = false;
    bool m_pressTaken = false;
    bool m_opened = false;
    QPointer<QLabel> m_myText;
};
