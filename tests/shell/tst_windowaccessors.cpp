// Every control accessor of every window answers its control: a layout entry whose class does
// not match its accessor's type would answer null. A window is made the way the program makes
// it, through its shared instance.

#include "mainwindow/ActivationSheet.h"
#include "display/DisplayWindow.h"
#include "display/FavoritesWindow.h"
#include "groups/DeleteWarning.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "mainwindow/FavoriteFolders.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "mainwindow/NewSearchWindow.h"
#include "settings/AboutWindow.h"
#include "settings/FontURLs.h"
#include "settings/NewURLwindow.h"
#include "settings/NewVersionWindow.h"
#include "settings/PrefWindow.h"
#include "settings/SplashWindow.h"
#include "shell/AutoButton.h"
#include "specimens/CharMapWindow.h"
#include "specimens/CharSheetWindow.h"
#include "specimens/FontIdentityWindow.h"
#include "specimens/InfoWindow.h"
#include "specimens/ProgressWindow.h"
#include "specimens/WysiwygListWindow.h"
#include "settings/VersionCheck.h"
#include "support/Sandbox.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Fails the current test unless the accessor answered a control whose objectName is exactly
// `name`. Taking a QObject lets timers and sockets be checked the same way as widgets. A failing
// QVERIFY2 or QCOMPARE returns from this helper only, so the calling slot goes on to its next
// check and can report several broken accessors in one run.
void expectControl(const QObject *control, const char *name)
{
    // Checked before objectName() is read, so a null answer stops here and never reaches the
    // comparison; the name passed in becomes the failure message, telling which accessor answered
    // null.
    QVERIFY2(control, name);
    // Catches an accessor that answers some other control of a matching class, which the null
    // check alone would pass: StaticText1 answering the control named StaticText2 fails here, with
    // both names shown.
    QCOMPARE(control->objectName(), QString::fromLatin1(name));
}

} // namespace

// Each slot fetches one window through its shared instance and checks, accessor by accessor, that
// it answers the control of the same name; init arms the layout-warning check before every slot.
class TestWindowAccessors : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // QtTest runs these slots in the order they are declared here, not the order of their
    // definitions below, so the three group-name dialogs are built first.
    void accessorsOfNewGroupWindow();
    void accessorsOfRenameGroupWindow();
    void accessorsOfNewGroupWindow1();
    void accessorsOfFontViewerWindow();
    void accessorsOfLoadingWindow();
    void accessorsOfNewSearchWindow();
    void accessorsOfDisplayWindow();
    void accessorsOfFavoritesWindow();
    void accessorsOfDeleteWarning();
    void accessorsOfGroupManager();
    void accessorsOfAboutWindow();
    void accessorsOfFontURLs();
    void accessorsOfNewURLwindow();
    void accessorsOfNewVersionWindow();
    void accessorsOfPrefWindow();
    void accessorsOfSplashWindow();
    void accessorsOfCharMapWindow();
    void accessorsOfCharSheetWindow();
    void accessorsOfFontIdentityWindow();
    void accessorsOfInfoWindow();
    void accessorsOfProgressWindow();
    void accessorsOfWysiwygListWindow();
};

// QtTest calls init before each test function, and a QTest::failOnWarning pattern holds only for
// the test function it was set in, so setting it here covers every slot. The pattern is anchored
// with ^, so only warnings whose text begins with "layout entry" fail the test; other warnings
// pass through.
void TestWindowAccessors::init()
{
    // A layout mistake (unknown class or key) fails the test that builds the window.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^layout entry")));
}

