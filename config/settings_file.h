// The settings file "ZEK.cfg" as the settings program sees it: 13 packed
// little-endian bytes (sound flag, then the resolution, depth and refresh
// positions as signed 32-bit values). Knows nothing of the game beyond that.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace config {

inline constexpr char kSettingsFileName[] = "ZEK.cfg";
inline constexpr int kSettingsFileSize = 13;

// The four values of the file; the defaults are sound on, 1024x768, 32 bits, 75 Hz.
struct SettingsValues {
    std::int32_t useSound = 1;
    std::int32_t resolutionIndex = 2;
    std::int32_t depthIndex = 1;
    std::int32_t refreshIndex = 3;

    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

/// Reads `path` over `values`: the sound byte, then each whole 4-byte field
/// the file holds. Fields past the end of a short file keep what `values`
/// held. Returns false, leaving `values` alone, when the file cannot be opened
/// or is not a regular file (a FIFO, a device, a folder). Never waits.
bool readSettingsFile(const QString& path, SettingsValues& values);

/// The 13 bytes that stand for `values`: the low byte of useSound, then the
/// three indices little-endian.
QByteArray encodeSettings(const SettingsValues& values);

/// Writes the 13 bytes to a temporary file beside `path` and renames it over
/// `path`, so a failed write leaves the old file as it was. False on failure,
/// and when something that is not a regular file lies at `path`: that is
/// left as it is.
bool writeSettingsFile(const QString& path, const SettingsValues& values);

}  // namespace config
