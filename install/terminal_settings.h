// The two settings files through which the installed terminal learns its company and language.
#pragma once

// Sets [norvantis] package = company code in <install folder>\config\norvantis.Default.pub and
// [norvantis] language = the user-interface language in ...\norvantis.Default.pri. The config folder
// comes with the packages; without it nothing is written.
void WriteTerminalSettings();
