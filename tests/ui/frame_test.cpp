#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>
#include <vector>

#include "app/ui_resources.h"
#include "tests/ui/memory_canvas.h"
#include "ui/frame.h"

namespace {

constexpr UINT kPrivate = WM_USER + 5;

// A window that records what reaches its object.
class Recorder : public TIxFrm {
public:
    std::vector<UINT> seen;
    LRESULT result = kDefault;
    LRESULT WndProc(UINT message, WPARAM, LPARAM) override {
        seen.push_back(message);
        return message == kPrivate ? result : kDefault;
    }
    bool Saw(UINT message) const {
        for (UINT m : seen)
            if (m == message) return true;
        return false;
    }
};

// A modal window whose set-up and placing run a test script; drags are recorded instead of
// starting the platform's move loop.
class TestModal : public TModalWnd {
public:
    std::function<void(TestModal&)> onCreate;
    std::function<void(TestModal&)> script;
    int closes = 0;
    int drags = 0;

    ~TestModal() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        MSG left;
        while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void OnCreate() override {
        if (onCreate) onCreate(*this);
    }
    void PlaceWindow() override {
        MoveWindow(hwnd, 100, 100, 200, 100, TRUE);
        UpdateWindow(hwnd);
        WaitUntilOnScreen();
        if (script) script(*this);
    }
    // The painted picture reaches the X display when the thread next looks at its queue; wait
    // for the frame's bottom-left pixel rather than read the screen too early.
    void WaitUntilOnScreen() {
        for (int tries = 0; tries < 150; ++tries) {
            MSG peek;
            PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE);
            HDC screen = GetDC(nullptr);
            const COLORREF corner = GetPixel(screen, 100, 199);
            ReleaseDC(nullptr, screen);
            if (corner == RGB(70, 70, 70)) return;
            Sleep(20);
        }
    }
    void Close() override {
        ++closes;
        TModalWnd::Close();
    }
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
            ++drags;
            return 0;
        }
        return TModalWnd::WndProc(message, wParam, lParam);
    }
    using TModalWnd::closeRect;
    void SendAt(int x, int y, UINT message, WPARAM wParam) {
        SetCursorPos(100 + x, 100 + y);
        SendMessageW(hwnd, message, wParam, MAKELPARAM(x, y));
    }
    void PostClose() { PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }
};

class Frame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitUiResources(); }
    static void TearDownTestSuite() { ReleaseUiResources(); }
};

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

TEST_F(Frame, CreationBindsTheObjectAndUnhandledMessagesGetDefaultProcessing) {
    Recorder window;
    HWND created = window.Create(L"FrameTestRecorder", nullptr, WS_POPUP, 0);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(window.hwnd, created);
    EXPECT_EQ(reinterpret_cast<TIxFrm*>(GetWindowLongPtrW(created, 0)), &window);
    // WM_GETMINMAXINFO comes before WM_NCCREATE, when no object is bound yet.
    ASSERT_FALSE(window.seen.empty());
    EXPECT_EQ(window.seen.front(), UINT(WM_NCCREATE));

    // -1 means default processing (0 for a private message); anything else, 0 included, is the result.
    window.result = TIxFrm::kDefault;
    EXPECT_EQ(SendMessageW(created, kPrivate, 0, 0), 0);
    window.result = 7;
    EXPECT_EQ(SendMessageW(created, kPrivate, 0, 0), 7);
    // A second window of the same class: the repeated registration is harmless.
    Recorder second;
    ASSERT_NE(second.Create(L"FrameTestRecorder", nullptr, WS_POPUP, 0), nullptr);
    second.result = 9;
    EXPECT_EQ(SendMessageW(second.hwnd, kPrivate, 0, 0), 9);
    DestroyWindow(second.hwnd);
    DestroyWindow(created);
}

