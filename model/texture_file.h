// Which file under data/ a material's texture name stands for. Model files
// made on the original platform name their textures with backslashes and in
// any letter case ("Textures\Wood.BMP"), while the file on disk may be
// "data/textures/wood.bmp": such a name is found the way that platform would
// have found it. A name never leads outside data/.
#pragma once

#include <string>
#include <string_view>

/// The path of the regular file that the texture `name` stands for: first
/// "data/<name>" as it stands; when there is none, the name with '\' read as
/// '/' and each part matched against the folder's entries ignoring ASCII
/// case. Empty when nothing is found, and for a name with a ".." part.
std::string findTextureFile(std::string_view name);
