#include "config/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace config {
namespace {

std::int32_t readLittleEndian32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return static_cast<std::int32_t>(value);
}

void appendLittleEndian32(QByteArray& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
}

// Up to kSettingsFileSize bytes of `path` when it is a regular file. Opened
// without waiting: a FIFO or a device in the file's place would otherwise
// hold the dialog before it ever shows.
bool readRegularFile(const QString& path, QByteArray& bytes) {
    const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return false;
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(file);
        return false;
    }
    bytes.resize(kSettingsFileSize);
    qsizetype length = 0;
    while (length < kSettingsFileSize) {
        const ssize_t got =
            read(file, bytes.data() + length, static_cast<std::size_t>(kSettingsFileSize - length));
        if (got > 0) {
            length += got;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(file);
    bytes.truncate(length);
    return true;
}

}  // namespace

bool readSettingsFile(const QString& path, SettingsValues& values) {
    // Only the first 13 bytes count; anything after them is ignored.
    QByteArray bytes;
    if (!readRegularFile(path, bytes)) {
        return false;
    }
    if (bytes.size() >= 1) {
        values.useSound = static_cast<unsigned char>(bytes[0]);
    }
    // A field the file holds only part of keeps its old value, as if missing.
    std::int32_t* const fields[] = {&values.resolutionIndex, &values.depthIndex,
                                    &values.refreshIndex};
    for (int field = 0; field < 3; ++field) {
        const int offset = 1 + 4 * field;
        if (bytes.size() >= offset + 4) {
            *fields[field] = readLittleEndian32(bytes.constData() + offset);
        }
    }
    return true;
}

QByteArray encodeSettings(const SettingsValues& values) {
    QByteArray out;
    out.reserve(kSettingsFileSize);
    out.append(static_cast<char>(values.useSound & 0xFF));
    appendLittleEndian32(out, values.resolutionIndex);
    appendLittleEndian32(out, values.depthIndex);
    appendLittleEndian32(out, values.refreshIndex);
    return out;
}

bool writeSettingsFile(const QString& path, const SettingsValues& values) {
    // Something that is not a regular file in the file's place (a FIFO, a
    // device, a folder) is someone else's: it is neither written through nor
    // replaced.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile()) {
        return false;
    }
    QSaveFile file(path);
    // Unbuffered, so a failing write is seen here: a buffered one fails only
    // in the flush at commit, which would then rename a short file over the old.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray bytes = encodeSettings(values);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace config