TEST_F(Frame, ModalLoopDispatchesOnlyToItsWindowTreeExceptPrivateMessagesAndPaints) {
    Recorder generation[4];
    Recorder stranger;
    TestModal modal;
    modal.onCreate = [&](TestModal& self) {
        HWND parent = self.hwnd;
        for (Recorder& child : generation) {
            child.Create(L"FrameTestRecorder", parent, WS_CHILD, 0);
            parent = child.hwnd;
        }
        stranger.Create(L"FrameTestRecorder", nullptr, WS_POPUP, 0);
    };
    modal.script = [&](TestModal& self) {
        for (Recorder& child : generation) PostMessageW(child.hwnd, WM_KEYDOWN, 'A', 0);
        PostMessageW(stranger.hwnd, WM_KEYDOWN, 'A', 0);
        PostMessageW(stranger.hwnd, WM_SYSCOMMAND, SC_CLOSE, 1);
        PostMessageW(stranger.hwnd, kPrivate, 0, 0);
        PostMessageW(stranger.hwnd, WM_PAINT, 0, 0);
        self.PostClose();
    };
    modal.RunModal();

    EXPECT_EQ(modal.closes, 1);
    EXPECT_FALSE(modal.running);
    EXPECT_FALSE(IsWindow(modal.hwnd));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(generation[i].Saw(WM_KEYDOWN)) << "generation " << i + 1;
    EXPECT_FALSE(generation[3].Saw(WM_KEYDOWN)) << "the fourth generation is outside the filter";
    EXPECT_FALSE(stranger.Saw(WM_KEYDOWN));
    EXPECT_FALSE(stranger.Saw(WM_SYSCOMMAND));
    EXPECT_TRUE(stranger.Saw(kPrivate));
    EXPECT_TRUE(stranger.Saw(WM_PAINT));
    DestroyWindow(stranger.hwnd);
}

TEST_F(Frame, ModalLoopEndsOnQuit) {
    TestModal modal;
    modal.script = [](TestModal&) { PostQuitMessage(0); };
    modal.RunModal();
    EXPECT_EQ(modal.closes, 0);
    EXPECT_TRUE(IsWindow(modal.hwnd));
}

// A close request that reaches the default window procedure destroys the window without Close:
// the loop must not wait for ever on a window that is gone.
TEST_F(Frame, ModalLoopEndsWhenTheWindowIsDestroyedByAnotherPath) {
    struct Case {
        const char* name;
        std::function<void(TestModal&)> script;
    };
    const Case cases[] = {
        {"system close with a non-zero lParam",
         [](TestModal& self) { PostMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 1); }},
        {"close request sent from another thread while the loop waits",
         [](TestModal& self) {
             HWND window = self.hwnd;
             std::thread([window] {
                 Sleep(200);
                 SendMessageW(window, WM_CLOSE, 0, 0);
             }).detach();
         }},
    };
    for (const Case& c : cases) {
        TestModal modal;
        modal.script = c.script;
        modal.RunModal();
        EXPECT_EQ(modal.closes, 0) << c.name;
        EXPECT_FALSE(modal.running) << c.name;
        EXPECT_FALSE(IsWindow(modal.hwnd)) << c.name;
    }
}

TEST_F(Frame, PlainLeftPressOutsideTheCrossDragsAndReleaseOnTheCrossCloses) {
    TestModal modal;
    bool hoverOnCross = false, hoverElsewhere = true, hoverAfterLeave = true;
    modal.script = [&](TestModal& self) {
        // The base paint put the cross at 180,10 to 190,20; the hit area is one pixel larger.
        EXPECT_EQ(self.closeRect.left, 179);
        EXPECT_EQ(self.closeRect.top, 9);
        EXPECT_EQ(self.closeRect.right, 191);
        EXPECT_EQ(self.closeRect.bottom, 21);
        self.SendAt(185, 15, WM_MOUSEMOVE, 0);
        hoverOnCross = self.closeHover;
        self.SendAt(50, 50, WM_MOUSEMOVE, 0);
        hoverElsewhere = self.closeHover;
        self.SendAt(185, 15, WM_MOUSEMOVE, 0);
        SendMessageW(self.hwnd, WM_MOUSELEAVE, 0, 0);
        hoverAfterLeave = self.closeHover;

        self.SendAt(50, 50, WM_LBUTTONDOWN, MK_LBUTTON);               // drags
        self.SendAt(50, 50, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT);    // no drag
        self.SendAt(50, 50, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL);  // no drag
        self.SendAt(50, 50, WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON);  // no drag
        self.SendAt(185, 15, WM_LBUTTONDOWN, MK_LBUTTON);              // on the cross: no drag
        self.SendAt(50, 50, WM_LBUTTONUP, 0);                          // not on the cross
        self.SendAt(50, 50, WM_LBUTTONDBLCLK, MK_LBUTTON);             // no handler, no effect
        self.PostClose();
    };
    modal.RunModal();
    EXPECT_TRUE(hoverOnCross);
    EXPECT_FALSE(hoverElsewhere);
    EXPECT_FALSE(hoverAfterLeave);
    EXPECT_EQ(modal.drags, 1);
    EXPECT_EQ(modal.closes, 1);

    TestModal crossed;
    crossed.script = [](TestModal& self) {
        self.SendAt(190, 20, WM_LBUTTONUP, 0);  // the grown corner of the hit area
    };
    crossed.RunModal();
    EXPECT_EQ(crossed.closes, 1);
    EXPECT_FALSE(IsWindow(crossed.hwnd));
}

