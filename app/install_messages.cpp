/*
 * Defines the dialog handle that the install pipeline posts to; it stays null until the dialog
 * sets it.
 */
#include "app/install_messages.h"

HWND g_hDialogWnd = nullptr;
