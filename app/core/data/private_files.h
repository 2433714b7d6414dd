#pragma once
// The shop's files hold PIN hashes, buyers' tax IDs and every sale: on Unix they are the
// owner's alone (files 0600, folders 0700), whether this program made them or found them
// with looser modes. On Windows a program's per-user folders are private already, and the
// folder beside the program takes the rights of where it was installed: nothing is changed.

#include <QString>

namespace kestrova {

// Files and folders made from here on by this process are the owner's alone (the umask).
void restrict_new_files();

// Makes an existing file, or folder, the owner's alone. Returns false when its mode cannot
// be changed (a file system without modes, such as a USB stick's; a file of another user):
// the file is still used.
bool make_private_file(const QString& path);
bool make_private_folder(const QString& path);

// Makes `folder` with its missing parents, then `folder` itself the owner's alone (never
// its parents: they may be shared folders of the computer). False when it cannot be made.
bool make_private_path(const QString& folder);

// True when `path` can be read or written by nobody but its owner; always true where the
// system has no such modes.
bool is_private(const QString& path);

} // namespace kestrova
