// Scratch folders and files for the system integration tests, unique per process and test.
#pragma once

#include <string>

// A new, empty folder under the temporary folder; `name` tells the tests apart.
std::string FreshFolder(const std::string& name);
bool Exists(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
// Removes a tree left by a test, through plain file calls (not the code under test).
void RemoveTree(const std::string& path);
