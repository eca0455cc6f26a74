/*
 * Replaces the global g_askOverwrite hook with a recorder that logs each prompt text and returns a
 * preset answer. With it, the tests check the code page 936 prompt text and what ExtractArchive
 * does with a destination file that cannot be replaced. One test locks that file with an unshared
 * handle, and the answer decides whether extraction skips it, stops, or retries after the recorder
 * closes the handle. PromptAnswers installs the hook and restores ShowOverwriteBox on scope exit,
 * so it must outlive the extraction.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/scratch.h"
#include "unzip/extract_archive.h"
#include "unzip/overwrite_prompt.h"
#include "zip_fixture.h"

namespace {

// Every text passed to the hook, in the order asked.
std::vector<std::string> g_prompts;
int g_answer = IDABORT;
// The unshared handle that blocks replacement; INVALID_HANDLE_VALUE while none is held.
HANDLE g_held = INVALID_HANDLE_VALUE;

void Release() {
    if (g_held != INVALID_HANDLE_VALUE) CloseHandle(g_held);
    g_held = INVALID_HANDLE_VALUE;
}

int Answer(const char* text) {
    g_prompts.push_back(text);
    // A retry finds the file released; a loop that asks again and again gives up here.
    if (g_answer == IDRETRY) Release();
    return g_prompts.size() > 3 ? IDABORT : g_answer;
}

struct PromptAnswers {
    explicit PromptAnswers(int answer) {
        g_prompts.clear();
        g_answer = answer;
        g_askOverwrite = Answer;
    }
    ~PromptAnswers() {
        g_askOverwrite = ShowOverwriteBox;
        Release();
    }
};

TEST(OverwritePrompt, NamesTheEntryInGbk) {
    EXPECT_EQ(FormatOverwritePrompt("sub\\locked.txt"),
              "\xCE\xDE\xB7\xA8\xB8\xB2\xB8\xC7\xCE\xC4\xBC\xFE\"sub\\locked.txt\","
              "\xB8\xC3\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xD5\xFD\xB1\xBB\xCA\xB9\xD3\xC3!\n"
              "\xCA\xC7\xB7\xF1\xD6\xD5\xD6\xB9\xC9\xFD\xBC\xB6?");
    // A name of the longest kind is shown whole.
    const std::string name(260, 'n');
    EXPECT_NE(FormatOverwritePrompt(name.c_str()).find(name), std::string::npos);
}

struct LockedCase {
    const char* what;
    int answer;
    bool result;
    bool replaced;
};

TEST(OverwritePrompt, AnswerDecidesAboutAFileThatCannotBeReplaced) {
    const LockedCase cases[] = {
        {"ignore keeps the old file and goes on", IDIGNORE, true, false},
        {"abort stops", IDABORT, false, false},
        {"retry writes once the file is released", IDRETRY, true, true},
        {"a box that could not be shown stops", 0, false, false},
    };
    for (const LockedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder root("locked");
        const std::string zip = root / "package.zip";
        ASSERT_TRUE(WriteZip(zip, {{"sub/locked.txt", "new"}, {"sub/next.txt", "next"}}));
        const std::string locked = root / "dst\\sub\\locked.txt";
        CreateDirectoryA((root / "dst").c_str(), nullptr);
        CreateDirectoryA((root / "dst\\sub").c_str(), nullptr);
        WriteWholeFile(locked, "old");

        // Created before the handle is opened, so its destructor closes the handle even when an
        // assertion returns early.
        PromptAnswers answers(c.answer);
        // Held open without sharing, as by a running terminal.
        g_held = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(g_held, INVALID_HANDLE_VALUE);

        EXPECT_EQ(ExtractArchive(zip.c_str(), (root / "dst").c_str()), c.result);
        // Closed before the checks so the file can be read back and the scratch folder removed.
        Release();
        // Exactly one prompt, even for retry, since the second attempt succeeds once the handle is
        // gone.
        ASSERT_EQ(g_prompts.size(), 1u);
        EXPECT_EQ(g_prompts[0], FormatOverwritePrompt("sub\\locked.txt"));
        EXPECT_EQ(ReadWholeFile(locked), c.replaced ? "new" : "old");
        // next.txt follows the locked entry, so it exists exactly when extraction went on past it.
        EXPECT_EQ(IsFile(root / "dst\\sub\\next.txt"), c.result);
    }
}

TEST(OverwritePrompt, ANameEndingInASlashWithoutTheFolderAttributeIsAFile) {
    ScratchFolder root("slash");
    const std::string zip = root / "package.zip";
    ASSERT_TRUE(WriteZip(zip, {{"docs/", ""}, {"after.txt", "after"}}));
    PromptAnswers answers(IDIGNORE);
    // The folder entry without the folder attribute is written as a file named docs\, which cannot
    // be made, so it prompts. Ignoring it goes on to after.txt.
    EXPECT_TRUE(ExtractArchive(zip.c_str(), root.path().c_str()));
    EXPECT_TRUE(IsFolder(root / "docs"));
    ASSERT_EQ(g_prompts.size(), 1u);
    EXPECT_EQ(g_prompts[0], FormatOverwritePrompt("docs\\"));
    EXPECT_EQ(ReadWholeFile(root / "after.txt"), "after");
}

}  // namespace
