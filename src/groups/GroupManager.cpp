#include "groups/GroupManager.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupLists.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/Controls.h"
#include "platform/Text.h"
#include "platform/Walk.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace text = platform::text;

groupManager::groupManager()
    : platform::Window(QStringLiteral("groupManager"))
{
    // Layout: the window's own values.
    setWindowTitle(QStringLiteral("Group Manager"));
    setFrame(MovableModal);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setContentSize(767, 466);
    setFixedSize(size());
    // Escape closes it as "Close" does: every change was written when it was made.
    setClosesOnEscape(true);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + qMax(0, (area.width() - width()) / 2), area.top() + qMax(0, (area.height() - height()) / 2));
    }
    CreateControls();

    // Groups written elsewhere, by another window or another program, are shown as they are.
    GroupsWatcher::instance();
    connect(&CatalogueState::instance(), &CatalogueState::groupFilesChanged, this, &groupManager::followGroupChanges);
    show();
}

groupManager *groupManager::instance() { return platform::SharedInstance<groupManager>::get(); }
groupManager *groupManager::existing() { return platform::SharedInstance<groupManager>::existing(); }

void groupManager::CreateControls()
{
    applyLayout(groupManagerLayout());
    Canvas1()->setFocusPolicy(Qt::NoFocus);
    Canvas1()->setAttribute(Qt::WA_TranslucentBackground);

    connect(PopupMenu1(), &QComboBox::currentIndexChanged, this, &groupManager::PopupMenu1_Change);
    connect(PopupMenu2(), &QComboBox::currentIndexChanged, this, &groupManager::PopupMenu2_Change);
    // A group the user chooses that cannot be read says why its list stays empty.
    for (Side which : {Left, Right}) {
        connect(side(which).popup, &QComboBox::activated, this, [this, which](int row) {
            if (row > 0 && !holdsItsGroup(which))
                grouplists::tellUnreadable(side(which).popup->itemText(row), this);
        });
    }
    connect(Listbox1(), &platform::Listbox::change, this, &groupManager::Listbox1_Change);
    connect(Listbox2(), &platform::Listbox::change, this, &groupManager::Listbox2_Change);
    for (QWidget *focusTaker : {static_cast<QWidget *>(PopupMenu1()), static_cast<QWidget *>(Listbox1()),
                                static_cast<QWidget *>(Listbox2())})
        focusTaker->installEventFilter(this);

    connect(rightbtn(), &QPushButton::clicked, this, &groupManager::rightbtn_Action);
    connect(leftbtn(), &QPushButton::clicked, this, &groupManager::leftbtn_Action);
    connect(del1(), &QPushButton::clicked, this, &groupManager::del1_Action);
    connect(del2(), &QPushButton::clicked, this, &groupManager::del2_Action);
    connect(RadioButton1(), &QRadioButton::toggled, this, &groupManager::RadioButton1_Action);
    connect(RadioButton2(), &QRadioButton::toggled, this, &groupManager::RadioButton2_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &groupManager::PushButton2_Action);
    connect(PushButton1(), &QPushButton::clicked, this, &groupManager::PushButton1_Action);
    connect(PushButton3(), &QPushButton::clicked, this, &groupManager::PushButton3_Action);

    QWidget *const order[] = {Listbox1(),   Listbox2(),    PopupMenu1(),   PopupMenu2(),  rightbtn(),
                              leftbtn(),    PushButton3(), del1(),         del2(),        PushButton2(),
                              PushButton1(), RadioButton1(), RadioButton2()};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    PopupMenu1_Open();
    PopupMenu2_Open();
}

bool groupManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == PopupMenu1())
            PopupMenu1_GotFocus();
        else if (watched == Listbox1())
            Listbox1_GotFocus();
        else if (watched == Listbox2())
            Listbox2_GotFocus();
    }
    return platform::Window::eventFilter(watched, event);
}

groupManager::SideControls groupManager::side(Side which) const
{
    if (which == Left)
        return {PopupMenu1(), Listbox1(), RadioButton1(), del1(), QStringLiteral("left")};
    return {PopupMenu2(), Listbox2(), RadioButton2(), del2(), QStringLiteral("right")};
}

bool groupManager::showsGroup(Side which) const
{
    return side(which).popup->currentIndex() > 0;
}

bool groupManager::holdsItsGroup(Side which) const
{
    return showsGroup(which) && text::equals(m_listed[which], side(which).popup->currentText());
}

// --- Filling the pop-ups and lists.

void groupManager::getgroups(QComboBox *popup)
{
    grouplists::fillPopup(popup);
    if (popup == PopupMenu1())
        PopupMenu1_Change();
    else
        PopupMenu2_Change();
}

