#pragma once
// The program's version and desktop id. Both are set once, in the top CMakeLists.txt
// (project(VERSION) and RM_APP_ID), and reach the code only through version.cpp, so that a new
// version recompiles one file. Qt-free, so that every executable can print them.

namespace rm {

// "6.8.12"
const char* version();
// "v6.8.12", as the about window and the log show it.
const char* version_label();
// The reverse-DNS id the desktop entry and the AppStream metainfo are installed under.
const char* app_id();

}  // namespace rm
