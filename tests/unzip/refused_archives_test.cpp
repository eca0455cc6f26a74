/*
 * Checks that ExtractArchive refuses hostile and broken archives without writing outside the
 * destination. Refused names climb out, are absolute or drive-relative, or carry a stream suffix,
 * and some paths exceed the 259-character limit. Refused archives are missing, not zips, empty, or
 * damaged in CRC, stream, size, method or a central record. NoPrompts swaps the overwrite hook for
 * one that records a test failure, so no case may reach the prompt. Most archives put a good entry
 * first, showing what was written before the bad entry stopped extraction and that later entries
 * are never reached.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "tests/support/scratch.h"
#include "unzip/extract_archive.h"
#include "unzip/overwrite_prompt.h"
#include "zip_fixture.h"

namespace {

int NoPrompt(const char*) {
    ADD_FAILURE() << "unexpected overwrite prompt";
    return IDABORT;
}

struct NoPrompts {
    NoPrompts() { g_askOverwrite = NoPrompt; }
    ~NoPrompts() { g_askOverwrite = ShowOverwriteBox; }
};

TEST(ExtractArchive, RefusesNamesThatLeaveTheDestination) {
    NoPrompts prompts;
    const char* names[] = {
        "../escape.txt", "a/../../escape.txt", "a\\..\\..\\escape.txt", "/escape.txt", "\\escape.txt",
        "C:/escape.txt", "C:escape.txt", "first.txt:stream",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ScratchFolder root("hostile");
        const std::string zip = root / "package.zip";
        // first.txt precedes the bad name and is extracted; last.txt follows it and must not be,
        // so a refusal ends the whole run.
        ASSERT_TRUE(WriteZip(zip, {{"first.txt", "1"}, {name, "evil"}, {"last.txt", "3"}}));
        EXPECT_FALSE(ExtractArchive(zip.c_str(), (root / "dst").c_str()));
        EXPECT_EQ(ReadWholeFile(root / "dst\\first.txt"), "1");
        // Nothing may land one level above dst or at the root of C:.
        EXPECT_FALSE(Exists(root / "escape.txt"));
        EXPECT_FALSE(Exists("C:\\escape.txt"));
        EXPECT_FALSE(Exists(root / "dst\\last.txt"));
    }
}

TEST(ExtractArchive, ANameThatStaysInsideMayClimbWithinIt) {
    NoPrompts prompts;
    ScratchFolder root("inside");
    const std::string zip = root / "package.zip";
    // a/../inside.txt resolves to inside.txt within dst, and a ./ folder entry names dst itself;
    // both are accepted.
    ASSERT_TRUE(WriteZip(zip, {{"a/../inside.txt", "in"}, {"./", "", 0, FILE_ATTRIBUTE_DIRECTORY}}));
    EXPECT_TRUE(ExtractArchive(zip.c_str(), (root / "dst").c_str()));
    EXPECT_EQ(ReadWholeFile(root / "dst\\inside.txt"), "in");
}

TEST(ExtractArchive, APathBeyondTheLimitFailsWithoutCreatingAnything) {
    NoPrompts prompts;
    ScratchFolder root("long");
    const std::string dst = root / "dst";
    // dst + "\" + name is exactly 259 characters, the longest path that fits.
    const std::string fits = "long/" + std::string(259 - dst.size() - 1 - 5, 'x');
    const struct {
        std::string name;
        bool result;
    } cases[] = {
        {fits, true},
        {fits + "y", false},
        {"long/" + std::string(300, 'z'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string zip = root / "package.zip";
        ASSERT_TRUE(WriteZip(zip, {{c.name, "data"}}));
        EXPECT_EQ(ExtractArchive(zip.c_str(), dst.c_str()), c.result);
        // The long folder exists only on success, so a refused path creates nothing, not even its
        // first folder.
        EXPECT_EQ(IsFolder(dst + "\\long"), c.result);
        std::string path = dst + "\\" + c.name;
        // Index dst.size() + 5 is the slash after "long": dst, then the backslash at dst.size(),
        // then four letters; it becomes a backslash.
        path[dst.size() + 5] = '\\';
        if (c.result) {
            EXPECT_EQ(ReadWholeFile(path), "data");
            DeleteFileA(path.c_str());
            // Cleared so the next case starts with an empty dst; the zip itself is rewritten each
            // pass.
            RemoveDirectoryA((dst + "\\long").c_str());
        }
    }
}

// Overwrites `value` at `offset` into the `index`-th record (0 is the first) that starts with the
// four-byte `signature`.
bool PatchRecord(const std::string& zip, const char* signature, size_t index, size_t offset, char value) {
    std::string bytes = ReadWholeFile(zip);
    size_t at = std::string::npos;
    // Each pass searches from just past the previous match, so index 1 finds the second record
    // with the signature.
    for (size_t i = 0; i <= index; ++i) {
        at = bytes.find(std::string(signature, 4), at == std::string::npos ? 0 : at + 4);
        if (at == std::string::npos) return false;
    }
    bytes[at + offset] = value;
    WriteWholeFile(zip, bytes);
    return true;
}

// The local header and central record signatures; PatchRecord reads just their four bytes, without
// the terminating null.
const char kLocalHeader[] = "PK\x03\x04";
const char kCentralRecord[] = "PK\x01\x02";

TEST(ExtractArchive, RefusesDamagedAndCorruptArchives) {
    NoPrompts prompts;
    const std::string payload = Pattern(10000, 3);
    // After name and data come method, attributes, DOS time, raw flag, CRC and size; raw makes the
    // fixture store this CRC, one bit off the real one.
    ZipEntry badCrc = {"bad-crc.bin", payload, 0, 0, 0x526B7B5A, true, Crc32(payload) ^ 1, 10000};
    // A first byte of 0xFF starts a deflate block of the reserved type 3, so inflating must fail.
    ZipEntry badStream = {"bad-stream.bin", std::string(64, '\xFF'), 8, 0, 0x526B7B5A, true, 0, 1000};
    ZipEntry shortStream = RawDeflated("short.bin", payload);
    // A valid raw deflate stream that claims 100 more uncompressed bytes than it yields.
    shortStream.rawSize += 100;

    const struct {
        const char* what;
        std::function<bool(const std::string&)> make;
        bool firstExtracted;
    } cases[] = {
        {"missing file", [](const std::string&) { return true; }, false},
        {"not a zip", [](const std::string& zip) { WriteWholeFile(zip, "plain text, no zip"); return true; }, false},
        {"empty central directory", [](const std::string& zip) { return WriteZip(zip, {}); }, false},
        {"CRC-32 mismatch", [&](const std::string& zip) { return WriteZip(zip, {{"first.txt", "1"}, badCrc}); }, true},
        {"broken deflate stream", [&](const std::string& zip) { return WriteZip(zip, {{"first.txt", "1"}, badStream}); }, true},
        {"stream shorter than its size", [&](const std::string& zip) { return WriteZip(zip, {{"first.txt", "1"}, shortStream}); }, true},
        {"unsupported method",
         [&](const std::string& zip) {
             // Method 12 (bzip2) in both headers of the second entry.
             return WriteZip(zip, {{"first.txt", "1"}, {"method.bin", payload, 0}}) &&
                    PatchRecord(zip, kLocalHeader, 1, 8, 12) && PatchRecord(zip, kCentralRecord, 1, 10, 12);
         },
         true},
        {"damaged record after the first",
         [](const std::string& zip) {
             // Overwriting the first signature byte of the second central record leaves only
             // first.txt readable.
             return WriteZip(zip, {{"first.txt", "1"}, {"second.txt", "2"}, {"third.txt", "3"}}) &&
                    PatchRecord(zip, kCentralRecord, 1, 0, 'X');
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder root("corrupt");
        const std::string zip = root / "package.zip";
        // make prepares the archive at zip; for "missing file" it writes nothing.
        ASSERT_TRUE(c.make(zip));
        EXPECT_FALSE(ExtractArchive(zip.c_str(), (root / "dst").c_str()));
        // Whether first.txt exists shows whether extraction began before the failure.
        EXPECT_EQ(IsFile(root / "dst\\first.txt"), c.firstExtracted);
        EXPECT_FALSE(Exists(root / "dst\\third.txt"));
    }
    // A null or empty archive name fails outright.
    EXPECT_FALSE(ExtractArchive(nullptr, "C:\\x"));
    EXPECT_FALSE(ExtractArchive("", "C:\\x"));
}

}  // namespace
