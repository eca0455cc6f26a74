/*
 * Guards one process environment variable for a scope: the constructor records whether it existed
 * and its old value before setting the new one, and the destructor restores that state, unsetting
 * the variable if it was absent.
 */
#pragma once

#include <cstdlib>
#include <string>

namespace CloudStore {
namespace OSS {
namespace Testing {

// Sets a variable for one scope and restores the previous state after it.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            hadOld_ = true;
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnvironmentVariable() { Set(hadOld_ ? old_.c_str() : nullptr); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void Set(const char* value)
    {
#ifdef _WIN32
        // _putenv_s with an empty value removes the variable on Windows, so a null value unsets it
        // here as well.
        _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
        if (value != nullptr)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
#endif
    }

    std::string name_;
    bool hadOld_ = false;
    std::string old_;
};

}  // namespace Testing
}  // namespace OSS
}  // namespace CloudStore
