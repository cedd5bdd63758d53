#pragma once
// Whether a folder the user granted access to covers a target folder.

#include <string_view>

namespace pommelbox::FolderGrant {

// True when `dir` is `root` or lies below it, comparing whole path
// components exactly after "." and ".." are resolved: "/" covers every
// folder, "/a/" covers what "/a" covers, "/Users/me/Doc" does not cover
// "/Users/me/Documents". An empty root covers nothing.
bool covers(std::string_view root, std::string_view dir);

}  // namespace pommelbox::FolderGrant
