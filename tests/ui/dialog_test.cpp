/*
 * Tests the installer dialog's text tables, the choice of display span under the cursor, and the
 * TNorvantisWnd window run through RunModal. TestDlg replaces the run's hooks (preparation, worker
 * start, opening the terminal, closing) with counters. Its PlaceWindow runs a test script once the
 * window is placed, so each test sends mouse, step, progress, failure and done messages from
 * inside the modal loop and then checks the state and counters after the loop ends. The paint test
 * renders each state into 500x310 memory canvases and compares colours and text pixel for pixel.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "app/install_messages.h"
#include "app/installer_settings.h"
#include "app/ui_resources.h"
#include "install/install_log.h"
#include "tests/ui/memory_canvas.h"
#include "ui/dialog_texts.h"
#include "ui/display_span.h"
#include "ui/norvantis_wnd.h"

namespace {

// The dialog with its run replaced by counters; the script runs once the window is placed.
class TestDlg : public TNorvantisWnd {
public:
    // Runs inside the modal loop after placing. Scripts end the loop with a posted SC_CLOSE or
    // with a press that leads to Close.
    std::function<void(TestDlg&)> script;
    // Called from PrepareRun after the count is raised, so a nested press or close made here
    // already sees prepares at 1.
    std::function<void(TestDlg&)> onPrepare;
    // The value StartWorker reports; false sends the dialog down its start-failure path.
    bool workerStarts = true;
    int prepares = 0, workers = 0, opens = 0, closes = 0;
    // Captured when OpenTerminal runs, to check that the dialog is hidden before the terminal
    // opens.
    bool visibleWhenOpened = true;

    // Destroys the window if RunModal left it alive, then drains the thread's queue so nothing
    // this test posted is delivered during a later test.
    ~TestDlg() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        MSG left;
        while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void SetUpClient() override {}
    void PrepareRun() override {
        ++prepares;
        if (onPrepare) onPrepare(*this);
    }
    bool StartWorker() override {
        ++workers;
        return workerStarts;
    }
    void OpenTerminal() override {
        ++opens;
        // Records whether the window was still visible at the moment the terminal opened.
        visibleWhenOpened = IsWindowVisible(hwnd);
    }
    void PlaceWindow() override {
        // The base placement runs first so the window has its size and position, and UpdateWindow
        // paints it before the script reads rectangles or renders.
        TNorvantisWnd::PlaceWindow();
        UpdateWindow(hwnd);
        if (script) script(*this);
    }
    void Close() override {
        ++closes;
        // Counts the call, then lets the base really close the window so the modal loop ends.
        TNorvantisWnd::Close();
    }
    using TNorvantisWnd::Render;

    // The point at is in window coordinates. The real cursor is moved to the same screen point, so
    // code that reads the cursor position instead of lParam sees the same place.
    void Mouse(UINT message, POINT at, WPARAM keys = 0) {
        RECT window{};
        GetWindowRect(hwnd, &window);
        SetCursorPos(window.left + at.x, window.top + at.y);
        SendMessageW(hwnd, message, keys, MAKELPARAM(at.x, at.y));
    }
    // The point 250,220 lies inside buttonRect (200,202 to 300,238).
    void PressButton() { Mouse(WM_LBUTTONDOWN, {250, 220}, MK_LBUTTON); }
    // The point 488,12 lies inside the close area (483,7 to 493,17).
    void ReleaseOnCross() { Mouse(WM_LBUTTONUP, {488, 12}); }
    // Despite its name, this sends the message, so the handler has finished before the script
    // reads the dialog's fields.
    void Post(UINT message, LPARAM lParam) { SendMessageW(hwnd, message, 0, lParam); }
};

class Dialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitUiResources();
        // Text drawn twice over itself changes no pixel only without smoothing; see TextMatches.
        for (auto [font, height] : {std::pair{&g_hFontSmall, 20}, {&g_hFontButton, 22}, {&g_hFontLarge, 27}}) {
            // The original font is deleted and its global is replaced, so every Render in this
            // suite draws with the non-smoothed font of the same height.
            DeleteObject(*font);
            *font = CreateFontW(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_OUTLINE_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH,
                                L"Microsoft Yahei");
        }
    }
    static void TearDownTestSuite() { ReleaseUiResources(); }
    void SetUp() override {
        // Each fixture test starts in the English UI with the company code 620188, which the paint
        // test expects as the drawn code.
        InstallerSettings::Instance().uiLanguage = 1033;
        InstallerSettings::Instance().companyCode = "620188";
        // Puts the cursor at 10,10, outside the centred window (262,229 to 762,539), so a position
        // left by an earlier test does not rest on the button or the cross.
        SetCursorPos(10, 10);
    }
};

bool Equal(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Formats a rectangle as left,top,right,bottom for failure messages.
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(DialogTexts, ExactRowsInEachLanguage) {
    struct Row {
        int language;
        const wchar_t* install;
        const wchar_t* fail;
        const wchar_t* open;
        const wchar_t* installing;
        const wchar_t* step3;
        const wchar_t* step10;
    };
    // The English fail text starts with a space so it can follow a step text directly, as in
    // Download configuration file plus Fail; the Chinese texts join with no space.
    const Row rows[] = {
        {1033, L"Install", L" Fail", L"Open", L"Installing, please wait...", L"Download configuration file",
         L"Install Quant Runtime Library"},
        {2052, L"安装", L"失败", L"打开", L"安装中，请稍后...", L"下载配置文件", L"安装Quant运行库"},
        {1028, L"安裝", L"失敗", L"打開", L"安裝中，請稍後...", L"下載配置文件", L"安裝Quant運行庫"},
        // Any other language reads the Simplified table.
        {2057, L"安装", L"失败", L"打开", L"安装中，请稍后...", L"下载配置文件", L"安装Quant运行库"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(UiText(UI_TEXT_INSTALL, row.language), row.install) << row.language;
        EXPECT_STREQ(UiText(UI_TEXT_FAIL, row.language), row.fail) << row.language;
        EXPECT_STREQ(UiText(UI_TEXT_OPEN, row.language), row.open) << row.language;
        EXPECT_STREQ(UiText(UI_TEXT_INSTALLING, row.language), row.installing) << row.language;
        EXPECT_STREQ(StepText(STEP_DOWNLOAD_CONFIG, row.language), row.step3) << row.language;
        EXPECT_STREQ(StepText(STEP_INSTALL_QUANT, row.language), row.step10) << row.language;
    }
    // Indexed by step code: entry i is the expected text of code i in each language.
    const wchar_t* english[] = {L"Download install-statistics", L"Download front-end dependency library",
                                L"Download service dependency library", L"Download configuration file",
                                L"Download runtime library", L"Download Quant runtime library",
                                L"Install front-end dependency library", L"Install service dependency library",
                                L"Install configuration file", L"Install runtime library",
                                L"Install Quant Runtime Library", L"Delete install files",
                                L"Save version information", L"Delete backup files"};
    const wchar_t* simplified[] = {L"下载安装统计信息", L"下载前端依赖库", L"下载服务依赖库", L"下载配置文件",
                                   L"下载运行库", L"下载Quant运行库", L"安装前端依赖库", L"安装服务依赖库",
                                   L"安装配置文件", L"安装运行库", L"安装Quant运行库", L"删除安装文件",
                                   L"保存版本信息", L"删除备份文件"};
    const wchar_t* traditional[] = {L"下載安裝統計信息", L"下載前端依賴庫", L"下載服務依賴庫", L"下載配置文件",
                                    L"下載運行庫", L"下載Quant運行庫", L"安裝前端依賴庫", L"安裝服務依賴庫",
                                    L"安裝配置文件", L"安裝運行庫", L"安裝Quant運行庫", L"刪除安裝文件",
                                    L"保存版本信息", L"刪除備份文件"};
    for (int code = 0; code < STEP_COUNT; ++code) {
        EXPECT_STREQ(StepText(code, 1033), english[code]) << code;
        EXPECT_STREQ(StepText(code, 2052), simplified[code]) << code;
        EXPECT_STREQ(StepText(code, 1028), traditional[code]) << code;
    }
    // Codes outside the tables are never sent; they read as nothing rather than past the table.
    EXPECT_STREQ(StepText(STEP_COUNT, 1033), L"");
    EXPECT_STREQ(StepText(-1, 2052), L"");
    // The UI table is bounded the same way: UI_TEXT_ROWS used as a code reads as an empty text.
    EXPECT_STREQ(UiText(UI_TEXT_ROWS, 1028), L"");
}

TEST(DisplaySpan, CursorDisplayScaledFallbackAndNone) {
    const DisplayArea primary{0, 0, 1920, 1080, 96};
    const DisplayArea right{1920, 0, 2560, 1440, 144};  // scaled: 1280,0 1706x960
    // A dpi of 0 leaves the area unscaled, as the expected left of -1280 and width of 1280 show.
    const DisplayArea left{-1280, 0, 1280, 1024, 0};
    struct Case {
        const char* name;
        POINT cursor;
        std::vector<DisplayArea> displays;
        int left, width;
    };
    const Case cases[] = {
        {"primary", {100, 100}, {primary, right}, 0, 1920},
        // The second display is scaled to 96 dpi before the test, so x 1500 already lies on it.
        {"scaled display", {1500, 100}, {right, primary}, 1280, 1706},
        // Walked in order: the unscaled primary still reaches x 1500 and comes first here.
        {"first display that holds the cursor", {1500, 100}, {primary, right}, 0, 1920},
        {"negative coordinates", {-5, 10}, {primary, left}, -1280, 1280},
        {"outside every display uses the one at 0,0", {5000, 5000}, {left, primary}, 0, 1920},
        {"no display", {700, 40}, {}, 700, 0},
        {"right edge is outside", {1920, 5}, {primary}, 0, 1920},
    };
    // With no display, the result is the cursor's own x with zero width. In the last case x 1920
    // is outside 0..1920 because the right edge is excluded, so it takes the fallback to the
    // display at 0,0, which is the primary again.
    for (const Case& c : cases) {
        const HorizontalSpan span = CursorDisplaySpan(c.cursor, c.displays);
        EXPECT_EQ(span.left, c.left) << c.name;
        EXPECT_EQ(span.width, c.width) << c.name;
    }
}

TEST_F(Dialog, PlacedCentredWithTheLayoutOf500By310) {
    TestDlg dialog;
    RECT window{}, progress{};
    RECT closeArea{};
    std::wstring title;
    // Reads everything while the window is up, then posts SC_CLOSE with lParam 0, which goes
    // through Close (closes is 1 afterwards).
    dialog.script = [&](TestDlg& self) {
        wchar_t text[16] = {};
        GetWindowTextW(self.hwnd, text, 16);
        title = text;
        GetWindowRect(self.hwnd, &window);
        closeArea = self.closeRect;
        GetWindowRect(self.progress->hwnd, &progress);
        PostMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    dialog.RunModal();
    // Xvfb's one screen is 1024x768.
    EXPECT_TRUE(Equal(window, {262, 229, 762, 539})) << Show(window);
    // The remaining rectangles are in client coordinates of the 500x310 window. The close area is
    // 10x10, with 7 pixels between it and the right and top edges.
    EXPECT_TRUE(Equal(dialog.captionRect, {0, 0, 500, 30})) << Show(dialog.captionRect);
    EXPECT_TRUE(Equal(dialog.buttonRect, {200, 202, 300, 238})) << Show(dialog.buttonRect);
    EXPECT_TRUE(Equal(dialog.codeRect, {200, 142, 300, 178})) << Show(dialog.codeRect);
    EXPECT_TRUE(Equal(dialog.statusRect, {32, 234, 466, 254})) << Show(dialog.statusRect);
    EXPECT_TRUE(Equal(dialog.waitRect, {181, 96, 461, 123})) << Show(dialog.waitRect);
    EXPECT_TRUE(Equal(closeArea, {483, 7, 493, 17})) << Show(closeArea);
    EXPECT_EQ(progress.right - progress.left, 0) << "the bar has no size before a run";
    // The dialog publishes its window handle in the global g_hDialogWnd.
    EXPECT_EQ(g_hDialogWnd, dialog.hwnd);
    EXPECT_EQ(title, L"凌川");
    EXPECT_EQ(dialog.closes, 1);
}

TEST_F(Dialog, RunThroughStepsToAFailure) {
    TestDlg dialog;
    char logPath[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, logPath);
    // The log file is made in the temp folder and removed at the end. It is opened during
    // preparation so the test can see the failure close it.
    strcat(logPath, "dialog_test_failure.log");
    std::wstring stepText, failText;
    int stateAfterPress = -1, stateAfterFailedPress = -1, valueSeen = -1;
    int closesWhileInstalling = -1;
    RECT bar{};
    dialog.onPrepare = [&](TestDlg& self) {
        InstallLogFile = fopen(logPath, "wb");
        // A message box of the preparation dispatches a second press: it must not start again.
        self.PressButton();
    };
    dialog.script = [&](TestDlg& self) {
        self.PressButton();
        // The first press starts a run: PrepareRun, then the worker, and the state becomes
        // installing.
        stateAfterPress = self.state;
        GetWindowRect(self.progress->hwnd, &bar);
        // The bar's screen rectangle is mapped into client coordinates. The bar only gets its
        // 434x15 size at 34,260 once a run starts.
        MapWindowPoints(nullptr, self.hwnd, reinterpret_cast<POINT*>(&bar), 2);
        // A second press while installing must not prepare or start again; prepares and workers
        // stay at 1.
        self.PressButton();
        self.Post(WM_INSTALL_STEP, STEP_DOWNLOAD_CONFIG);
        stepText = self.statusText;
        self.Post(WM_INSTALL_PROGRESS, 40);
        valueSeen = self.progress->value;
        // Releasing on the cross while installing does not close the window.
        self.ReleaseOnCross();
        closesWhileInstalling = self.closes;
        // The failure message carries the failing step code. The status becomes that step's text
        // plus the fail text, and the install log is closed.
        self.Post(WM_INSTALL_FAILED, STEP_DOWNLOAD_CONFIG);
        failText = self.statusText;
        // A press in the failed state does not start a new run; the state stays failed.
        self.PressButton();
        stateAfterFailedPress = self.state;
        // In the failed state the cross closes the window, which ends RunModal.
        self.ReleaseOnCross();
    };
    dialog.RunModal();
    EXPECT_EQ(dialog.prepares, 1);
    EXPECT_EQ(dialog.workers, 1);
    EXPECT_EQ(stateAfterPress, STATE_INSTALLING);
    EXPECT_TRUE(Equal(bar, {34, 260, 468, 275})) << Show(bar);
    EXPECT_EQ(stepText, L"Download configuration file");
    EXPECT_EQ(valueSeen, 40);
    EXPECT_EQ(closesWhileInstalling, 0);
    EXPECT_EQ(failText, L"Download configuration file Fail");
    EXPECT_EQ(InstallLogFile, nullptr) << "the failure closes the log";
    EXPECT_EQ(stateAfterFailedPress, STATE_FAILED);
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_FALSE(dialog.RunInProgress());
    remove(logPath);
}

TEST_F(Dialog, FailureTextsInEveryLanguage) {
    struct Case {
        int language;
        const wchar_t* text;
    };
    for (const Case c : {Case{1033, L"Download configuration file Fail"}, Case{2052, L"下载配置文件失败"},
                         Case{1028, L"下載配置文件失敗"}}) {
        InstallerSettings::Instance().uiLanguage = c.language;
        TestDlg dialog;
        dialog.script = [](TestDlg& self) {
            // A failure arriving with no run started still sets the status text in the current
            // language.
            self.Post(WM_INSTALL_FAILED, STEP_DOWNLOAD_CONFIG);
            PostMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        };
        dialog.RunModal();
        EXPECT_EQ(dialog.statusText, c.text) << c.language;
    }
}

TEST_F(Dialog, DoneThenOpenHidesLaunchesAndCloses) {
    TestDlg dialog;
    bool barVisible = true;
    dialog.script = [&](TestDlg& self) {
        self.PressButton();
        // Progress 100 and then done hide the bar. The next press, on the button now labelled
        // Open, opens the terminal and closes the dialog.
        self.Post(WM_INSTALL_PROGRESS, 100);
        self.Post(WM_INSTALL_DONE, 0);
        barVisible = IsWindowVisible(self.progress->hwnd);
        self.PressButton();
    };
    dialog.RunModal();
    EXPECT_EQ(dialog.state, STATE_DONE);
    EXPECT_FALSE(barVisible);
    EXPECT_EQ(dialog.opens, 1);
    EXPECT_FALSE(dialog.visibleWhenOpened) << "hidden before the terminal starts";
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_FALSE(dialog.RunInProgress());
}

TEST_F(Dialog, ProgressSwitchesAnyStateToInstallingAndSystemCloseEndsEveryState) {
    TestDlg dialog;
    dialog.script = [](TestDlg& self) {
        // Progress moves even the idle state to installing, without preparing or starting a
        // worker.
        self.Post(WM_INSTALL_PROGRESS, 0);
        PostMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    dialog.RunModal();
    EXPECT_EQ(dialog.state, STATE_INSTALLING);
    EXPECT_EQ(dialog.closes, 1);
    EXPECT_FALSE(dialog.RunInProgress()) << "no run was started";

    // With a run started, SC_CLOSE still closes the window. RunInProgress stays true because the
    // counted worker never reports an end.
    TestDlg running;
    running.script = [](TestDlg& self) {
        self.PressButton();
        PostMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    running.RunModal();
    EXPECT_EQ(running.closes, 1);
    EXPECT_TRUE(running.RunInProgress());
}

TEST_F(Dialog, WorkerThatCannotStartShowsAFailure) {
    TestDlg dialog;
    dialog.workerStarts = false;
    dialog.script = [](TestDlg& self) {
        self.PressButton();
        PostMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    dialog.RunModal();
    EXPECT_EQ(dialog.state, STATE_FAILED);
    // A worker that does not start is shown as a failure of the download-service-dependency step.
    EXPECT_EQ(dialog.statusText, L"Download service dependency library Fail");
    EXPECT_FALSE(dialog.RunInProgress());
}

TEST_F(Dialog, ClosedDuringPreparationStartsNoWorker) {
    TestDlg dialog;
    dialog.onPrepare = [](TestDlg& self) {
        // What a taskbar close does while a message box of the preparation is up.
        SendMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 1);
    };
    // The press calls PrepareRun, whose close with lParam 1 must keep the worker from starting.
    dialog.script = [](TestDlg& self) { self.PressButton(); };
    dialog.RunModal();
    EXPECT_EQ(dialog.prepares, 1);
    EXPECT_EQ(dialog.workers, 0);
    EXPECT_FALSE(dialog.RunInProgress());
}

// The painted window, in a 500x310 buffer.
struct Canvas : MemoryCanvas {
    Canvas() : MemoryCanvas(500, 310) {}
};

// Near-black means every channel is below 60.
bool Dark(COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool White(COLORREF c) { return c == RGB(255, 255, 255); }
// The light grey 231,231,231 used for the cross, the code and the button label.
bool Light(COLORREF c) { return c == RGB(231, 231, 231); }

// Drawing the expected text once more over the painted picture changes no pixel only when the
// same text was already drawn there, in the same font, colour and place.
bool TextMatches(const Canvas& canvas, const RECT& area, const wchar_t* text, HFONT font, COLORREF colour,
                 UINT format, RECT where) {
    Canvas reference;
    // Copies the painted picture into a fresh canvas and draws the expected text only on the copy.
    BitBlt(reference.dc, 0, 0, 500, 310, canvas.dc, 0, 0, SRCCOPY);
    SetBkMode(reference.dc, TRANSPARENT);
    SelectObject(reference.dc, font);
    SetTextColor(reference.dc, colour);
    // where is the layout rectangle passed to DrawTextW. area is the part compared, and it may be
    // smaller than where.
    DrawTextW(reference.dc, text, -1, &where, format);
    // Any pixel in area that differs means the text was not already drawn there in that form.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (reference.At(x, y) != canvas.At(x, y)) return false;
    return true;
}

TEST_F(Dialog, PaintsEachStateWithItsPictureCrossTextsAndButton) {
    for (int language : {1033, 2052, 1028}) {
        InstallerSettings::Instance().uiLanguage = language;
        TestDlg dialog;
        Canvas idle, hover, installing, failed, done;
        // Renders one window into five canvases by setting hover, state, progress and status
        // directly instead of sending run messages.
        dialog.script = [&](TestDlg& self) {
            const RECT client{0, 0, 500, 310};
            self.Render(idle.dc, client);
            self.buttonHover = true;
            self.Render(hover.dc, client);
            self.buttonHover = false;
            self.state = STATE_INSTALLING;
            self.progress->value = 37;
            self.statusText = StepText(STEP_INSTALL_BASE);
            self.Render(installing.dc, client);
            self.state = STATE_FAILED;
            self.statusText = std::wstring(StepText(STEP_INSTALL_BASE)) + UiText(UI_TEXT_FAIL);
            self.Render(failed.dc, client);
            self.state = STATE_DONE;
            self.Render(done.dc, client);
            PostMessageW(self.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        };
        dialog.RunModal();
        SCOPED_TRACE(language);

        // Idle: the cross in its light colour, the button outline and fill, the code, the label.
        EXPECT_EQ(idle.At(484, 8), RGB(231, 231, 231));
        EXPECT_EQ(idle.At(488, 12), RGB(231, 231, 231));
        // The button outline is checked at its top edge 250,202 and the fill at 203,232; hover
        // darkens the fill.
        EXPECT_EQ(idle.At(250, 202), RGB(217, 64, 65));
        EXPECT_EQ(idle.At(203, 232), RGB(165, 21, 16));
        EXPECT_EQ(hover.At(203, 232), RGB(125, 13, 7));
        // More than 20 light pixels in the code rectangle show that the company code was drawn.
        EXPECT_GT(idle.Count({200, 142, 300, 178}, Light), 20) << "company code";
        EXPECT_TRUE(TextMatches(idle, {201, 203, 299, 237}, UiText(UI_TEXT_INSTALL), g_hFontButton,
                                RGB(231, 231, 231), DT_CENTER | DT_VCENTER | DT_SINGLELINE, {200, 201, 300, 237}));
        // The idle label is laid out in 200,201 to 300,237 and the hover label in 200,202 to
        // 300,238.
        EXPECT_TRUE(TextMatches(hover, {201, 203, 299, 237}, UiText(UI_TEXT_INSTALL), g_hFontButton,
                                RGB(231, 231, 231), DT_CENTER | DT_VCENTER | DT_SINGLELINE, {200, 202, 300, 238}))
            << "the label drops one pixel under the pointer";
        // The company code is bottom-aligned with DT_NOPREFIX, so an ampersand in a code is drawn
        // as it stands.
        EXPECT_TRUE(TextMatches(idle, {200, 142, 300, 178}, L"620188", g_hFontLarge, RGB(231, 231, 231),
                                DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX, {200, 142, 300, 178}));
        // The done state shows Open in the same place and style as Install.
        EXPECT_TRUE(TextMatches(done, {201, 203, 299, 237}, UiText(UI_TEXT_OPEN), g_hFontButton,
                                RGB(231, 231, 231), DT_CENTER | DT_VCENTER | DT_SINGLELINE, {200, 201, 300, 237}));

        // Installing: picture 104 with its white band, no cross, the two status texts and the wait line.
        EXPECT_EQ(installing.At(250, 290), RGB(255, 255, 255));
        EXPECT_NE(installing.At(488, 12), RGB(231, 231, 231));
        EXPECT_GT(installing.Count({32, 234, 466, 254}, Dark), 30);
        EXPECT_GT(installing.Count({181, 96, 461, 123}, White), 30);
        // The percentage, 37 from progress->value, is right-aligned and the step text left-aligned
        // within the same status rectangle.
        EXPECT_TRUE(TextMatches(installing, {32, 234, 466, 254}, L"37%", g_hFontSmall, RGB(0, 0, 0),
                                DT_RIGHT | DT_VCENTER | DT_SINGLELINE, {32, 234, 466, 254}));
        EXPECT_TRUE(TextMatches(installing, {32, 234, 466, 254}, StepText(STEP_INSTALL_BASE),
                                g_hFontSmall, RGB(0, 0, 0), DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                                {32, 234, 466, 254}));
        // The wait line is white text in the large font, over the white band of the installing
        // picture's text area.
        EXPECT_TRUE(TextMatches(installing, {181, 96, 461, 123}, UiText(UI_TEXT_INSTALLING),
                                g_hFontLarge, RGB(255, 255, 255), DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                                {181, 96, 461, 123}));
        // A wrong text would not match: the check can fail.
        EXPECT_FALSE(TextMatches(installing, {32, 234, 466, 254}, L"38%", g_hFontSmall,
                                 RGB(0, 0, 0), DT_RIGHT | DT_VCENTER | DT_SINGLELINE, {32, 234, 466, 254}));

        // Failed: cross back, only the failure text, right-aligned on the first line; no wait line.
        EXPECT_EQ(failed.At(488, 12), RGB(231, 231, 231));
        EXPECT_EQ(failed.Count({181, 96, 461, 123}, White), 0);
        // The failed text is drawn without DT_SINGLELINE, unlike the installing texts.
        EXPECT_TRUE(TextMatches(failed, {32, 234, 466, 254},
                                (std::wstring(StepText(STEP_INSTALL_BASE)) + UiText(UI_TEXT_FAIL)).c_str(),
                                g_hFontSmall, RGB(0, 0, 0), DT_RIGHT | DT_BOTTOM, {32, 234, 466, 254}));
        // No dark pixel in 32..100 shows that nothing sits on the left of the status rectangle.
        EXPECT_EQ(failed.Count({32, 234, 100, 254}, Dark), 0) << "right-aligned, no percentage on the left";
    }
}

}  // namespace
