// A list of lines kept in a shared file: what another program writes into the file a save took
// out of its name is put back, and a list whose file another program saves follows it.

#include "platform/ChangeWatch.h"
#include "platform/Desktop.h"
#include "platform/LineList.h"
#include "platform/SharedFile.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

platform::LineList *makeList(QObject *parent)
{
    return new platform::LineList(QStringLiteral("Lines"),
                                  {QStringLiteral("line"), QStringLiteral("lines"), QStringLiteral("the lines")},
                                  [](const QByteArray &line) { return QString::fromUtf8(line); }, parent);
}

} // namespace

class tst_LineList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void aLateWriteIsPutBack_data();
    void aLateWriteIsPutBack();
    void aWriterThatOpenedTheFileInTheSwapKeepsItsLines();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_messages;
};

void tst_LineList::init()
{
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_LineList::aLateWriteIsPutBack_data()
{
    QTest::addColumn<QByteArray>("late");   // what the other program appends
    QTest::addColumn<QByteArray>("after");  // the file in the end
    QTest::newRow("a line of its own") << QByteArray("Late\n") << QByteArray("Kept\nMine\nLate\n");
    QTest::newRow("a line the file holds") << QByteArray("Mine\n") << QByteArray("Kept\nMine\n");
}

// Without leases (NFS, SMB, sshfs), another program holds the file open for writing unseen while
// the list saves; once the save has swapped its file in, the program writes into the file the
// swap took out. The lines it added that the file lacks come back at its end, and the list shows
// them.
void tst_LineList::aLateWriteIsPutBack()
{
    platform::hooks::refuseLeases = true;
    const auto leases = qScopeGuard([] { platform::hooks::refuseLeases = false; });
    QFETCH(QByteArray, late);
    QFETCH(QByteArray, after);
    const QString path = m_dir->filePath(QStringLiteral("Lines"));
    QVERIFY(testsupport::writeBytes(path, "Kept\n"));
    platform::LineList *list = makeList(this);
    list->load(path);
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(writer >= 0);
    list->add("Mine");
    QVERIFY(list->save(nullptr));
    QCOMPARE(testsupport::readBytes(path), QByteArray("Kept\nMine\n"));
    QSignalSpy told(&platform::shared::LateWrites::instance(), &platform::shared::LateWrites::written);
    QCOMPARE(::write(writer, late.constData(), size_t(late.size())), late.size());
    ::close(writer);
    QTRY_COMPARE(told.count(), 1);
    QCoreApplication::processEvents();
    QTRY_COMPARE(testsupport::readBytes(path), after);
    QTRY_COMPARE(list->lines(), platform::nonEmptyLines(after));
    QCOMPARE(m_messages, QStringList());
}

// With leases, no save takes out a file another program holds open for writing; but a program
// may open it by its name in the instant of a plain rename (a file system that cannot exchange
// two names, FUSE), and then hold it for good, as a logger does. What it writes there, whole
// lines, comes back while it still holds the file.
void tst_LineList::aWriterThatOpenedTheFileInTheSwapKeepsItsLines()
{
    platform::hooks::refuseExchange = true;
    const auto exchange = qScopeGuard([] {
        platform::hooks::refuseExchange = false;
        platform::shared::hooks::afterSwap = nullptr;
    });
    const QString path = m_dir->filePath(QStringLiteral("Lines"));
    QVERIFY(testsupport::writeBytes(path, "Kept\n"));
    // A second name of the file, through which the writer reaches it once the swap took it out.
    const QString alias = m_dir->filePath(QStringLiteral("alias"));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(alias).constData()), 0);
    platform::LineList *list = makeList(this);
    list->load(path);
    // The writer's open waits for the save to let go of its lease, as another program's would.
    std::atomic<int> writer = -1;
    std::thread opener;
    platform::shared::hooks::afterSwap = [&] {
        if (!opener.joinable())
            opener = std::thread([&] { writer = ::open(QFile::encodeName(alias).constData(), O_WRONLY | O_APPEND | O_CLOEXEC); });
    };
    const auto closed = qScopeGuard([&] {
        if (opener.joinable())
            opener.join();
        if (writer >= 0)
            ::close(writer);
    });
    list->add("Mine");
    QVERIFY(list->save(nullptr));
    platform::shared::hooks::afterSwap = nullptr;
    opener.join();
    QVERIFY(writer >= 0);
    QCOMPARE(testsupport::readBytes(path), QByteArray("Kept\nMine\n"));
    QSignalSpy told(&platform::shared::LateWrites::instance(), &platform::shared::LateWrites::written);
    QCOMPARE(::write(writer, "Late\n", 5), 5);
    QTRY_COMPARE(told.count(), 1);
    QTRY_COMPARE(testsupport::readBytes(path), QByteArray("Kept\nMine\nLate\n"));
    // And what it writes later, still holding the file.
    QCOMPARE(::write(writer, "Later\n", 6), 6);
    QTRY_COMPARE(testsupport::readBytes(path), QByteArray("Kept\nMine\nLate\nLater\n"));
    QCOMPARE(m_messages, QStringList());
}

QUILLORY_TEST_MAIN(tst_LineList)
#include "tst_linelist.moc"