void TestWindowAccessors::accessorsOfFontViewerWindow()
{
    FontViewerWindow *w = FontViewerWindow::instance();
    // Stops the slot on a null instance before any accessor is called through it.
    QVERIFY(w);
    expectControl(w->Rectangle2(), "Rectangle2");
    expectControl(w->StaticText21(), "StaticText21");
    expectControl(w->StaticText11(), "StaticText11");
    expectControl(w->groupEditorLabel(), "groupEditorLabel");
    expectControl(w->deleteFont(), "deleteFont");
    expectControl(w->editnameBtn(), "editnameBtn");
    expectControl(w->deletegroupbutton(), "deletegroupbutton");
    expectControl(w->addgroupbutton(), "addgroupbutton");
    expectControl(w->PopupMenu1(), "PopupMenu1");
    expectControl(w->editgroupslistbox(), "editgroupslistbox");
    expectControl(w->StaticText5(), "StaticText5");
    expectControl(w->MainListbox(), "MainListbox");
    // Controls held by the sample bar are reached through sampleBar(); the name expected is still
    // the control's own, with no prefix from the part that holds it.
    expectControl(w->sampleBar()->EditField3(), "EditField3");
    expectControl(w->groupsListbox(), "groupsListbox");
    expectControl(w->sampleBar()->PushButton1(), "PushButton1");
    expectControl(w->EditField2(), "EditField2");
    // fontLocations() is reached the same way; Listbox4 is the only control checked through it.
    expectControl(w->fontLocations()->Listbox4(), "Listbox4");
    expectControl(w->StaticText2(), "StaticText2");
    expectControl(w->Canvas10(), "Canvas10");
    expectControl(w->preBox(), "preBox");
    expectControl(w->GroupText(), "GroupText");
    expectControl(w->Toolbar11(), "Toolbar11");
    expectControl(w->EditField1(), "EditField1");
    // Timer1 and, further down, Timer2 are checked by objectName alone, which works because
    // expectControl takes a QObject rather than a widget.
    expectControl(w->Timer1(), "Timer1");
    expectControl(w->sampleBar()->Canvas8(), "Canvas8");
    expectControl(w->Slider1(), "Slider1");
    expectControl(w->activatedFontList(), "activatedFontList");
    expectControl(w->arraybox(), "arraybox");
    expectControl(w->mygroupbox(), "mygroupbox");
    expectControl(w->styleFld(), "styleFld");
    expectControl(w->Listbox5(), "Listbox5");
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->Timer2(), "Timer2");
    expectControl(w->sampleBar()->boldBtn(), "boldBtn");
    expectControl(w->sampleBar()->ItalicBtn(), "ItalicBtn");
    expectControl(w->sampleBar()->italicLabel(), "italicLabel");
    // favoriteFolders() holds addgroupbutton1, named apart from the window's own addgroupbutton,
    // so two accessors that answered each other's control would fail the name comparison.
    expectControl(w->favoriteFolders()->favsBox(), "favsBox");
    expectControl(w->favoriteFolders()->deleteFavBtn(), "deleteFavBtn");
    expectControl(w->favoriteFolders()->addgroupbutton1(), "addgroupbutton1");
    expectControl(w->StaticText22(), "StaticText22");
    expectControl(w->displayfld(), "displayfld");
    expectControl(w->sampleBar()->DisclosureTriangle1(), "DisclosureTriangle1");
}

// expectControl compares names only, so StaticText1 and ProgressBar1 recurring in other windows
// raises no conflict here.
void TestWindowAccessors::accessorsOfLoadingWindow()
{
    loadingWindow *w = loadingWindow::instance();
    QVERIFY(w);
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->ProgressBar1(), "ProgressBar1");
}

void TestWindowAccessors::accessorsOfNewSearchWindow()
{
    newSearchWindow *w = newSearchWindow::instance();
    QVERIFY(w);
    expectControl(w->TextField1(), "TextField1");
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->PushButton2(), "PushButton2");
}

void TestWindowAccessors::accessorsOfDisplayWindow()
{
    displayWindow *w = displayWindow::instance();
    QVERIFY(w);
    // The radio buttons checked are 1, 2 and 4; only the accessors listed are exercised, so a
    // layout entry without an accessor is caught only by the warning check from init.
    expectControl(w->EditField1(), "EditField1");
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->RoundRectangle1(), "RoundRectangle1");
    expectControl(w->CheckBox1(), "CheckBox1");
    expectControl(w->AutoButton2(), "AutoButton2");
    expectControl(w->StaticText8(), "StaticText8");
    expectControl(w->StaticText10(), "StaticText10");
    expectControl(w->StaticText9(), "StaticText9");
    expectControl(w->Slider1(), "Slider1");
    expectControl(w->EditField11(), "EditField11");
    expectControl(w->Slider2(), "Slider2");
    expectControl(w->EditField2(), "EditField2");
    expectControl(w->RadioButton2(), "RadioButton2");
    expectControl(w->RadioButton1(), "RadioButton1");
    expectControl(w->RadioButton4(), "RadioButton4");
    expectControl(w->UpDownArrows1(), "UpDownArrows1");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->alignLeftIcon(), "alignLeftIcon");
    expectControl(w->alignCenterIcon(), "alignCenterIcon");
    expectControl(w->alignRightIcon(), "alignRightIcon");
    expectControl(w->Canvas3(), "Canvas3");
    expectControl(w->boldOnIcon(), "boldOnIcon");
    expectControl(w->ItalicOnIcon(), "ItalicOnIcon");
    expectControl(w->underlineOnIcon(), "underlineOnIcon");
    expectControl(w->SlideshowStartSlideshow(), "SlideshowStartSlideshow");
}

