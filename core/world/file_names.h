// Finding the files that game files name (the pictures of the catalogue, a
// campaign's script) on a file system that tells capitals from small letters,
// although the files were often written where it does not ("Hero.BMP" for
// hero.bmp, "sub\x.bmp" for a picture in a subfolder).
#pragma once

#include <QString>

#include <optional>

namespace quorvex {

// The path of the file (or, with wantFolder, the folder) that `name`, read
// from a game file, designates inside `folder`. Both '/' and '\' separate
// folders; empty parts and "." are ignored, ".." goes up one part.
//
// Each part is taken as written when such an entry exists; otherwise the
// entries of its folder that equal it without regard to case are candidates
// and the first of them in the order of their names' UTF-16 code units wins
// ("HERO.bmp" before "Hero.bmp" before "hero.BMP"), so every machine finds
// the same file.
//
// Returns nullopt when nothing matches, and when the name would leave
// `folder`: an absolute name, a drive ("C:..."), ".." above `folder`, or a
// control character in the name.
std::optional<QString> FindInFolder(const QString& folder, const QString& name,
                                    bool wantFolder = false);

}  // namespace quorvex
