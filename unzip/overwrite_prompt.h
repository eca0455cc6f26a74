// The question asked when an extracted file cannot be written over: stop, try again or skip it.
#pragma once

#include <string>

// "无法覆盖文件"<name>",该文件可能正被使用!" and on a second line "是否终止升级?", in GBK.
std::string FormatOverwritePrompt(const char* itemName);

// Asks the user with `text` and answers IDABORT, IDRETRY or IDIGNORE; anything else counts as
// IDABORT. Tests replace it so that nothing waits for a click.
using OverwritePrompt = int (*)(const char* text);
extern OverwritePrompt g_askOverwrite;
int ShowOverwriteBox(const char* text);
