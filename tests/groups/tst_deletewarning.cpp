// The question asked before a group is deleted: its text, and the answer each way of closing
// it leaves, whatever the answer before it was.

#include "groups/DeleteWarning.h"
#include "platform/Application.h"
#include "support/Sandbox.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// One value for each way a user closes the question; EscapeThenCloseBox first checks that Escape
// leaves the question open.
enum class Way { Ok, Cancel, Return, Enter, EscapeThenCloseBox, CloseBox };

// Answers the open question the given way, and answers its text.
QString answer(Way way)
{
    // When no question exists or none is showing, a marker string comes back, which fails the
    // caller's comparison with the expected text.
    deleteWarning *shown = deleteWarning::existing();
    if (!shown || !shown->isVisible())
        return QStringLiteral("<no question showing>");
    // The text is read before the question is answered, while the question is still there.
    const QString question = shown->StaticText1()->text();
    // Key clicks are only tested on an active window, so the question is activated and waited for,
    // and a question that never becomes active gives its own marker.
    shown->activateWindow();
    if (!QTest::qWaitForWindowActive(shown))
        return QStringLiteral("<question never active>");
    switch (way) {
    case Way::Ok: QTest::mouseClick(shown->PushButton1(), Qt::LeftButton); break;
    case Way::Cancel: QTest::mouseClick(shown->PushButton2(), Qt::LeftButton); break;
    case Way::Return: QTest::keyClick(shown, Qt::Key_Return); break;
    case Way::Enter: QTest::keyClick(shown, Qt::Key_Enter); break;
    case Way::EscapeThenCloseBox:
        QTest::keyClick(shown, Qt::Key_Escape);
        // Escape must change nothing: a question that is hidden or closed by it gives a marker
        // instead of its text.
        if (!shown->isVisible() || shown->isClosed())
            return QStringLiteral("<Escape closed the question>");
        shown->close();
        break;
    case Way::CloseBox: shown->close(); break;
    }
    return question;
}

} // namespace

// Lets QFETCH carry Way values in the data table of answers().
Q_DECLARE_METATYPE(Way)

class tst_DeleteWarning : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void answers_data();
    void answers();
    void quitKeyWaitsForTheAnswer();
};

// Checks the question's fixed size of 313 by 95, OK as the default button, and word-wrapped text
// that is empty before any confirmDeletion call.
void tst_DeleteWarning::layout()
{
    deleteWarning *w = deleteWarning::instance();
    QCOMPARE(w->contentWidth(), 313);
    QCOMPARE(w->contentHeight(), 95);
    QCOMPARE(w->PushButton1()->text(), QStringLiteral("OK"));
    QVERIFY(w->PushButton1()->isDefault());
    QCOMPARE(w->PushButton2()->text(), QStringLiteral("Cancel"));
    QVERIFY(w->StaticText1()->wordWrap());
    QCOMPARE(w->StaticText1()->text(), QString());
    QVERIFY(w->Canvas1());
    // Closed so that this question does not stay showing into the next test.
    w->close();
}

void tst_DeleteWarning::answers_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << Way::Ok << false << true;
    QTest::newRow("Return") << Way::Return << false << true;
    QTest::newRow("Enter") << Way::Enter << false << true;
    // The rows with before true first answer an earlier question OK, to show that its yes is not
    // carried over to the next question.
    QTest::newRow("Cancel after an earlier OK") << Way::Cancel << true << false;
    QTest::newRow("Escape does nothing, then the close box, after an earlier OK")
        << Way::EscapeThenCloseBox << true << false;
    QTest::newRow("close box after an earlier OK") << Way::CloseBox << true << false;
}

// Each question starts with no answer: only OK (or Return, Enter) deletes, also after an
// earlier question was answered OK.
void tst_DeleteWarning::answers()
{
    QFETCH(Way, way);
    QFETCH(bool, before);
    QFETCH(bool, answer);
    if (before) {
        QSignalSpy earlier(deleteWarning::confirmDeletion(QStringLiteral("Earlier")), &deleteWarning::finished);
        QCOMPARE(::answer(Way::Ok), QStringLiteral("Delete the group 'Earlier'?"));
        QCOMPARE(earlier.count(), 1);
        QCOMPARE(earlier.at(0).at(0).toBool(), true);
    }

    deleteWarning *shown = deleteWarning::confirmDeletion(QStringLiteral("Bob's Fonts"));
    QSignalSpy finished(shown, &deleteWarning::finished);
    QVERIFY(shown->isVisible());
    // The new question's answer starts false even after the earlier OK.
    QCOMPARE(shown->answer(), false);
    const QString question = ::answer(way);

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), answer);
    QCOMPARE(question, QStringLiteral("Delete the group 'Bob's Fonts'?"));
    // Whichever way the question is closed, no question remains afterwards.
    QVERIFY(!deleteWarning::existing());
}

// Ctrl+Q over the question does nothing: the program does not quit, and the question waits
// for its answer, which then counts as ever.
void tst_DeleteWarning::quitKeyWaitsForTheAnswer()
{
    auto *app = platform::Application::instance();
    QSignalSpy quits(app, &platform::Application::quitRequested);
    deleteWarning *shown = deleteWarning::confirmDeletion(QStringLiteral("Favs"));
    QSignalSpy finished(shown, &deleteWarning::finished);
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // Ctrl+Q goes to the focused child when there is one, otherwise to the question itself.
    QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Q, Qt::ControlModifier);
    // The wait gives a quit request time to arrive before quits is counted.
    QTest::qWait(50);
    QCOMPARE(quits.count(), 0);
    QVERIFY(!app->quitAsked());
    QVERIFY(shown->isVisible() && !shown->isClosed());
    QCOMPARE(finished.count(), 0);

    // An OK after the ignored Ctrl+Q still finishes with true, exactly once.
    QCOMPARE(answer(Way::Ok), QStringLiteral("Delete the group 'Favs'?"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(quits.count(), 0);
}

QUILLORY_TEST_MAIN(tst_DeleteWarning)
#include "tst_deletewarning.moc"