void groupManager::listthegroup(const QString &groupName, QComboBox *popup, platform::Listbox *list)
{
    const Side which = list == Listbox1() ? Left : Right;
    ++m_choice[which];
    // A listing under way on this side lists the group chosen now instead, once it breathes.
    if (m_listing[which])
        return;
    const int kept = list->listIndex();
    QString listing = groupName;
    while (popup->currentIndex() > 0 && !listing.isEmpty()) {
        // A group may hold tens of thousands of members: its file is read and its rows sorted on
        // a thread of their own, and its rows are looked up and added a slice at a time, the
        // window breathing between (in the walk in progress, else in one of the listing's own).
        std::optional<platform::Walk> own;
        if (!platform::Walk::current())
            own.emplace(std::initializer_list<platform::Window *>{this});
        platform::Walk *walk = platform::Walk::current();
        const QPointer<groupManager> self(this);
        const quint64 choice = m_choice[which];
        const auto stopped = [&] { return !self || isClosed() || (walk && walk->stopped()); };
        const auto goesOn = [&] { return !stopped() && m_choice[which] == choice; };
        const auto breathe = [&](qsizetype done) { return (!walk || walk->breathe(done)) && goesOn(); };

        m_listing[which] = true;
        m_listAgain[which] = false;
        // Nothing is shown, and no edit written, under the group's name until its rows are in.
        list->deleteAllRows();
        m_listed[which].clear();
        m_listedMembers[which].clear();

        QStringList read;
        std::optional<QStringList> installed = grouplists::installedSorted(listing, goesOn, breathe, read);
        bool whole = installed.has_value();
        if (whole) {
            qsizetype done = 0;
            const int slice = platform::Walk::rowsPerBreath();
            while (whole && done < installed->size()) {
                list->addRows(installed->mid(done, slice));
                done += qMin<qsizetype>(slice, installed->size() - done);
                whole = done == installed->size() || breathe(done);
            }
        }
        if (!self)
            return;
        m_listing[which] = false;
        if (stopped())
            return;
        if (m_choice[which] != choice) {
            // Another group was chosen meanwhile on this side: it is listed instead.
            list->deleteAllRows();
            listing = popup->currentIndex() > 0 ? popup->currentText() : QString();
            continue;
        }
        // A group that cannot be read shows no members, and no edit is written under its name.
        if (!whole)
            list->deleteAllRows();
        m_listed[which] = whole ? listing : QString();
        m_listedMembers[which] = whole ? read : QStringList();
        list->setFocus();
        // The focus handling runs also while the window is not the active one.
        listGotFocus(which);
        // Its file changed while it was listed: only the rows that differ change.
        if (whole && m_listAgain[which])
            refreshSide(which);
        break;
    }
    list->setListIndex(kept < list->listCount() ? kept : -1);
}

void groupManager::writeEdit(Side which, const std::function<GroupStore::Result(const QString &)> &edit)
{
    const SideControls here = side(which);
    const QString group = here.popup->currentText();
    const GroupStore::Result result = edit(group);
    if (result == GroupStore::Result::Ok || result == GroupStore::Result::Unchanged)
        return;
    // The list shows what the file holds, then the user is told why it differs.
    listthegroup(group, here.popup, here.list);
    here.list->sortByColumn(0);
    grouplists::tellRefusal(result, group, QStringLiteral("changed"), isClosed() ? nullptr : this);
}

void groupManager::refillKeepingChoice()
{
    const QString shown[2] = {showsGroup(Left) ? PopupMenu1()->currentText() : QString(),
                              showsGroup(Right) ? PopupMenu2()->currentText() : QString()};
    getgroups(PopupMenu1());
    getgroups(PopupMenu2());
    for (Side which : {Left, Right}) {
        QComboBox *popup = side(which).popup;
        QStringList rows;
        for (int i = 0; i < popup->count(); ++i)
            rows << popup->itemText(i);
        const int row = shown[which].isEmpty() ? -1 : grouplists::indexOfName(rows, shown[which], 1);
        if (row > 0)
            popup->setCurrentIndex(row);
    }
}

void groupManager::followGroupChanges(const GroupChanges &changes)
{
    const QString shown[2] = {showsGroup(Left) ? PopupMenu1()->currentText() : QString(),
                              showsGroup(Right) ? PopupMenu2()->currentText() : QString()};
    // A change on disk is no side the user worked on.
    const QString workedOn = whichSide;
    for (Side which : {Left, Right}) {
        if (changes.namesChanged && !grouplists::refillPopupKeeping(side(which).popup, shown[which])) {
            // Gone (deleted, or renamed): this side shows no group, quietly.
            popupChange(which);
            continue;
        }
        // Also after this window's own edit: the file may hold more than the edit (what another
        // writer wrote while the edit waited for its turn), and the list shows the file.
        if (shown[which].isEmpty() || !changes.touches(shown[which]))
            continue;
        if (!grouplists::followsInOwnTurn(changes, shown[which])) {
            refreshSide(which, &changes);
            continue;
        }
        // A large group in a turn of its own (the other views of it follow in theirs), on the
        // group the side shows then.
        grouplists::followInOwnTurn(this, [this, which, changes] {
            if (!showsGroup(which) || !changes.touches(side(which).popup->currentText()))
                return;
            const QString worked = whichSide;
            refreshSide(which, &changes);
            whichSide = worked;
        });
    }
    whichSide = workedOn;
}

