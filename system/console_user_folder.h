// Shell folders as seen by the user logged on at the console. The installer runs elevated, possibly
// as another account, so the shell's answer gets the console user's name put into it.
#pragma once

#include <string>

// Appends the console user's path of shell folder `identifier` (a CSIDL number) to `out`; leaves
// `out` as it was when the shell cannot give the folder.
void GetConsoleUserFolder(int identifier, std::string& out);

// The account name of the console session's user, or of the desktop shell's owner when the
// session has none; empty when both fail.
std::string ConsoleUserName();
// The account name of the process that owns the shell window; empty without one.
std::string ShellOwnerUserName();

// The substitution on its own. Desktop (16): keep the first two components and append the user and
// "\desktop". Other folders: the third component becomes the user. With too few backslashes, or
// without a user name, `path` stays as the shell reported it.
void PutConsoleUserIntoPath(int identifier, const std::string& user, std::string& path);
