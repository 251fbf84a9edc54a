/*
 * Lays out, reads back and builds the bytes of group files in the sandbox's Groups folder, and
 * answers the drops and delete questions that group tests trigger. Every path goes through
 * Sandbox::dataDir(), so it points into the sandbox only while a Sandbox exists.
 */
#include "support/GroupFixtures.h"

#include "groups/DeleteWarning.h"
#include "platform/Listbox.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

namespace testsupport::groups {

QString groupsDir()
{
    return Sandbox::dataDir() + QStringLiteral("/Quillory/Groups");
}

QString groupPath(const QString &name)
{
    return groupsDir() + QLatin1Char('/') + name;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return testsupport::writeBytes(path, bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file gives an empty array, the same as an empty file; readGroup
    // tells these apart with its marker.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool makeLargeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // resize extends the new, empty file to the size without writing any bytes; false when opening
    // or resizing fails.
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

QByteArray pascal(const QByteArray &bytes)
{
    return char(bytes.size()) + bytes;
}

QByteArray appleDoubleFinderInfo(const QByteArray &typeAndCreator)
{
    auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    // The header is a four-byte magic, a four-byte version, 16 zero filler bytes and a two-byte
    // entry count; after one 12-byte descriptor the data starts at 26 + 12 = 38 and runs 32 bytes.
    QByteArray file = be32(0x00051607) + be32(0x00020000) + QByteArray(16, '\0');
    file += char(0);
    file += char(1); // one entry
    file += be32(9) + be32(26 + 12) + be32(32);
    // Pads or cuts the given bytes to exactly 32: an 8-byte type and creator becomes those 8 bytes
    // followed by 24 zeros.
    file += (typeAndCreator + QByteArray(32, '\0')).left(32);
    return file;
}

bool writeEarlierGroup(const QString &name, const QByteArray &bytes)
{
    return writeFile(groupPath(name), bytes)
        && writeFile(groupPath(QStringLiteral("._") + name), appleDoubleFinderInfo("typrtyff"));
}

bool writeGroup(const QString &name, const QByteArray &bytes)
{
    return writeFile(groupPath(name), bytes);
}

QByteArray readGroup(const QString &name)
{
    QFile f(groupPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void dropOnList(platform::Listbox *list, const QString &text, const QPoint &at)
{
    const bool reorder = text.isNull();
    // Only a null text is a reorder, taking the list's own selection as a move; any other text, an
    // empty one included, is font drag text copied in. The unique_ptr keeps the data alive through
    // both events.
    std::unique_ptr<QMimeData> data(reorder ? list->createDragData() : platform::Listbox::makeDragData(text));
    QVERIFY(data);
    const Qt::DropAction action = reorder ? Qt::MoveAction : Qt::CopyAction;
    // A drag-enter goes first, as in a real drag, then the drop at the same point of the viewport.
    QDragEnterEvent enter(at, action, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(at, action, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drop);
}

void answerDeleteWarning(bool ok, QStringList *asked)
{
    deleteWarning *question = deleteWarning::existing();
    // With a question showing, asked must not be null, since its text is appended there before the
    // button is pressed.
    if (!question)
        return;
    *asked << question->StaticText1()->text();
    QTest::mouseClick(ok ? question->PushButton1() : question->PushButton2(), Qt::LeftButton);
}

} // namespace testsupport::groups
