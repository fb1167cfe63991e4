#pragma once

#include <sys/stat.h>

namespace fire_render {

// True if the two describe one inode: the same file system (device) and
// the same inode number on it. Inode numbers alone repeat across file
// systems.
inline bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace fire_render
