// The MS3D reader proper: fills a Model from the bytes of an MS3D file held
// in memory, with no file, graphics or message box involved, so that tools
// and fuzzers can use it alone. MS3DModel::load reads the file and reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/model.h"

namespace ms3d {

// The failure texts, as the report shows them.
inline constexpr char kCannotOpen[] = "Couldn't open the model file.";
inline constexpr char kNotMs3d[] = "Not an MS3D file.";
inline constexpr char kOldVersion[] = "I know nothing about MS3D v1.2";
inline constexpr char kNoParent[] = "Unable to find parent bone in MS3D file";
inline constexpr char kTooShort[] = "The model file ends before the records its counts announce.";
inline constexpr char kBadIndex[] = "The model file has an index outside its tables.";

/// Reads an MS3D file from `data` into the empty `model`, then sets up its
/// joints. Returns nullptr on success, or the failure text. After a short file
/// or a bad index the model is left empty; after a missing parent it keeps
/// what was read before it, in its file pose.
const char* read(const std::uint8_t* data, std::size_t size, Model& model);

/// Reads the file at `path` as read() does, piece by piece through a small
/// buffer kept for the next load; nullptr on success, else the failure text.
/// Anything but a regular file cannot be opened. Reports nothing.
const char* loadFile(const char* path, Model& model);

}  // namespace ms3d
