/*
 * Checks the resources compiled into the running test executable. It covers the string table
 * entries, two 24-bit bitmaps and sampled pixels of each, the icon group, the manifest's requested
 * execution level and the file version. Every lookup uses GetModuleHandleW(nullptr), so these
 * resources must be linked into the test binary itself.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/code_page.h"
#include "installer_config.h"

namespace {

// The buffer starts zeroed, so a missing id yields an empty string. That is what id 107 is
// expected to give.
std::string String(int id) {
    char buffer[260] = {};
    LoadStringA(GetModuleHandleW(nullptr), id, buffer, sizeof buffer);
    return buffer;
}

// Answers null when the resource is absent, leaving *size untouched. Otherwise the bytes stay
// valid while the module is loaded.
const unsigned char* Resource(LPCWSTR type, int id, DWORD* size) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return nullptr;
    *size = SizeofResource(module, found);
    return static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
}

TEST(InstallerResources, StringTable) {
    EXPECT_EQ(String(103), NORVANTIS_COMPANY_CODE);
    // The company code is six characters long.
    EXPECT_EQ(String(103).size(), 6u);
    EXPECT_EQ(String(104), "TaoLinShiDai");
    EXPECT_EQ(String(106), "TaoLinShiDai");
    // 105 is read as Big5.
    EXPECT_EQ(NarrowGbk(WidenFrom(950, String(105))), "TaoLinShiDai");
    EXPECT_EQ(String(107), "");
}

// Rows are stored bottom-up; y counts from the top of the picture.
COLORREF Pixel(const BITMAPINFOHEADER* info, int x, int y) {
    const unsigned char* bits = reinterpret_cast<const unsigned char*>(info) + info->biSize;
    // Each 24-bit row is padded to a multiple of 4 bytes. At width 500 a row is 1500 bytes,
    // already aligned: (1500 + 3) & ~3 = 1500.
    const int stride = (info->biWidth * 3 + 3) & ~3;
    // Assumes a positive height and no color table after the header. Bytes are stored blue, green,
    // red, hence the reversed RGB order.
    const unsigned char* p = bits + (info->biHeight - 1 - y) * stride + x * 3;
    return RGB(p[2], p[1], p[0]);
}

// Uses thresholds rather than one exact color, so only the hue is pinned.
bool Reddish(COLORREF c) { return GetRValue(c) > 120 && GetGValue(c) < 80 && GetBValue(c) < 80; }

TEST(InstallerResources, PicturesAre500By310In24Bits) {
    for (int id : {101, 104}) {
        DWORD size = 0;
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(Resource(RT_BITMAP, id, &size));
        ASSERT_NE(info, nullptr) << id;
        EXPECT_EQ(info->biWidth, 500);
        EXPECT_EQ(info->biHeight, 310);
        EXPECT_EQ(info->biBitCount, 24);
        EXPECT_TRUE(Reddish(Pixel(info, 5, 5))) << id;
        EXPECT_TRUE(Reddish(Pixel(info, 490, 210))) << id;
    }
    DWORD size = 0;
    const auto* installing = reinterpret_cast<const BITMAPINFOHEADER*>(Resource(RT_BITMAP, 104, &size));
    // The white band under the status line and the progress bar.
    for (int y : {216, 244, 267, 307}) {
        // Sampled rows and columns across the full width must be pure white in the installing
        // picture.
        for (int x : {0, 34, 250, 467, 499}) EXPECT_EQ(Pixel(installing, x, y), RGB(255, 255, 255)) << x << "," << y;
    }
    const auto* idle = reinterpret_cast<const BITMAPINFOHEADER*>(Resource(RT_BITMAP, 101, &size));
    // The idle picture stays red at a point inside the rows where the installing picture is white.
    EXPECT_TRUE(Reddish(Pixel(idle, 250, 260)));
}

TEST(InstallerResources, IconGroupLoadsInBothSizes) {
    HMODULE module = GetModuleHandleW(nullptr);
    for (int size : {16, 32}) {
        // Each size is loaded on its own and freed at once.
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(102), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        DestroyIcon(icon);
    }
}

TEST(InstallerResources, ManifestRequestsAdministratorRights) {
    DWORD size = 0;
    // Type 24 is the manifest resource type, and id 1 is the manifest of an executable.
    const unsigned char* manifest = Resource(MAKEINTRESOURCEW(24), 1, &size);
    ASSERT_NE(manifest, nullptr);
    const std::string text(reinterpret_cast<const char*>(manifest), size);
    EXPECT_NE(text.find("level=\"requireAdministrator\""), std::string::npos);
}

TEST(InstallerResources, VersionInformation) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(exe, nullptr));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe, 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Only the major and minor parts of the file version, 9 and 5, are checked.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 9u);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 5u);
}

}  // namespace
