/*
 * Reads go to the held file when holding it worked, otherwise to a buffer over bytes copied in the
 * constructor; held_ alone decides which, on each call.
 */
#include "store/FileSnapshot.h"

#include "store/JsonData.h"

FileSnapshot::FileSnapshot(const QString &path) : path_(path), held_(path) {
    if (held_.file())
        return;
    copy_ = JsonData::readBytes(path);
    copyDevice_.setBuffer(&copy_);
    copyDevice_.open(QIODevice::ReadOnly);
}

FileSnapshot::~FileSnapshot() = default;

QIODevice &FileSnapshot::device() {
    if (QFile *held = held_.file())
        return *held;
    return copyDevice_;
}

QByteArray FileSnapshot::readAll() {
    return JsonData::readAll(device(), path_);
}
