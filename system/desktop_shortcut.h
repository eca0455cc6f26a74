// The shortcut to the installed terminal on the console user's desktop.
#pragma once

#include <string>

// Saves <console user's desktop>\<brand name>v9.5.lnk pointing at the installed terminal, started
// in the installation folder, with the company's icon when that file is there (replacing an older
// shortcut of that name). Each step goes to the install log. False only when the shortcut, target
// or working-folder path is empty or does not fit 1024 UTF-16 units; a failed COM call is logged and
// still answers true.
bool CreateDesktopShortcut();

// `desktopFolder` + "\" + brand name + "v9.5.lnk": where the shortcut is saved and what the
// uninstall entry records.
std::string DesktopShortcutPath(const std::string& desktopFolder);
// The icon the shortcut shows when the file exists:
// <installation folder>\Server\config\shortcut\shortcut<company code>.ico.
std::string ShortcutIconPath();
