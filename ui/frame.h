// A small framework for windows that paint every pixel themselves: one window procedure for all
// classes binds each window to its object, paints go through an off-screen buffer, and a borderless
// modal window runs the process's one message loop.
#pragma once

#include <windows.h>

#include <string>

// One off-screen buffer per paint: everything is drawn into memDC and reaches the window in a
// single copy when the object goes out of scope.
class TMemDC {
public:
    explicit TMemDC(HWND window);
    virtual ~TMemDC();
    TMemDC(const TMemDC&) = delete;
    TMemDC& operator=(const TMemDC&) = delete;

    HDC memDC = nullptr;
    HDC paintDC = nullptr;
    HBITMAP bitmap = nullptr;
    HWND hwnd = nullptr;
    bool blitOnDestroy = true;
    PAINTSTRUCT paintStruct{};

private:
    HGDIOBJ previousBitmap_ = nullptr;
};

// Root of the framework's windows: the handle, and the hook every message of the window reaches.
// Objects are destroyed through their exact type, never through this base.
class TIxFrm {
public:
    HWND hwnd = nullptr;

    // Registers the class (all classes share StaticWndProc) and creates the window bound to this
    // object; the handle is stored in hwnd during creation.
    HWND Create(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle);
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // kDefault asks for the platform's default processing; anything else is the message's result.
    static constexpr LRESULT kDefault = -1;
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    TIxFrm() = default;
    ~TIxFrm() = default;
    TIxFrm(const TIxFrm&) = delete;
    TIxFrm& operator=(const TIxFrm&) = delete;
};

// A borderless top-level window with its own caption strip, a close cross and moving by a press
// anywhere, run modally by RunModal.
class TModalWnd : public TIxFrm {
public:
    std::wstring title;
    HWND parent = nullptr;
    HBITMAP background = nullptr;
    RECT captionRect{};
    RECT closeRect{};
    bool closeHover = false;
    bool running = false;
    int captionHeight = 25;

    // Creates the window, lets the object set it up, shows it without activation, places it, and
    // runs the message loop until the window closes (or WM_QUIT arrives).
    void RunModal();

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnCreate() = 0;
    virtual void PlaceWindow() = 0;
    // Content drawn over the base paint, into the paint's off-screen buffer.
    virtual void DrawContent(HDC dc);
    virtual void Close();

    // Whether the modal loop dispatches `message` (the SC_CLOSE shortcut aside): private messages
    // and paints always, anything else only for this window and its descendants to the third
    // generation.
    bool Dispatches(const MSG& message) const;

protected:
    TModalWnd() = default;
    ~TModalWnd();

    void OnPaint();
    // The base paint on any device context; OnPaint hands it the off-screen buffer.
    void Render(HDC dc, const RECT& client);
    // Starts the platform's move loop for a plain left press outside the close cross.
    void BeginDrag(WPARAM wParam, LPARAM lParam);
    // Draws the cross corner to corner in closeRect, then grows closeRect by one pixel on every
    // side: that is the hit area until the next paint.
    void DrawCloseCross(HDC dc, COLORREF colour, COLORREF hoverColour);
    // Asks for WM_MOUSELEAVE once the pointer leaves the window.
    void TrackLeave();
    // The pointer in client coordinates. The coordinates of mouse messages are not used for
    // hit-testing: they are stale for posted or replayed messages.
    POINT CursorInClient() const;
};

// A child window that draws a rounded progress bar: a light track, and a fill whose left end is
// rounded and whose growing end is square until it reaches 100.
class TProcess : public TIxFrm {
public:
    int value = 0;
    HPEN pen = nullptr;      // made and deleted by the owner
    HBRUSH brush = nullptr;  // made and deleted by the owner

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The bar for rectangle `r` on any device context.
    void Paint(HDC dc, const RECT& r) const;
};