void TestWindowAccessors::accessorsOfFavoritesWindow()
{
    favoritesWindow *w = favoritesWindow::instance();
    QVERIFY(w);
    // Five separators are each checked by their own accessor; a layout entry of the wrong class
    // for any of them would answer null and fail on its name.
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->ListBox1(), "ListBox1");
    expectControl(w->EditField1(), "EditField1");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->delTextBtn(), "delTextBtn");
    expectControl(w->Separator1(), "Separator1");
    expectControl(w->AddTextBtn(), "AddTextBtn");
    expectControl(w->Separator2(), "Separator2");
    expectControl(w->Separator5(), "Separator5");
    expectControl(w->Separator3(), "Separator3");
    expectControl(w->Separator4(), "Separator4");
}

void TestWindowAccessors::accessorsOfDeleteWarning()
{
    deleteWarning *w = deleteWarning::instance();
    QVERIFY(w);
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->PushButton2(), "PushButton2");
    expectControl(w->StaticText1(), "StaticText1");
}

void TestWindowAccessors::accessorsOfGroupManager()
{
    groupManager *w = groupManager::instance();
    QVERIFY(w);
    // GroupBox1 is checked alongside the controls listed after it, each by its own accessor and
    // name.
    expectControl(w->GroupBox1(), "GroupBox1");
    expectControl(w->PushButton2(), "PushButton2");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->RadioButton1(), "RadioButton1");
    expectControl(w->RadioButton2(), "RadioButton2");
    expectControl(w->Listbox1(), "Listbox1");
    expectControl(w->Listbox2(), "Listbox2");
    expectControl(w->PopupMenu1(), "PopupMenu1");
    expectControl(w->PopupMenu2(), "PopupMenu2");
    expectControl(w->rightbtn(), "rightbtn");
    expectControl(w->leftbtn(), "leftbtn");
    expectControl(w->PushButton3(), "PushButton3");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->del1(), "del1");
    expectControl(w->del2(), "del2");
}

void TestWindowAccessors::accessorsOfAboutWindow()
{
    AboutWindow *w = AboutWindow::instance();
    QVERIFY(w);
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->StaticText4(), "StaticText4");
}

void TestWindowAccessors::accessorsOfFontURLs()
{
    FontURLs *w = FontURLs::instance();
    QVERIFY(w);
    expectControl(w->ListBox1(), "ListBox1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->PushButton2(), "PushButton2");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->PushButton3(), "PushButton3");
}

void TestWindowAccessors::accessorsOfNewURLwindow()
{
    NewURLwindow *w = NewURLwindow::instance();
    QVERIFY(w);
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->EditField1(), "EditField1");
    expectControl(w->StaticText2(), "StaticText2");
    expectControl(w->EditField2(), "EditField2");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->PushButton2(), "PushButton2");
}

void TestWindowAccessors::accessorsOfNewVersionWindow()
{
    newVersionWindow *w = newVersionWindow::instance();
    QVERIFY(w);
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->PushButton2(), "PushButton2");
    expectControl(w->Canvas1(), "Canvas1");
}

void TestWindowAccessors::accessorsOfPrefWindow()
{
    PrefWindow *w = PrefWindow::instance();
    QVERIFY(w);
    expectControl(w->GroupBox1(), "GroupBox1");
    expectControl(w->CheckBox3(), "CheckBox3");
    expectControl(w->CheckBox4(), "CheckBox4");
    expectControl(w->Label1(), "Label1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->StaticText2(), "StaticText2");
    expectControl(w->CheckBox2(), "CheckBox2");
    expectControl(w->StaticText5(), "StaticText5");
    expectControl(w->EditField1(), "EditField1");
    expectControl(w->StaticText4(), "StaticText4");
    expectControl(w->CheckBox1(), "CheckBox1");
    expectControl(w->PopupMenu2(), "PopupMenu2");
    expectControl(w->PopupMenu3(), "PopupMenu3");
}

void TestWindowAccessors::accessorsOfSplashWindow()
{
    SplashWindow *w = SplashWindow::instance();
    QVERIFY(w);
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->Timer1(), "Timer1");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->AppNameLabel(), "AppNameLabel");
    expectControl(w->StaticText11(), "StaticText11");
    expectControl(w->ProgressWheel1(), "ProgressWheel1");
    // VersionCheckSocket1 is not a widget either; like the timers, it passes on a matching
    // objectName.
    expectControl(w->VersionCheckSocket1(), "VersionCheckSocket1");
}

