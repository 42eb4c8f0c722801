// Files written whole or not at all. The bytes go to a temporary file beside
// the target (".<name>.tmp" in the same folder), are flushed to disk, and the
// temporary is renamed over the target in one step; the folder is flushed
// too, so the rename outlives a power cut. The target is therefore always the
// earlier file or the new one, complete, whatever happens meanwhile.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// Writes `size` bytes to `path` as above. A link at `path` is written
/// through: its target gets the bytes (the temporary file lies beside the
/// target) and the link stays. Something that is not a regular file in the
/// target's place (a folder, a pipe, a device) is never replaced.
/// On failure the target is as it was, no temporary file is left, and
/// `failure` (when given) says why in a few words.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* failure = nullptr);

/// The temporary file `writeFileAtomically` uses for `path`.
std::string temporaryFileFor(const std::string& path);

}  // namespace platform
