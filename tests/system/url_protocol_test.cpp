/*
 * Checks how the URL scheme is named and what RegisterUrlProtocol writes under HKEY_CLASSES_ROOT.
 * The name is a fixed prefix plus the company code. Registration writes the scheme key, its
 * DefaultIcon key and its shell\open\command key, each pointing at the program in the install
 * folder of the InstallerSettings singleton. The fixture names the scheme after the process id and
 * deletes that tree before and after each test. The failure cases lock one key of the tree in
 * advance and check that registration stops at that step with its own log line.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/installer_settings.h"
#include "system/url_protocol.h"
#include "tests/system/registry_helpers.h"

namespace {

using Lines = std::vector<std::string>;

TEST(UrlSchemeName, IsTheProductPrefixAndTheCompanyCode) {
    InstallerSettings settings;
    settings.companyCode = "620188";
    EXPECT_EQ(UrlSchemeName(settings), "NOrvantis620188");
}

// A scheme of this process alone, under a GBK installation folder; removed before and after.
class UrlProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallerSettings& settings = InstallerSettings::Instance();
        // The company code u plus the process id (u4120 for process 4120) gives each test process
        // a scheme of its own, so two processes running these tests at once use different keys.
        settings.companyCode = "u" + std::to_string(GetCurrentProcessId());
        settings.installFolder = "D:\\交易\\T";
        scheme_ = UrlSchemeName(settings);
        // Removes a tree left by an earlier process with the same id; the result is ignored
        // because a missing key is the usual case.
        RegDeleteTreeA(HKEY_CLASSES_ROOT, scheme_.c_str());
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, scheme_.c_str());
        // Resets the singleton to default-constructed settings so the code and folder set here do
        // not carry into later tests in the same process.
        InstallerSettings::Instance() = InstallerSettings();
    }
    // An empty subkey reads a value of the scheme key itself; an empty name reads the key's
    // default value.
    StoredText Value(const std::string& subkey, const wchar_t* name) const {
        return ReadText(HKEY_CLASSES_ROOT, subkey.empty() ? scheme_ : scheme_ + "\\" + subkey, name);
    }

    std::string scheme_;
};

TEST_F(UrlProtocolTest, RegistersTheSchemeKeysAndValues) {
    CapturedLog log;
    RegisterUrlProtocol();

    const std::wstring program = L"D:\\交易\\T\\norvantis v9.5.exe";
    const struct {
        const char* subkey;
        const wchar_t* name;
        std::wstring data;
    } expected[] = {
        {"", L"URL Protocol", program},
        {"", L"", L"NorvantisProtocol"},
        {"DefaultIcon", L"", program + L",1"},
        // No quotes and no argument placeholder.
        {"shell\\open\\command", L"", program},
    };
    // Presence is asserted before the text is compared, so a missing value stops the test instead
    // of comparing an empty text; every value must be a plain REG_SZ string.
    for (const auto& e : expected) {
        const StoredText stored = Value(e.subkey, e.name);
        ASSERT_TRUE(stored.found) << e.subkey;
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored.text, e.data) << e.subkey;
    }
    // The intermediate shell\open key holds no value of its own, but it must exist for the command
    // key below it.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, scheme_ + "\\shell\\open"));
    // A successful registration logs only its start and finish lines, with nothing in between.
    EXPECT_EQ(log.Lines(), (Lines{"URL Schemes: Start", "URL Schemes: Finish"}));
}

TEST_F(UrlProtocolTest, AnExistingSchemeIsOverwritten) {
    // The first registration uses the fixture's folder. The folder is then changed, and the log is
    // captured only from here on, so the expected lines come from the second run alone.
    RegisterUrlProtocol();
    InstallerSettings::Instance().installFolder = "D:\\T";
    CapturedLog log;

    RegisterUrlProtocol();

    // Values from the first run are replaced, not kept: both texts now name the new folder.
    EXPECT_EQ(Value("", L"URL Protocol").text, L"D:\\T\\norvantis v9.5.exe");
    EXPECT_EQ(Value("shell\\open\\command", L"").text, L"D:\\T\\norvantis v9.5.exe");
    EXPECT_EQ(log.Lines(), (Lines{"URL Schemes: Start", "URL Schemes: Finish"}));
}

// Keys that an earlier installation or another program left behind in a state that refuses us: read
// only, owned by the system account with no access for anyone, or volatile (a volatile key takes
// no lasting subkeys).
TEST_F(UrlProtocolTest, AKeyThatRefusesUsEndsTheRegistrationWithItsLine) {
    constexpr wchar_t kForeign[] = L"O:SYD:P";
    constexpr wchar_t kReadOnly[] = L"D:P(A;;KR;;;WD)";
    const struct {
        const char* locked;
        const wchar_t* sddl;
        DWORD options;
        const char* line;
    } cases[] = {
        {"", kForeign, 0, "URL Schemes: Create url key Failed"},
        {"", kReadOnly, 0, "URL Schemes: Open url key Failed"},
        {"", nullptr, REG_OPTION_VOLATILE, "URL Schemes: Create DefaultIcon key Failed"},
        {"DefaultIcon", kReadOnly, 0, "URL Schemes: DefaultIcon Setvalue Failed"},
        {"shell", kForeign, 0, "URL Schemes: Create shell key Failed"},
        {"shell", nullptr, REG_OPTION_VOLATILE, "URL Schemes: Create shellopen key Failed"},
        {"shell\\open", nullptr, REG_OPTION_VOLATILE, "URL Schemes: Create shellopencommand key Failed"},
        {"shell\\open\\command", kReadOnly, 0, "URL Schemes: shellopencommand Setvalue Failed"},
    };
    // Each case starts with no scheme tree and its own captured log. The first case relies on
    // SetUp for this; later cases rely on the delete at the end of the previous iteration.
    for (const auto& c : cases) {
        CapturedLog log;
        {
            std::string path = scheme_;
            // An empty locked path means the scheme key itself is the one locked.
            if (*c.locked) {
                // The lasting parents first: a key created along with a volatile one is volatile too.
                HKEY parent = nullptr;
                const std::string locked = c.locked;
                const size_t last = locked.rfind('\\');
                // shell\open\command gives the parent scheme\shell\open, and DefaultIcon, which
                // has no backslash, gives the scheme key itself.
                const std::string parentPath = last == std::string::npos ? scheme_ : scheme_ + "\\" + locked.substr(0, last);
                ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, parentPath.c_str(), &parent), ERROR_SUCCESS);
                RegCloseKey(parent);
                path += "\\" + locked;
            }
            // The enclosing block ends the lifetime of key before the log is compared and the tree
            // is deleted below.
            LockedKey key(HKEY_CLASSES_ROOT, path, c.sddl, c.options);
            ASSERT_TRUE(key.Locked()) << c.locked;
            RegisterUrlProtocol();
        }
        // The registration stops at the first refused step: the log holds Start and that step's
        // failure line, with no Finish.
        EXPECT_EQ(log.Lines(), (Lines{"URL Schemes: Start", c.line})) << c.locked;
        // The command value is the last step any case reaches, so its absence holds for every
        // case.
        EXPECT_FALSE(Value("shell\\open\\command", L"").found) << c.locked;
        RegDeleteTreeA(HKEY_CLASSES_ROOT, scheme_.c_str());
    }
}

}  // namespace