void TestWindowAccessors::accessorsOfCharMapWindow()
{
    charMapWindow *w = charMapWindow::instance();
    QVERIFY(w);
    // PagePanel1 heads the list; the labels, canvases and the three buttons after it are each
    // checked by their own accessor.
    expectControl(w->PagePanel1(), "PagePanel1");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->Canvas3(), "Canvas3");
    expectControl(w->Label1(), "Label1");
    expectControl(w->Label2(), "Label2");
    expectControl(w->Label3(), "Label3");
    expectControl(w->Canvas2(), "Canvas2");
    expectControl(w->optbtn(), "optbtn");
    expectControl(w->shiftbtn(), "shiftbtn");
    expectControl(w->optshiftbtn(), "optshiftbtn");
}

void TestWindowAccessors::accessorsOfCharSheetWindow()
{
    CharSheetWindow *w = CharSheetWindow::instance();
    QVERIFY(w);
    expectControl(w->fontLabel(), "fontLabel");
    expectControl(w->Canvas1(), "Canvas1");
    expectControl(w->Slider1(), "Slider1");
    expectControl(w->TextArea1(), "TextArea1");
}

void TestWindowAccessors::accessorsOfFontIdentityWindow()
{
    FontIdentityWindow *w = FontIdentityWindow::instance();
    QVERIFY(w);
    expectControl(w->SampleFld(), "SampleFld");
    expectControl(w->PushButton3(), "PushButton3");
    expectControl(w->FontNamesFld(), "FontNamesFld");
    expectControl(w->Label2(), "Label2");
    expectControl(w->Label1(), "Label1");
}

void TestWindowAccessors::accessorsOfInfoWindow()
{
    infoWindow *w = infoWindow::instance();
    QVERIFY(w);
    expectControl(w->TextField1(), "TextField1");
    expectControl(w->TextField2(), "TextField2");
    expectControl(w->nameText(), "nameText");
    expectControl(w->kindtext(), "kindtext");
    expectControl(w->sizeText(), "sizeText");
    expectControl(w->whereText(), "whereText");
    expectControl(w->createdText(), "createdText");
    expectControl(w->modifiedText(), "modifiedText");
    expectControl(w->versionText(), "versionText");
    expectControl(w->PushButton1(), "PushButton1");
}

void TestWindowAccessors::accessorsOfProgressWindow()
{
    progressWindow *w = progressWindow::instance();
    QVERIFY(w);
    expectControl(w->ProgressBar1(), "ProgressBar1");
    expectControl(w->StaticText1(), "StaticText1");
    expectControl(w->StaticText2(), "StaticText2");
    expectControl(w->StaticText3(), "StaticText3");
    expectControl(w->StaticText4(), "StaticText4");
    expectControl(w->Canvas1(), "Canvas1");
}

void TestWindowAccessors::accessorsOfWysiwygListWindow()
{
    // With a single control, this slot still fails if building the window logs a layout warning,
    // even when TextArea1 itself answers correctly.
    wysiwygListWindow *w = wysiwygListWindow::instance();
    QVERIFY(w);
    expectControl(w->TextArea1(), "TextArea1");
}

// The three group-name dialogs expect the same four names each; each slot fetches its own class's
// instance, so a failure is placed by the slot it occurs in, not by the control's name.
void TestWindowAccessors::accessorsOfNewGroupWindow()
{
    newGroupWindow *w = newGroupWindow::instance();
    QVERIFY(w);
    expectControl(w->EditField1(), "EditField1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->PushButton2(), "PushButton2");
    expectControl(w->StaticText1(), "StaticText1");
}

void TestWindowAccessors::accessorsOfRenameGroupWindow()
{
    renameGroupWindow *w = renameGroupWindow::instance();
    QVERIFY(w);
    expectControl(w->EditField1(), "EditField1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->PushButton2(), "PushButton2");
    expectControl(w->StaticText1(), "StaticText1");
}

void TestWindowAccessors::accessorsOfNewGroupWindow1()
{
    newGroupWindow1 *w = newGroupWindow1::instance();
    QVERIFY(w);
    expectControl(w->EditField1(), "EditField1");
    expectControl(w->PushButton1(), "PushButton1");
    expectControl(w->PushButton2(), "PushButton2");
    expectControl(w->StaticText1(), "StaticText1");
}

// Because the class carrying Q_OBJECT is declared in this .cpp, the moc output is included at the
// end, after the main.
QUILLORY_TEST_MAIN(TestWindowAccessors)
#include "tst_windowaccessors.moc"
