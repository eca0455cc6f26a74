/*
 * Binds native windows to TIxFrm objects. Create passes this as the creation parameter.
 * StaticWndProc stores it in the window's extra bytes at WM_NCCREATE and routes every later
 * message to the object's WndProc.
 */
#include "ui/frame.h"

HWND TIxFrm::Create(const wchar_t* className, HWND parent, DWORD style, DWORD exStyle) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = StaticWndProc;
    // Room for one object pointer at offset 0, written and read by StaticWndProc.
    windowClass.cbWndExtra = sizeof(TIxFrm*);
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    // A repeated registration fails and the first stays in force: every class has the same procedure.
    RegisterClassExW(&windowClass);
    // The window starts at zero size at 0,0; placing it is left to the caller.
    return CreateWindowExW(exStyle, className, nullptr, style, 0, 0, 0, 0, parent, nullptr, module, this);
}

LRESULT CALLBACK TIxFrm::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TIxFrm* object = nullptr;
    if (message == WM_NCCREATE) {
        object = static_cast<TIxFrm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (object) {
            object->hwnd = window;
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(object));
        }
    } else {
        // Null for the few messages that come before WM_NCCREATE.
        object = reinterpret_cast<TIxFrm*>(GetWindowLongPtrW(window, 0));
    }
    if (object) {
        const LRESULT result = object->WndProc(message, wParam, lParam);
        // A result equal to kDefault, -1, falls through to DefWindowProcW.
        if (result != kDefault) return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