void groupManager::refreshSide(Side which, const GroupChanges *changes)
{
    // A side being listed reads its group again once its rows are in.
    if (m_listing[which]) {
        m_listAgain[which] = true;
        return;
    }
    const SideControls here = side(which);
    const QString group = here.popup->currentText();
    const QStringList *entries = changes ? changes->entriesOf(group) : nullptr;
    // What the file holds as the change's look read it, else as it reads now.
    const std::optional<QStringList> read =
        entries ? std::optional<QStringList>(grouplists::membersOf(*entries)) : GroupStore::members(group);
    if (!read) {
        // It cannot be read now: no members, and no edit is written under its name.
        here.list->deleteAllRows();
        m_listed[which].clear();
        m_listedMembers[which].clear();
        return;
    }
    // Only the rows of the members that changed change (after this window's own edit, none).
    grouplists::showMembers(here.list, 1,
                            holdsItsGroup(which) ? std::optional<QStringList>(m_listedMembers[which]) : std::nullopt,
                            *read, entries ? changes : nullptr, group);
    m_listed[which] = group;
    m_listedMembers[which] = *read;
}

// --- Handlers of the pop-ups and lists.

void groupManager::PopupMenu1_Open() { getgroups(PopupMenu1()); }
void groupManager::PopupMenu2_Open() { getgroups(PopupMenu2()); }
void groupManager::PopupMenu1_Change() { popupChange(Left); }
void groupManager::PopupMenu2_Change() { popupChange(Right); }
void groupManager::PopupMenu1_GotFocus() { whichSide = QStringLiteral("left"); }
void groupManager::Listbox1_GotFocus() { listGotFocus(Left); }
void groupManager::Listbox2_GotFocus() { listGotFocus(Right); }
void groupManager::Listbox1_Change() { listChange(Left); }
void groupManager::Listbox2_Change() { listChange(Right); }

void groupManager::popupChange(Side which)
{
    const SideControls here = side(which);
    if (showsGroup(which)) {
        here.radio->setEnabled(true);
        if (showsGroup(other(which))) {
            rightbtn()->setEnabled(true);
            leftbtn()->setEnabled(true);
        }
        listthegroup(here.popup->currentText(), here.popup, here.list);
    } else {
        here.radio->setEnabled(false);
        rightbtn()->setEnabled(false);
        leftbtn()->setEnabled(false);
        if (!showsGroup(other(which))) {
            PushButton1()->setEnabled(false);
            PushButton2()->setEnabled(false);
        }
        // A listing under way on this side ends.
        ++m_choice[which];
        here.list->deleteAllRows();
        m_listed[which].clear();
    }
    whichSide = here.name;
    here.list->sortByColumn(0);
}

void groupManager::listGotFocus(Side which)
{
    whichSide = side(which).name;
    if (showsGroup(which)) {
        PushButton1()->setEnabled(true);
        PushButton2()->setEnabled(true);
    }
}

void groupManager::listChange(Side which)
{
    const SideControls here = side(which);
    here.remove->setEnabled(here.list->selCount() > 0);
}

// Control accessors.
QGroupBox *groupManager::GroupBox1() const { return control<QGroupBox>(QStringLiteral("GroupBox1")); }
QPushButton *groupManager::PushButton2() const { return control<QPushButton>(QStringLiteral("PushButton2")); }
QPushButton *groupManager::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
QRadioButton *groupManager::RadioButton1() const { return control<QRadioButton>(QStringLiteral("RadioButton1")); }
QRadioButton *groupManager::RadioButton2() const { return control<QRadioButton>(QStringLiteral("RadioButton2")); }
platform::Listbox *groupManager::Listbox1() const { return control<platform::Listbox>(QStringLiteral("Listbox1")); }
platform::Listbox *groupManager::Listbox2() const { return control<platform::Listbox>(QStringLiteral("Listbox2")); }
QComboBox *groupManager::PopupMenu1() const { return control<QComboBox>(QStringLiteral("PopupMenu1")); }
QComboBox *groupManager::PopupMenu2() const { return control<QComboBox>(QStringLiteral("PopupMenu2")); }
QPushButton *groupManager::rightbtn() const { return control<QPushButton>(QStringLiteral("rightbtn")); }
QPushButton *groupManager::leftbtn() const { return control<QPushButton>(QStringLiteral("leftbtn")); }
QPushButton *groupManager::PushButton3() const { return control<QPushButton>(QStringLiteral("PushButton3")); }
platform::Canvas *groupManager::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
QPushButton *groupManager::del1() const { return control<QPushButton>(QStringLiteral("del1")); }
QPushButton *groupManager::del2() const { return control<QPushButton>(QStringLiteral("del2")); }