TEST_F(Frame, BasePaintReachesTheScreenInOneCopy) {
    TestModal modal;
    COLORREF frame = 0, inside = 0, cross = 0, nextToCross = 0, picture = 0;
    HBITMAP blue = nullptr;
    modal.onCreate = [&](TestModal& self) {
        // A 200x40 picture: it covers the caption strip and the top of the client area.
        std::vector<DWORD> pixels(200 * 40, 0x000000FF);
        blue = CreateBitmap(200, 40, 1, 32, pixels.data());
        self.background = blue;
    };
    modal.script = [&](TestModal& self) {
        frame = ScreenPixel(100 + 0, 100 + 70);
        inside = ScreenPixel(100 + 100, 100 + 70);
        cross = ScreenPixel(100 + 185, 100 + 15);
        nextToCross = ScreenPixel(100 + 185, 100 + 12);
        picture = ScreenPixel(100 + 20, 100 + 20);
        self.PostClose();
    };
    modal.RunModal();
    EXPECT_EQ(frame, RGB(70, 70, 70));
    EXPECT_EQ(inside, RGB(255, 255, 255));
    EXPECT_EQ(picture, RGB(0, 0, 255));
    EXPECT_EQ(cross, RGB(150, 150, 150));
    EXPECT_EQ(nextToCross, RGB(0, 0, 255));
}

TEST_F(Frame, CaptionStripWithoutPicture) {
    TestModal modal;
    COLORREF caption = 0, below = 0;
    modal.script = [&](TestModal& self) {
        caption = ScreenPixel(100 + 100, 100 + 29);
        below = ScreenPixel(100 + 100, 100 + 30);
        self.PostClose();
    };
    modal.RunModal();
    EXPECT_EQ(caption, RGB(218, 66, 45));
    EXPECT_EQ(below, RGB(255, 255, 255));
}

// Rows 0..14 of a 434x15 bar drawn into a memory bitmap; the middle row tells where the fill ends.
struct BarPicture : MemoryCanvas {
    BarPicture() : MemoryCanvas(434, 15) {}
};

TEST_F(Frame, ProgressBarFillEndsWhereTheValueSaysWithASquareGrowingEnd) {
    const COLORREF fill = RGB(252, 115, 115), white = RGB(255, 255, 255), track = RGB(226, 226, 226);
    TProcess bar;
    bar.pen = CreatePen(PS_SOLID, 1, fill);
    bar.brush = CreateSolidBrush(fill);
    const RECT r{0, 0, 434, 15};
    struct Case {
        int value;
        int lastFilled;  // -1: empty track
    };
    for (const Case c : {Case{0, -1}, Case{-5, -1}, Case{101, -1}, Case{1, 6}, Case{50, 216}, Case{100, 430}}) {
        BarPicture picture;
        bar.value = c.value;
        bar.Paint(picture.dc, r);
        EXPECT_EQ(picture.At(0, 7), track) << c.value;
        EXPECT_EQ(picture.At(433, 7), track) << c.value;
        EXPECT_EQ(picture.At(200, 0), track) << c.value;
        if (c.lastFilled < 0) {
            EXPECT_EQ(picture.At(3, 7), white) << c.value;
            EXPECT_EQ(picture.At(217, 7), white) << c.value;
            continue;
        }
        EXPECT_EQ(picture.At(3, 7), fill) << c.value;
        EXPECT_EQ(picture.At(c.lastFilled, 7), fill) << c.value;
        EXPECT_EQ(picture.At(c.lastFilled + 1, 7), white) << c.value;
        EXPECT_EQ(picture.At(2, 7), white) << c.value;
        if (c.value == 50) {
            // Square end: the corners of the patch 213..216 are filled, where a rounded end is not.
            EXPECT_EQ(picture.At(216, 3), fill);
            EXPECT_EQ(picture.At(216, 11), fill);
        }
        if (c.value == 100) {
            EXPECT_EQ(picture.At(430, 3), white) << "a full bar is rounded at its right end too";
        }
    }
    DeleteObject(bar.pen);
    DeleteObject(bar.brush);
}

}  // namespace
