#include "platform/WholeFile.h"

#include <QFile>

namespace platform {

bool readWholeFile(const QString &path, QByteArray &data)
{
    data.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        data.clear();
        return false;
    }
    return true;
}

bool finishSaveFile(std::unique_ptr<QSaveFile> &save, bool ok)
{
    if (!save)
        return false;
    // The buffer is flushed first because commit() does not notice a write that fails while
    // it flushes.
    if (ok)
        ok = save->flush() && save->error() == QFileDevice::NoError && save->commit();
    else
        save->cancelWriting();
    save.reset();
    return ok;
}

} // namespace platform
